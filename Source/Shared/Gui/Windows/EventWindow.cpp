/*
 * Gives a window its event side: default handlers for derived windows to override, command
 * dispatch, tool tips, focus policy and drag and drop. Every constructor ends in ConstructImp,
 * which creates the EventWindowImp whose listener filters the widget's events, and replacing the
 * widget moves those filters along. Settings held by Qt go straight to the QWidget and are skipped
 * while there is none, but calls that go through m_Imp need it to exist.
 */
#include "Gui/Windows/EventWindow.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/EventWindowImp.h"
#include "Gui/Windows/GuiControlTest.h"
#include "Gui/Windows/QGuiMimeData.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QDrag>
#include <QFont>
#include <QWidget>

namespace {

struct FocusPolicyRow
{
    int code;
    Qt::FocusPolicy policy;
};
// Read in both directions: GetFocusPolicy looks a row up by policy and SetFocusPolicy by code, so
// a row added here works for both.
const FocusPolicyRow kFocusPolicies[] = {
    {EventWindow::FOCUS_TAB, Qt::TabFocus},       {EventWindow::FOCUS_CLICK, Qt::ClickFocus},
    {EventWindow::FOCUS_STRONG, Qt::StrongFocus}, {EventWindow::FOCUS_WHEEL, Qt::WheelFocus},
    {EventWindow::FOCUS_NONE, Qt::NoFocus},
};

// These codes are cast to Qt::DropActions without a table, so their bits must stay the same as
// Qt's.
const int kAllDropActions = EventWindow::DROP_COPY | EventWindow::DROP_MOVE | EventWindow::DROP_LINK;

} // namespace

EventWindow::EventWindow()
{
    ConstructImp();
}

EventWindow::EventWindow(const GuiWidgetHandle& widget) : GuiWindow(widget)
{
    ConstructImp();
}

EventWindow::EventWindow(GuiWindow* parent, const GuiWidgetHandle& widget, const ControlId& id) :
    GuiWindow(parent, widget, id)
{
    ConstructImp();
}

EventWindow::EventWindow(GuiWindow* parent, const ControlId& id) : GuiWindow(parent, id)
{
    ConstructImp();
}

EventWindow::~EventWindow()
{
    // The listener goes first: no event reaches this window once its parts start to go.
    m_Imp.Reset(nullptr);
    m_TestInterface.Reset(nullptr);
}

void EventWindow::ConstructImp()
{
    m_Imp.Reset(new EventWindowImp(this));
    // Read once, for FOCUS_INITIAL. A window constructed without a widget records FOCUS_OTHER, and
    // SetWidget does not read the policy again.
    m_InitialFocusPolicy = GetFocusPolicy();
}

void EventWindow::SetWidget(const GuiWidgetHandle& widget)
{
    EventWindowListenerQObject& listener = m_Imp.Get()->GetListener();
    // The filters come off while the old widget is still set, so that it is not left with one that
    // reports to this window.
    listener.RemoveFilters();
    GuiWindow::SetWidget(widget);
    listener.InstallFilters();
}

void EventWindow::OnSize(int, int)
{
    // A mask fits one size only, so it is made anew after a resize. An override that does not call
    // this version loses that.
    if (m_RoundedCorners)
        m_Imp.Get()->ApplyRoundedMask();
}

bool EventWindow::OnPaint(GuiSurface*)
{
    // Notes that the call got as far as this base version; an override that does not call it
    // leaves the mark unset.
    m_Imp.Get()->SetBasePaintSeen();
    return false;
}

bool EventWindow::OnClose()
{
    QWidget* widget = GetQWidget(this);
    // QWidget::close returns false when the close event is ignored, so true means that the widget
    // accepted closing.
    return widget != nullptr && widget->close();
}

bool EventWindow::OnKeyDown(HotKeyCode, int, IKeyboardEventReceiver*, bool)
{
    return false;
}

bool EventWindow::OnKeyUp(HotKeyCode, IKeyboardEventReceiver*, bool)
{
    return false;
}

void EventWindow::OnMouseDoubleClick(int, HotKeyCode, int, int)
{
}

void EventWindow::OnMouseDown(int, HotKeyCode, int, int)
{
}

void EventWindow::OnMouseUp(int, HotKeyCode, int, int)
{
}

void EventWindow::OnMouseMove(int, HotKeyCode, int, int)
{
}

int EventWindow::OnMouseWheel(HotKeyCode, int, int, int, bool)
{
    return 0;
}

void EventWindow::CreateTestInterface()
{
    // Made once, on demand. Without a widget nothing is made, and the next GetTestInterface tries
    // again.
    if (m_TestInterface.Get() != nullptr)
        return;
    if (QWidget* widget = GetQWidget(this))
        m_TestInterface.Reset(CreateGuiControlTest(widget));
}

void EventWindow::EnableChordClicks(bool on)
{
    m_Imp.Get()->EnableChordClicks(on);
}

void EventWindow::SetFont(const GuiFont& font)
{
    QWidget* widget = GetQWidget(this);
    if (widget == nullptr || font.IsNull())
        return;
    const FontHandle handle = font.GetFontHandle();
    if (QFont* qtFont = handle.GetQFont())
        widget->setFont(*qtFont);
}

GuiFont EventWindow::GetFont()
{
    QWidget* widget = GetQWidget(this);
    if (widget == nullptr)
        return GuiFont();
    QFont font = widget->font();
    return GuiFont(FontHandle(FontHandleCell(&font, false)));
}

void EventWindow::DispatchCommand(const ControlId& id)
{
    // OnCommand may delete this window; the guard then turns null and is tested before the object
    // is used again. A numeric id such as 5 reaches OnCommand and then OnCommandId(5), while a
    // named one stops after OnCommand.
    QPointer<QObject> lives = m_Imp.Get()->GetLifeGuard();
    OnCommand(id);
    if (lives && !id.IsNamed())
        OnCommandId(id.GetId());
}

void EventWindow::SetToolTipMode(bool dynamic)
{
    QWidget* widget = GetQWidget(this);
    if (widget == nullptr)
        return;
    if (dynamic)
    {
        m_ToolTipMode = TOOLTIP_DYNAMIC;
        // Without tracking, Qt sends mouse moves only while a button is down, so hovering alone
        // would go unnoticed.
        widget->setMouseTracking(true);
        return;
    }
    m_ToolTipMode = TOOLTIP_STATIC;
    widget->setToolTip(ToQString(GetText()));
}

void EventWindow::SetToolTip(const Kel::String& text)
{
    QWidget* widget = GetQWidget(this);
    if (widget == nullptr)
        return;
    m_ToolTipMode = TOOLTIP_STATIC;
    widget->setToolTip(ToQString(text));
}

Kel::String EventWindow::GetToolTip()
{
    QWidget* widget = GetQWidget(this);
    // In dynamic mode the widget may still hold an older static text, so the mode decides and the
    // answer is empty.
    if (widget == nullptr || m_ToolTipMode != TOOLTIP_STATIC)
        return Kel::String();
    return FromQString(widget->toolTip());
}

int EventWindow::DoDragDrop(const GuiDropDataPtr& data, int actions)
{
    QWidget* widget = GetQWidget(this);
    if (widget == nullptr)
        return 0;
    // A child of the widget; Qt deletes it once the drag is over.
    auto* drag = new QDrag(widget);
    drag->setMimeData(new QGuiMimeData(data));
    const Qt::DropAction performed = drag->exec(Qt::DropActions(actions & kAllDropActions));
    // A drag that ends without a drop gives IgnoreAction, which is 0. The mask also cuts
    // Qt::TargetMoveAction, 0x8002, down to the plain move, 2.
    return static_cast<int>(performed) & kAllDropActions;
}

void EventWindow::SetMouseLimitRect(const GuiRect& rect)
{
    m_MouseLimitRect = rect;
    m_MouseLimitEnabled = true;
}

bool EventWindow::AcceptsDrops()
{
    QWidget* widget = GetQWidget(this);
    return widget != nullptr && widget->acceptDrops();
}

void EventWindow::SetAcceptDrops(bool accept)
{
    if (QWidget* widget = GetQWidget(this))
        widget->setAcceptDrops(accept);
}

int EventWindow::GetFocusPolicy()
{
    QWidget* widget = GetQWidget(this);
    if (widget == nullptr)
        return FOCUS_OTHER;
    for (const FocusPolicyRow& row : kFocusPolicies)
        if (row.policy == widget->focusPolicy())
            return row.code;
    return FOCUS_OTHER;
}

void EventWindow::SetFocusPolicy(int code)
{
    QWidget* widget = GetQWidget(this);
    if (widget == nullptr)
        return;
    // FOCUS_INITIAL stands for the code read at construction. A code without a row in the table,
    // FOCUS_OTHER included, leaves the widget's policy as it is.
    if (code == FOCUS_INITIAL)
        code = m_InitialFocusPolicy;
    for (const FocusPolicyRow& row : kFocusPolicies)
        if (row.code == code)
            widget->setFocusPolicy(row.policy);
}

void EventWindow::Repaint(bool immediate)
{
    Invalidate(immediate);
}

void EventWindow::SetMouseTracking(bool on)
{
    m_Imp.Get()->SetMouseTracking(on);
}

bool EventWindow::PaintsItself() const
{
    return m_Imp.Get()->PaintsItself();
}

GuiControlTest* EventWindow::GetTestInterface()
{
    if (m_TestInterface.Get() == nullptr)
        CreateTestInterface();
    return m_TestInterface.Get();
}
