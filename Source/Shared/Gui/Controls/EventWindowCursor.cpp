// EventWindow's cursor operations, kept beside the cursors they take.
#include "Gui/Controls/CursorHandle.h"
#include "Gui/Controls/GuiCursor.h"
#include "Gui/Windows/EventWindow.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QWidget>

void EventWindow::SetCursor(const GuiCursor& cursor)
{
    // A null widget or a null cursor leaves the widget's cursor as it was. The wait cursor also
    // arrives here as null, so it can't replace the one in place.
    QWidget* widget = GetQWidget(this);
    const QCursor* qtCursor = cursor.GetQCursorForWidget();
    if (widget != nullptr && qtCursor != nullptr)
        widget->setCursor(*qtCursor);
}

GuiCursor* EventWindow::GetCursor()
{
    QWidget* widget = GetQWidget(this);
    // The caller takes over the new object and must delete it.
    return widget != nullptr ? new GuiCursor(CursorHandle(widget->cursor())) : nullptr;
}
