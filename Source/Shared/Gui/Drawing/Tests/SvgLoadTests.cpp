/*
 * Checks the way from an SVG file on disk, through the asynchronous loader, to the bitmap its
 * owner builds, and also the vector graphics read from a resource or a file. An owner starts a
 * load, and its callback turns the result into one line of text that the tests compare. SVG
 * results arrive only from the event loop, so a test must wait for them before it reads m_Results,
 * whereas raster results are there when StartLoad returns. The cases cover statuses and sizes,
 * scale, file extensions, object lifetimes around the callback, and drawings with scripts or
 * links.
 */
#include "BitmapFixtures.h"
#include "Gui/Drawing/BitmapAsynchronousLoader.h"
#include "Gui/Drawing/GuiVectorGraphic.h"
#include "TestSupport/Gui/PixelHelpers.h"
#include "TestSupport/Gui/UnreachedListener.h"
#include "Utils/ResId.h"

#include <QSvgRenderer>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace BitmapFixtures;

namespace {

// Long enough for a slow sanitizer build; a load normally takes milliseconds.
const int kLoadWaitMs = 10000;

// The tag is left open so that Svg can append attributes. The xlink prefix is declared here
// because a body that uses xlink:href would not be well-formed without it.
const char* const kSvgOpen = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'";

// The default body is a red rectangle of 20 by 10 at (10, 10). The expected ink areas, and the
// 20x10 of drawings without a usable size, rest on these numbers.
QByteArray Svg(const char* attributes, const char* body = "<rect x='10' y='10' width='20' height='10' fill='red'/>")
{
    return QByteArray(kSvgOpen) + " " + attributes + ">" + body + "</svg>";
}

// Records each result as "id: kind status valid width x height", and does what the
// test asks of it inside the callback.
class RecordingOwner : public BitmapAsynchronousLoaderOwner
{
public:
    // Tests clear this between loads, since WaitForResults counts what is in it.
    std::vector<std::string> m_Results;
    // Built from the result and kept after the result is freed. A callback without a result leaves
    // the previous bitmap in place.
    std::unique_ptr<GuiBitmap> m_LastBitmap;
    // Run inside OnBitmapLoaded, after recording; may delete the owner.
    std::function<void(RecordingOwner*, std::unique_ptr<LoadedBitmap>&)> m_Then;

    // Runs the event loop until count results are recorded, or gives up after kLoadWaitMs and
    // returns false. Results left from an earlier load count too and would end the wait at once.
    bool WaitForResults(size_t count)
    {
        return QTest::qWaitFor([&] { return m_Results.size() >= count; }, kLoadWaitMs);
    }

protected:
    // The result belongs to this call: it is freed on return unless m_Then has already reset it.
    void OnBitmapLoaded(std::unique_ptr<LoadedBitmap> loaded, const Kel::String& id) override
    {
        // Narrows the id one character at a time, which is enough for the ASCII ids used here.
        std::string text = std::string(id.c_str(), id.c_str() + id.GetLength()) + ":";
        if (!loaded)
            text += " none";
        else
        {
            m_LastBitmap.reset(new GuiBitmap(*loaded));
            text += " kind " + std::to_string(loaded->GetKind()) + " status " + std::to_string(loaded->GetStatus()) +
                    (m_LastBitmap->IsValid() ? " valid " : " invalid ") + std::to_string(m_LastBitmap->GetWidth()) +
                    "x" + std::to_string(m_LastBitmap->GetHeight());
        }
        // Recorded before m_Then runs, so that m_Then can look at the number of results; nothing
        // may follow m_Then, as it can delete this object.
        m_Results.push_back(text);
        if (m_Then)
            m_Then(this, loaded);
    }
};

} // namespace

TEST(SvgLoads, StatusesAndDeclaredSizes)
{
    // Sizes count 96 pixels to the inch and lose their fraction: 10cm is 377.95 and gives 377, 2pc
    // is 2 times 16, and 50% of the 4095 view is 2047.5 and gives 2047. With status 3 the bitmap
    // takes the bounds of the rectangle drawn, 20x10, except that a width of 0 draws nothing and
    // gives 0x0. The HTML pages get status 2 even when their tags are unclosed. Cutting at 60
    // bytes ends inside the opening tag, so no element is found.
    struct Case
    {
        const char* file;
        QByteArray content;
        const char* result;
    } cases[] = {
        {"size.svg", Svg("width='100' height='50'"), "kind 1 status 0 valid 100x50"},
        {"units.svg", Svg("width='10cm' height='1in'"), "kind 1 status 0 valid 377x96"},
        {"half.svg", Svg("width='50%' height='2pc'"), "kind 1 status 0 valid 2047x32"},
        {"zero.svg", Svg("width='0' height='50'"), "kind 1 status 3 valid 0x0"},
        {"view.svg", Svg("width='4095' height='50'"), "kind 1 status 3 valid 20x10"},
        {"nosize.svg", Svg(""), "kind 1 status 3 valid 20x10"},
        {"whole.svg", Svg("width='100%' height='100%'"), "kind 1 status 3 valid 20x10"},
        {"unreadable.svg", Svg("width='wide' height='50'"), "kind 1 status 3 valid 20x10"},
        {"page.svg", "<!DOCTYPE html><html><body><p>Not a drawing</p></body></html>", "kind 1 status 2 invalid 0x0"},
        {"loose.svg", "<!doctype html>\n<html><head><meta charset='utf-8'><title>x</title></head><body><br></body>",
         "kind 1 status 2 invalid 0x0"},
        {"truncated.svg", Svg("width='100' height='50'").left(60), "kind 1 status 1 invalid 0x0"},
        {"empty.svg", QByteArray(), "kind 1 status 1 invalid 0x0"},
        {"missing.svg", QByteArray("not written"), "kind 1 status 1 invalid 0x0"},
    };
    RecordingOwner owner;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // The missing row only gets a path; its content is not written to disk.
        const DiskFile file =
            std::string(c.file) == "missing.svg" ? TempFile(c.file) : WriteTempFile(c.file, c.content);
        owner.m_Results.clear();
        owner.StartLoad(file, L"d");
        EXPECT_TRUE(owner.m_Results.empty()) << "an SVG load finishes from the event loop";
        ASSERT_TRUE(owner.WaitForResults(1));
        EXPECT_EQ(owner.m_Results[0], std::string("d: ") + c.result);
        // A loader that has delivered its result no longer counts as pending.
        EXPECT_EQ(owner.GetPendingLoadCount(), 0u);
    }
}

TEST(SvgLoads, PicturesHoldTheDrawingAtItsDeclaredScale)
{
    // Without a view box a drawing's units are pixels, whatever unit the size has.
    struct Case
    {
        const char* file;
        QByteArray content;
        // Left, top, width and height. A view box of 50 by 25 shown at 100 by 50 doubles
        // everything, so the rectangle at (10, 10) of 20 by 10 lands at (20, 20) with 40 by 20;
        // the other rows stay at scale 1.
        QRect ink;
    } cases[] = {
        {"pixels.svg", Svg("width='100' height='50'"), QRect(10, 10, 20, 10)},
        {"centimetres.svg", Svg("width='10cm' height='5cm'"), QRect(10, 10, 20, 10)},
        {"viewbox.svg", Svg("width='100' height='50' viewBox='0 0 50 25'"), QRect(20, 20, 40, 20)},
    };
    RecordingOwner owner;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        owner.m_Results.clear();
        owner.StartLoad(WriteTempFile(c.file, c.content), L"d");
        ASSERT_TRUE(owner.WaitForResults(1));
        ASSERT_TRUE(owner.m_LastBitmap->IsPicture());
        const QImage* image = owner.m_LastBitmap->GetQImage();
        ASSERT_NE(image, nullptr);
        // The background to compare with is 0, fully transparent, so whatever the drawing painted
        // counts as ink. The pixel tested next is the middle of that area, away from edges that
        // smoothing could blend.
        EXPECT_EQ(TestSupport::InkBounds(*image, 0u), c.ink);
        EXPECT_TRUE(TestSupport::PixelIs(*image, c.ink.center().x(), c.ink.center().y(), 0xFFFF0000u));
    }
}

TEST(SvgLoads, ExtensionsDecideSvgOrRasterAndRasterLoadsFinishAtOnce)
{
    RecordingOwner owner;
    owner.StartLoad(WriteTempFile("DRAWING.SVG", Svg("width='100' height='50'")), L"capitals");
    EXPECT_EQ(owner.GetPendingLoadCount(), 1u) << "an SVG in capitals is still an SVG";
    ASSERT_TRUE(owner.WaitForResults(1));
    EXPECT_EQ(owner.m_Results[0], "capitals: kind 1 status 0 valid 100x50");

    owner.m_Results.clear();
    // The content is plain SVG text under another extension. The raster path still reads it at its
    // declared size, but yields pixels (kind 0) and not a picture.
    owner.StartLoad(WriteTempFile("drawing.svgz", Svg("width='100' height='50'")), L"svgz");
    ASSERT_EQ(owner.m_Results.size(), 1u) << "read as a raster file, before StartLoad returns";
    EXPECT_EQ(owner.m_Results[0], "svgz: kind 0 status 0 valid 100x50");
    EXPECT_FALSE(owner.m_LastBitmap->IsPicture());

    owner.m_Results.clear();
    owner.StartLoad(WriteTempFile("indexed.png", ReadResource(":/bitmaps/Indexed")), L"png");
    // A raster load that fails also reports status 0; only the invalid bitmap shows the failure.
    owner.StartLoad(TempFile("gone.png"), L"gone");
    EXPECT_EQ(owner.GetPendingLoadCount(), 0u) << "the loaders are gone";
    ASSERT_EQ(owner.m_Results.size(), 2u);
    EXPECT_EQ(owner.m_Results[0], "png: kind 0 status 0 valid 3x2");
    EXPECT_EQ(owner.m_Results[1], "gone: kind 0 status 0 invalid 0x0");
}

TEST(SvgLoads, OwnersMayDeleteTheResultOrThemselvesInTheCallback)
{
    const DiskFile file = WriteTempFile("drawing.svg", Svg("width='100' height='50'"));
    struct Case
    {
        const char* name;
        // Runs inside the callback, after the result is recorded. An empty function means the
        // callback does nothing more.
        std::function<void(RecordingOwner*, std::unique_ptr<LoadedBitmap>&)> then;
        bool ownerGone;
        // Results to wait for in total, including those of loads started from the callback.
        size_t results;
    } cases[] = {
        {"left to be deleted after the call", nullptr, false, 1},
        {"deleted inside the call", [](RecordingOwner*, std::unique_ptr<LoadedBitmap>& loaded) { loaded.reset(); },
         false, 1},
        {"owner deletes itself", [](RecordingOwner* self, std::unique_ptr<LoadedBitmap>&) { delete self; }, true, 1},
        {"owner starts another load",
         [](RecordingOwner* self, std::unique_ptr<LoadedBitmap>&) {
             // Without this condition each result would start another load and the chain would not
             // end.
             if (self->m_Results.size() == 1)
                 self->StartLoad(TempFile("drawing.svg"), L"again");
         },
         false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Lives in the test and not in the owner, because in one row the owner no longer exists
        // when the wait looks at it.
        bool finished = false;
        // A raw pointer, since either the callback or the end of the loop deletes the owner,
        // depending on the row.
        RecordingOwner* owner = new RecordingOwner();
        owner->m_Then = [&](RecordingOwner* self, std::unique_ptr<LoadedBitmap>& loaded) {
            finished = true;
            if (c.then)
                c.then(self, loaded);
        };
        owner->StartLoad(file, L"d");
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, kLoadWaitMs));
        if (c.ownerGone)
            continue;
        // The first result may already be in; the row that loads again needs the event loop to run
        // until the second one arrives.
        ASSERT_TRUE(owner->WaitForResults(c.results));
        EXPECT_EQ(owner->GetPendingLoadCount(), 0u);
        delete owner;
    }
}

TEST(SvgLoads, AnOwnerDestroyedWithLoadsPendingHearsNothing)
{
    bool called = false;
    {
        // The owner dies at the end of this block, before the event loop has run, so both loads
        // are still waiting at that moment.
        RecordingOwner owner;
        owner.m_Then = [&](RecordingOwner*, std::unique_ptr<LoadedBitmap>&) { called = true; };
        owner.StartLoad(WriteTempFile("a.svg", Svg("width='10' height='10'")), L"a");
        owner.StartLoad(WriteTempFile("b.svg", Svg("width='10' height='10'")), L"b");
        // Shows that there really were loads to drop; otherwise the test would also pass if none
        // had been started.
        EXPECT_EQ(owner.GetPendingLoadCount(), 2u);
    }
    // The loads finish from the event loop in the order they were started: once a later
    // one has finished, the dropped ones would have been heard.
    RecordingOwner later;
    later.StartLoad(WriteTempFile("c.svg", Svg("width='10' height='10'")), L"c");
    ASSERT_TRUE(later.WaitForResults(1));
    EXPECT_FALSE(called);
}

TEST(SvgLoads, DrawingsRunNoScriptAndFetchNothing)
{
    TestSupport::UnreachedListener listener;
    ASSERT_TRUE(listener.IsListening());
    // Points at the local listener, so an attempt to fetch the image would show up as a
    // connection.
    const QByteArray url = listener.HttpUrl().toLatin1() + "picture.png";
    // If the script ran, the width would become 7 and the result would not read 100x50. The image
    // is linked both as xlink:href and as plain href, so that either spelling would be noticed.
    const QByteArray body =
        "<script type='text/ecmascript'>document.documentElement.setAttribute('width', '7');</script>"
        "<image x='0' y='0' width='10' height='10' xlink:href='" +
        url + "'/><image width='10' height='10' href='" + url +
        "'/><rect x='10' y='10' width='20' height='10' fill='red'/>";
    const DiskFile file = WriteTempFile("active.svg", Svg("width='100' height='50'", body.constData()));
    RecordingOwner owner;
    owner.StartLoad(file, L"active");
    ASSERT_TRUE(owner.WaitForResults(1));
    EXPECT_EQ(owner.m_Results[0], "active: kind 1 status 0 valid 100x50") << "no script changed the size";
    ASSERT_NE(owner.m_LastBitmap->GetQImage(), nullptr);
    // Draws the same file a second way, directly through a vector graphic. The painted pixels are
    // not looked at; rendering only gives the link another chance to be followed before the
    // connections are counted.
    const GuiVectorGraphic graphic(file);
    QImage image(100, 50, QImage::Format_ARGB32);
    QPainter painter(&image);
    graphic.GetRenderer()->render(&painter);
    painter.end();
    EXPECT_EQ(listener.ConnectionsBeforeProbe(), 0) << "nothing asked the network for the image";
}

TEST(SvgLoads, VectorGraphicsReadTheResourceRootOrAnExistingFile)
{
    const GuiVectorGraphic fromResource(ResId(L"Drawing"));
    EXPECT_TRUE(fromResource.GetRenderer()->isValid()) << "\":/Drawing\", not \":/bitmaps/Drawing\" (a PNG)";
    EXPECT_EQ(fromResource.GetWidth(), 40);
    EXPECT_EQ(fromResource.GetHeight(), 20);
    // The bitmap "Indexed" lies under ":/bitmaps/", so looking it up at the resource root finds no
    // drawing.
    EXPECT_FALSE(GuiVectorGraphic(ResId(L"Indexed")).GetRenderer()->isValid());

    std::unique_ptr<GuiVectorGraphic> fromFile(
        GuiVectorGraphic::Create(WriteTempFile("ok.svg", Svg("width='30' height='60'"))));
    EXPECT_TRUE(fromFile->GetRenderer()->isValid());
    EXPECT_EQ(fromFile->GetHeight(), 60);
    for (const char* bad : {"missing.svg", "broken.svg"})
    {
        SCOPED_TRACE(bad);
        const DiskFile file = std::string(bad) == "broken.svg" ? WriteTempFile(bad, "<svg><rect") : TempFile(bad);
        const GuiVectorGraphic graphic(file);
        // A file that cannot be read still yields a renderer, so callers test isValid and not the
        // pointer.
        ASSERT_NE(graphic.GetRenderer(), nullptr);
        EXPECT_FALSE(graphic.GetRenderer()->isValid());
    }
}
