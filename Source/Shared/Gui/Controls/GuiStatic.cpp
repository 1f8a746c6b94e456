/*
 * Wraps a QLabel and maps the control's alignment codes to Qt's. Only the constructor that makes a
 * label sets its text, wrapping and alignment; the other two apply none of these.
 */
#include "Gui/Controls/GuiStatic.h"

#include "Gui/Controls/CodeMadeWidget.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QLabel>

namespace {

// QLabel replaces its whole alignment with the returned flag, so its default vertical centring is
// dropped as well.
Qt::Alignment ToQtAlignment(int alignment)
{
    switch (alignment)
    {
        case GuiStatic::ALIGN_RIGHT: return Qt::AlignRight;
        case GuiStatic::ALIGN_CENTER: return Qt::AlignHCenter;
        default: return Qt::AlignLeft;
    }
}

} // namespace

GuiStatic::GuiStatic(GuiWindow* parent, int id) : GuiControlWindow(parent, ControlId(id))
{
}

GuiStatic::GuiStatic(GuiWindow* parent, const GuiWidgetHandle& widget, int id) :
    GuiControlWindow(parent, widget, ControlId(id))
{
}

GuiStatic::GuiStatic(GuiWindow* parent, int id, const Kel::String& text, int x, int y, int width, int height,
                     int alignment) :
    GuiControlWindow(parent, MakeControlWidget<QLabel>(parent, x, y, width, height), ControlId(id))
{
    QLabel* label = GetQLabel();
    if (label == nullptr)
        return;
    // What a program shows in code is often another program's text.
    label->setTextFormat(Qt::PlainText);
    // The format is already plain at this point, so a text such as "<b>x</b>" shows its tags
    // instead of turning bold.
    label->setText(ToQString(text));
    label->setWordWrap(true);
    SetAlignment(alignment);
}

QLabel* GuiStatic::GetQLabel()
{
    return qobject_cast<QLabel*>(GetQWidget(this));
}

void GuiStatic::SetAlignment(int alignment)
{
    if (QLabel* label = GetQLabel())
        label->setAlignment(ToQtAlignment(alignment));
}
