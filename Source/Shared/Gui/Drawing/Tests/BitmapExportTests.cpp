/*
 * Tests writing an image to disk in each bitmap format and what is left behind when a write fails.
 * Files go to the temporary folder and are checked from their bytes: leading bytes for BMP, PNG
 * and JPEG, directory tags for TIFF. Reading TIFF tags directly shows the compression used, which
 * the decoded picture would not reveal.
 */
#include "Gui/Drawing/BitmapExport.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/DiskFile.h"
#include "TestSupport/Gui/PixelHelpers.h"
#include "TestSupport/StandardErrorCapture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cstring>
#include <gtest/gtest.h>
#include <map>

namespace {

const uint16_t kTagCompression = 259;
const uint16_t kTagPhotometric = 262;
const uint16_t kCompressionNone = 1;
const uint16_t kCompressionLzw = 5;
const uint16_t kPhotometricPalette = 3;

// The short-valued tags of a TIFF file's first directory, read from the bytes as the
// format lays them out; empty when the header is not TIFF's.
std::map<uint16_t, uint16_t> TiffShortTags(const QByteArray& bytes)
{
    std::map<uint16_t, uint16_t> tags;
    if (bytes.size() < 8)
        return tags;
    // The two letters give the byte order and 42 follows in that order, so its low byte is the
    // third or the fourth.
    const bool little = bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42;
    const bool big = bytes[0] == 'M' && bytes[1] == 'M' && bytes[3] == 42;
    if (!little && !big)
        return tags;
    const auto byteAt = [&](int at) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])); };
    const auto read16 = [&](int at) {
        return static_cast<uint16_t>(little ? byteAt(at) | byteAt(at + 1) << 8 : byteAt(at) << 8 | byteAt(at + 1));
    };
    const auto read32 = [&](int at) {
        return little ? read16(at) | static_cast<uint32_t>(read16(at + 2)) << 16
                      : static_cast<uint32_t>(read16(at)) << 16 | read16(at + 2);
    };
    // Bytes 4 to 7 hold the offset of the first directory, which starts with a two-byte entry
    // count.
    const int directory = static_cast<int>(read32(4));
    if (directory + 2 > bytes.size())
        return tags;
    const int count = read16(directory);
    const uint16_t kTypeShort = 3;
    // Each entry takes 12 bytes: tag, type, count of values, then the value. The bounds test ends
    // the loop at the last complete entry if the file is cut short.
    for (int i = 0; i < count && directory + 2 + i * 12 + 12 <= bytes.size(); ++i)
    {
        const int entry = directory + 2 + i * 12;
        // A single short fits into the value field itself, at offset 8. Longer data would have an
        // offset there, so such entries are left out.
        if (read16(entry + 2) == kTypeShort && read32(entry + 4) == 1)
            tags[read16(entry)] = read16(entry + 8);
    }
    return tags;
}

QString TempPath(const char* name)
{
    return QDir::temp().filePath(QLatin1String(name));
}

DiskFile TempFile(const char* name)
{
    return DiskFile(FromQString(TempPath(name)));
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a comparison with expected contents fails
    // rather than crashes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A picture with many colours: a gradient in both directions.
QImage Gradient()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    // The largest values are 63 x 4 = 252 and 126 x 2 = 252, so no channel overflows. Each of the
    // 4096 pixels has its own colour, far more than a palette of 256 can hold.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    return image;
}

} // namespace

TEST(BitmapExport, NamesTheSixFormats)
{
    // The three TIFF variants share one name, so the name alone does not tell them apart. Codes on
    // either side of 0 to 5 give null.
    const std::pair<int, const char*> names[] = {{0, "BMP"},  {1, "PNG"},  {2, "JPG"},   {3, "TIFF"},
                                                 {4, "TIFF"}, {5, "TIFF"}, {6, nullptr}, {-1, nullptr}};
    for (const auto& name : names)
    {
        SCOPED_TRACE(name.first);
        const char* actual = GetBitmapFormatName(name.first);
        if (name.second)
            EXPECT_STREQ(actual, name.second);
        else
            EXPECT_EQ(actual, nullptr);
    }
}

TEST(BitmapExport, WritesEachFormatItsOwnWay)
{
    struct Case
    {
        const char* name;
        const char* file;
        int code;
        QByteArray magic;
        // Also picks the check: 0 compares the leading bytes with magic, while other values are
        // looked up in the TIFF directory and leave magic empty.
        uint16_t compression; // 0: not a TIFF
    } cases[] = {
        {"BMP", "picture.bmp", BITMAP_FILE_FORMAT_BMP, "BM", 0},
        {"PNG", "picture.png", BITMAP_FILE_FORMAT_PNG, "\x89PNG", 0},
        {"JPEG without a suffix", "picture", BITMAP_FILE_FORMAT_JPG, "\xFF\xD8\xFF", 0},
        {"TIFF, LZW", "picture.tif", BITMAP_FILE_FORMAT_TIFF, "", kCompressionLzw},
        {"TIFF, uncompressed", "picture.tiff", BITMAP_FILE_FORMAT_TIFF_UNCOMPRESSED, "", kCompressionNone},
        {"TIFF, indexed", "indexed.tif", BITMAP_FILE_FORMAT_TIFF_INDEXED, "", kCompressionLzw},
        {"unknown code: the suffix decides", "other.png", 9, "\x89PNG", 0},
    };
    const QImage image = Gradient();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The code wins over the file name where it is known, as the JPEG without a suffix shows;
        // code 9 is no format, so ".png" decides.
        ASSERT_TRUE(ExportImage(image, TempFile(c.file), static_cast<BitmapFileFormat>(c.code)));
        const QByteArray bytes = ReadAll(TempPath(c.file));
        if (c.compression == 0)
        {
            EXPECT_TRUE(bytes.startsWith(c.magic));
            continue;
        }
        const auto tags = TiffShortTags(bytes);
        ASSERT_FALSE(tags.empty()) << "not a TIFF file";
        EXPECT_EQ(tags.at(kTagCompression), c.compression);
        const QImage read(TempPath(c.file));
        ASSERT_FALSE(read.isNull());
        // A palette cannot keep all the gradient's colours, so only their number is checked. The
        // other TIFF variants are lossless and must give back the same pixels.
        if (c.code == BITMAP_FILE_FORMAT_TIFF_INDEXED)
        {
            EXPECT_EQ(tags.at(kTagPhotometric), kPhotometricPalette);
            EXPECT_LE(TestSupport::CountDistinctColors(read), 256);
        }
        else
            EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), image);
    }
}

TEST(BitmapExport, AFailedWriteReturnsFalseAndLeavesTheOldFile)
{
    QFile::remove(TempPath("old.png"));
    QFile old(TempPath("old.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    // A plain file that a later case uses as if it were a folder, so the path below it cannot be
    // created.
    QFile plain(TempPath("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    // Only the first case aims at old.png itself; the others fail on the format, the folder or the
    // missing name.
    struct Case
    {
        const char* name;
        QImage image;
        const char* file;
        int code;
    } cases[] = {
        {"no image", QImage(), "old.png", BITMAP_FILE_FORMAT_PNG},
        {"unknown code and suffix", Gradient(), "old.png.unknown", 9},
        {"unknown code, no suffix", Gradient(), "old", 42},
        {"missing folder", Gradient(), "missing/old.png", BITMAP_FILE_FORMAT_PNG},
        {"a file where the folder should be", Gradient(), "plain.txt/old.png", BITMAP_FILE_FORMAT_PNG},
        {"no file", Gradient(), "", BITMAP_FILE_FORMAT_PNG},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so every failure has to log its own message.
        TestSupport::StandardErrorCapture errors;
        // An empty name stands for a DiskFile that was never given a path.
        const DiskFile file = *c.file ? TempFile(c.file) : DiskFile();
        EXPECT_FALSE(ExportImage(c.image, file, static_cast<BitmapFileFormat>(c.code)));
        EXPECT_NE(errors.Text().find("Image export"), std::string::npos) << "the failure is logged";
    }
    EXPECT_EQ(ReadAll(TempPath("old.png")), QByteArray("old contents"));
    // Nothing half-written is left beside it.
    EXPECT_EQ(QDir::temp().entryList(QDir::Files | QDir::Hidden).size(), 2)
        << QDir::temp().entryList().join(' ').toStdString();

    // Written over, the old file is replaced as a whole.
    ASSERT_TRUE(ExportImage(Gradient(), TempFile("old.png"), BITMAP_FILE_FORMAT_PNG));
    // Reading the picture back at 64 x 64 shows that the old text is gone and the new file is
    // complete enough to decode.
    EXPECT_EQ(QImage(TempPath("old.png")).size(), QSize(64, 64));
}
