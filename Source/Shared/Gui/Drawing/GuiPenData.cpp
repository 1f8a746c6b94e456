/*
 * Turns a colour, width and hairline flag into a QPen while the body is being constructed, so
 * values sharing the body share that QPen too.
 */
#include "Gui/Drawing/GuiPenData.h"

namespace {
const float kDefaultWidth = 1.0f;
const uint32_t kOpaqueBlack = 0xFF000000u;
} // namespace

GuiPenData::GuiPenData(GuiColor color, float width, bool hairline) : GuiPenData(color, width, hairline, false)
{
}

GuiPenData::GuiPenData(GuiColor color, float width, bool hairline, bool permanent) :
    TGuiSharedBody<GuiPenData>(permanent),
    m_Color(color),
    m_Width(width),
    m_Hairline(hairline)
{
    BuildHandle();
}

GuiPenData::~GuiPenData() = default;

GuiPenData* GuiPenData::GetDefault()
{
    // The permanent flag keeps Release from deleting this body even if its count reaches 0, so the
    // static pointer stays valid.
    static GuiPenData* const body = new GuiPenData(GuiColor(kOpaqueBlack), kDefaultWidth, false, true);
    return body;
}

void GuiPenData::BuildHandle()
{
    QColor color = ToQColor(m_Color);
    Qt::PenStyle style = Qt::SolidLine;
    if (m_Color.IsTransparent())
    {
        color.setAlpha(255);
        style = Qt::NoPen;
    }
    // The hairline flag overrides the stored width: a hairline of width 3 still gets 0.
    const qreal width = m_Hairline ? 0.0 : static_cast<qreal>(m_Width);
    m_Handle.Reset(new GuiPenHandle(QPen(QBrush(color, Qt::SolidPattern), width, style, Qt::FlatCap, Qt::BevelJoin)));
}
