// The one writer of image files: a QImage in one of six fixed formats. Bitmaps and
// memory surfaces save through it.
#pragma once

class DiskObject;
class QImage;

// The int code of an export format. Any other code lets the target's suffix choose.
enum BitmapFileFormat : int
{
    BITMAP_FILE_FORMAT_BMP = 0,
    BITMAP_FILE_FORMAT_PNG = 1,
    BITMAP_FILE_FORMAT_JPG = 2,
    // LZW-compressed.
    BITMAP_FILE_FORMAT_TIFF = 3,
    BITMAP_FILE_FORMAT_TIFF_UNCOMPRESSED = 4,
    // At most 256 colours (threshold dithering), LZW-compressed.
    BITMAP_FILE_FORMAT_TIFF_INDEXED = 5,
};

// "BMP", "PNG", "JPG" or "TIFF"; null for any other code.
const char* GetBitmapFormatName(int code);

// Writes the image to the file's path: into a new file beside it that then replaces the
// target, so a failed write leaves any old file as it was. The format comes from the
// code, else from the target's suffix. False (and a line on standard error) when the
// image is null, the format unknown or the file cannot be written.
bool ExportImage(const QImage& image, const DiskObject& file, BitmapFileFormat format);
