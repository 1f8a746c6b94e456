/*
 * Saves a QImage through a QSaveFile, so the target is replaced just when the whole image has been
 * written. A fixed table turns the format code into a Qt format name, a compression and an indexed
 * flag; a code outside it falls back to the target's suffix. Failures are logged as one line and
 * returned as false.
 */
#include "Gui/Drawing/BitmapExport.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/DiskObject.h"
#include "Utils/DiagnosticOutput.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <map>

namespace {

// Qt's TIFF writer reads compression 1 as LZW and 0 as none.
const int kLzw = 1;
const int kNoCompression = 0;
// Marks the rows for which setCompression is not called, so the writer's own default holds.
const int kKeepCompression = -1;

// Three codes share the name TIFF and differ in the other two fields.
struct FormatRow
{
    const char* name;
    int compression;
    bool indexed;
};

const std::map<int, FormatRow>& Formats()
{
    static const std::map<int, FormatRow> formats = {
        {BITMAP_FILE_FORMAT_BMP, {"BMP", kKeepCompression, false}},
        {BITMAP_FILE_FORMAT_PNG, {"PNG", kKeepCompression, false}},
        {BITMAP_FILE_FORMAT_JPG, {"JPG", kKeepCompression, false}},
        {BITMAP_FILE_FORMAT_TIFF, {"TIFF", kLzw, false}},
        {BITMAP_FILE_FORMAT_TIFF_UNCOMPRESSED, {"TIFF", kNoCompression, false}},
        {BITMAP_FILE_FORMAT_TIFF_INDEXED, {"TIFF", kLzw, true}},
    };
    return formats;
}

const FormatRow* FindFormat(int code)
{
    const auto found = Formats().find(code);
    // The pointer stays valid because the table is static and never changes.
    return found == Formats().end() ? nullptr : &found->second;
}

// Returns false so that a caller can log and leave in one statement.
bool Failed(const QString& path, const QString& reason)
{
    const QString line = QStringLiteral("Image export to %1 failed: %2\n").arg(path, reason);
    WriteToErrorStream(line.toStdWString().c_str());
    return false;
}

} // namespace

const char* GetBitmapFormatName(int code)
{
    const FormatRow* row = FindFormat(code);
    return row ? row->name : nullptr;
}

bool ExportImage(const QImage& image, const DiskObject& file, BitmapFileFormat format)
{
    const QString path = ToQString(file.GetPath());
    if (path.isEmpty())
        return Failed(path, QStringLiteral("no file"));
    if (image.isNull())
        return Failed(path, QStringLiteral("no image"));
    const FormatRow* row = FindFormat(format);
    // The new file's own name says nothing: the target's suffix stands in for it.
    const QByteArray qtFormat = row ? QByteArray(row->name) : QFileInfo(path).suffix().toLower().toLatin1();

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return Failed(path, out.errorString());
    QImageWriter writer(&out, qtFormat);
    if (row && row->compression != kKeepCompression)
        writer.setCompression(row->compression);
    const bool written = row && row->indexed
                             ? writer.write(image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither))
                             : writer.write(image);
    if (!written)
    {
        // Makes sure the partly written file can no longer replace the target.
        out.cancelWriting();
        return Failed(path, writer.errorString());
    }
    // The target is replaced here, and late write errors can surface here too, so a successful
    // writer alone does not mean the file was saved.
    if (!out.commit())
        return Failed(path, out.errorString());
    return true;
}
