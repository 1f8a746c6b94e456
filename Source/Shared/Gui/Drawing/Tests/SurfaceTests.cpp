/*
 * Checks what the GuiSurface base class does by itself, along with the small value types handed to
 * surfaces: paint device handles and the shadow and outline descriptions. The base leaves its
 * drawing operations open, so a stub subclass gives them empty bodies and writes the transform
 * calls down as text. The tests drive the base through that stub and compare its state, or the
 * text, with expected values. Each test builds its own objects and shares nothing with the others,
 * so their order does not matter.
 */
#include "Gui/Drawing/GuiOutlineDesc.h"
#include "Gui/Drawing/GuiShadowDesc.h"
#include "Gui/Drawing/GuiSurface.h"
#include "Gui/Drawing/PaintDeviceHandle.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The smallest concrete surface: every operation the base leaves open does nothing,
// and the three that ResetTransform calls are written down.
class RecordingSurface : public GuiSurface
{
public:
    using GuiSurface::GuiSurface;

    std::string Events() const { return m_Events.str(); }

    // Logs the arguments before the base sees them, so the log keeps a 0 that GetScaleX reports as
    // 1. The call must still go on to the base, because the scale test reads the factors back
    // through the getters and ScalePoint.
    void SetScale(float scaleX, float scaleY) override
    {
        m_Events << "SetScale " << scaleX << " " << scaleY << "; ";
        GuiSurface::SetScale(scaleX, scaleY);
    }
    // ClearFlip and SetOrigin are logged and not forwarded. The ResetTransform check compares the
    // whole log, so the wording, the order and the trailing "; " all count.
    void ClearFlip() override { m_Events << "ClearFlip; "; }
    void SetOrigin(int x, int y) override { m_Events << "SetOrigin " << x << " " << y << "; "; }

    // Both outputs are set, so a caller never reads an uninitialised resolution.
    void GetResolution(int32_t& horizontal, int32_t& vertical) const override { horizontal = vertical = 0; }
    void Reserved31() override {}
    void DrawBitmapPart(const GuiBitmap&, int, int, int, int, double, int, int, int, int, const BitmapEffectList*,
                        uint8_t, IBitmapEffectCacheOwner*) override
    {
    }
    void DrawBitmap(const GuiBitmap&, int, int, double, const BitmapEffectList*, uint8_t,
                    IBitmapEffectCacheOwner*) override
    {
    }
    void DrawVectorGraphic(const GuiVectorGraphic&, int, int) override {}
    void DrawVectorGraphicInRect(const GuiVectorGraphic&, const GuiRect&) override {}
    void SetClipRegion(const GuiClipRegion&, GuiClipRegion*) override {}
    // A default region, whatever was passed to SetClipRegion before.
    GuiClipRegion GetClipRegion() const override { return GuiClipRegion(); }
    void DrawChar(int, int, int, const GuiFont&, GuiColor, int, int) override {}
    void DrawTextWithFont(int, int, const Kel::String&, const GuiFont&, GuiColor) override {}
    void DrawHorizontalText(int, int, const Kel::String&, const GuiFont&, GuiColor) override {}
    void DrawRectangle(int, int, int, int, const GuiPen&) override {}
    void DrawLeftBracket(int, int, int, int, const GuiPen&) override {}
    void DrawRightBracket(int, int, int, int, const GuiPen&) override {}
    void FillRect(const GuiRect&, GuiColor, bool) override {}
    void FillRectF(const GuiRectF&, GuiColor, bool) override {}
    void FillRoundedShape(const GuiRect&, GuiColor, int, int, const GuiShadowDesc*, const GuiOutlineDesc*) override {}
    void FillCircle(int, int, int, GuiColor) override {}
    void FillCircleF(double, double, int, GuiColor) override {}
    void DrawCircle(int, int, int, const GuiPen&) override {}
    void DrawLine(const GuiPen&, int, int, int, int, GuiColor, int, int) override {}
    void BeginPath() override {}
    void MoveTo(int, int) override {}
    void MoveToF(double, double) override {}
    void LineTo(int, int) override {}
    void LineToF(double, double) override {}
    void Reserved62() override {}
    void EndPath() override {}
    void StrokePath(const GuiPen&) override {}
    void FillAndStrokePath(const GuiPen&, const GuiBrush&) override {}
    void FillPath(const GuiBrush&) override {}
    void DrawPolygon(const GuiPointArray&, const GuiPen&, const GuiBrush&) override {}
    void AddBeziers(const GuiPointArray&) override {}
    void AddBeziersF(const GuiPointFArray&) override {}
    void StrokeBeziers(const GuiPointArray&, const GuiPen&) override {}
    void StrokeBeziersF(const GuiPointFArray&, const GuiPen&) override {}
    void FillBeziers(const GuiPointArray&, const GuiBrush&) override {}

private:
    // Default stream formatting drops trailing zeros: 2.0f is written as "2" and 0.5f as "0.5",
    // which the expected log text relies on.
    std::ostringstream m_Events;
};

} // namespace

TEST(GuiSurface, BaseStateAndDefaults)
{
    RecordingSurface surface;
    EXPECT_EQ(surface.GetFlags(), 0u);
    // Passing true to the inherited constructor sets bit 0 of the flags; leaving the argument out
    // gives 0.
    EXPECT_EQ(RecordingSurface(true).GetFlags(), 1u);
    EXPECT_EQ(surface.GetScaleX(), 1.0f);
    EXPECT_EQ(surface.GetScaleY(), 1.0f);
    EXPECT_TRUE(surface.GetUpdateRect() == GuiRect(0, 0, 0, 0));
    surface.SetUpdateRect(GuiRect(1, 2, 3, 4));
    EXPECT_TRUE(surface.GetUpdateRect() == GuiRect(0, 0, 0, 0)) << "the base keeps no update area";
    EXPECT_FALSE(surface.GetPaintDevice().IsValid());
    EXPECT_EQ(surface.Reserved3() + surface.Reserved4() + surface.Reserved7() + surface.Reserved11() +
                  surface.Reserved20() + surface.Reserved45(),
              0);
    EXPECT_EQ(surface.Reserved46(), 1);
    int quality = 1;
    // No expectation follows these two calls. They pass if the base accepts an option with a value
    // as well as one with a null pointer.
    surface.SetOption(SURFACE_OPTION_QUALITY, &quality);
    surface.SetOption(SURFACE_OPTION_IS_PRINTING, nullptr);

    // SetFlags sets the bits 110, AddFlags turns them into 111, and RemoveFlags clears the middle
    // one, which leaves 101, or 5.
    surface.SetFlags(6);
    surface.AddFlags(1);
    surface.RemoveFlags(2);
    EXPECT_EQ(surface.GetFlags(), 5u);
}

TEST(GuiSurface, ScaleFactorsOfZeroAreOne)
{
    RecordingSurface surface;
    // The zero is replaced for its own axis only: X becomes 1 while Y keeps its 2.
    surface.SetScale(0.0f, 2.0f);
    EXPECT_EQ(surface.GetScaleX(), 1.0f);
    EXPECT_EQ(surface.GetScaleY(), 2.0f);

    surface.SetScale(2.0f, 0.5f);
    // ScalePoint changes its arguments in place. 10 times 2 and 10 times 0.5 are exact in binary,
    // so they can be compared without a tolerance.
    double x = 10;
    double y = 10;
    surface.ScalePoint(x, y);
    EXPECT_EQ(x, 20.0);
    EXPECT_EQ(y, 5.0);
    // 0.1 has no exact binary form, so the product computed in float and then widened differs from
    // the one computed in double. The exact comparison below tells the two apart.
    double fine = 0.1;
    double same = 0.1;
    surface.ScalePoint(fine, same);
    EXPECT_EQ(fine, static_cast<double>(0.1f * 2.0f)) << "in single precision";

    // The log still holds the two SetScale calls made above; the last three entries are those of
    // ResetTransform, which sets the origin first, then the scale, then the flip.
    surface.ResetTransform();
    EXPECT_EQ(surface.Events(), "SetScale 0 2; SetScale 2 0.5; SetOrigin 0 0; SetScale 1 1; ClearFlip; ");
    EXPECT_EQ(surface.GetScaleX(), 1.0f);
}

TEST(GuiSurface, PaintDeviceHandlesNameADeviceWithoutOwningIt)
{
    QImage device(4, 4, QImage::Format_ARGB32);
    auto handle = std::make_unique<PaintDeviceHandle>(&device);
    EXPECT_TRUE(handle->IsValid());
    {
        // The block ends the copy's life before the original is read again, so a cell shared by
        // both and freed by the copy would show up in the check after it.
        const PaintDeviceHandle copy = *handle;
        EXPECT_EQ(copy.GetDevice(), &device);
    }
    EXPECT_EQ(handle->GetDevice(), &device) << "the copy had a cell of its own";

    // The reference keeps compilers from warning about a plain self-assignment.
    PaintDeviceHandle& self = *handle;
    *handle = self;
    EXPECT_EQ(handle->GetDevice(), &device) << "survives assignment to itself";
    *handle = PaintDeviceHandle();
    EXPECT_FALSE(handle->IsValid());
    EXPECT_FALSE(PaintDeviceHandle(nullptr).IsValid());

    RecordingSurface surface;
    // The temporary handle is gone by the next line, so the surface has to hold a copy of its own.
    surface.SetPaintDevice(PaintDeviceHandle(&device));
    EXPECT_EQ(surface.GetPaintDevice().GetDevice(), &device);
    handle.reset();
    EXPECT_EQ(device.width(), 4) << "the device is not the handle's";
}

TEST(GuiSurface, ShadowAndOutlineDescriptions)
{
    const GuiColor opaque(0xFF102030u);
    // IsEmpty runs while the table is being built; the loop only compares. A shadow is empty when
    // its colour is fully transparent, even with an offset, while an outline needs both a width
    // above 0 and a visible colour.
    struct Case
    {
        const char* name;
        bool empty;
        bool expected;
    } cases[] = {
        {"default shadow", GuiShadowDesc().IsEmpty(), true},
        {"opaque shadow", GuiShadowDesc(2, 3, opaque).IsEmpty(), false},
        {"transparent shadow", GuiShadowDesc(2, 3, GuiColor(0x00FFFFFFu)).IsEmpty(), true},
        {"default outline", GuiOutlineDesc().IsEmpty(), true},
        {"width 0", GuiOutlineDesc(0, opaque).IsEmpty(), true},
        {"negative width", GuiOutlineDesc(-1, opaque).IsEmpty(), true},
        {"width 2, transparent", GuiOutlineDesc(2, GuiColor::GetTransparent()).IsEmpty(), true},
        {"width 2, opaque", GuiOutlineDesc(2, opaque).IsEmpty(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.empty, c.expected);
    }

    GuiShadowDesc shadow(2, -3, opaque);
    GuiShadowDesc& sameShadow = shadow;
    shadow = sameShadow;
    const GuiShadowDesc shadowCopy = shadow;
    EXPECT_EQ(shadowCopy.GetOffsetX(), 2);
    EXPECT_EQ(shadowCopy.GetOffsetY(), -3);
    EXPECT_TRUE(shadowCopy.GetColor() == opaque);

    GuiOutlineDesc outline(3, opaque);
    GuiOutlineDesc& sameOutline = outline;
    outline = sameOutline;
    // Starts from a default outline so that copy assignment is exercised; the shadow above went
    // through the copy constructor instead.
    GuiOutlineDesc outlineCopy;
    outlineCopy = outline;
    EXPECT_EQ(outlineCopy.GetWidth(), 3);
    EXPECT_TRUE(outlineCopy.GetColor() == opaque);
}
