// GuiWindow: the toolkit-neutral base of every window and control. It wraps one Qt
// widget (or none) and answers for it and for the controls of the form it carries,
// named by ControlId; texts pass as Kel::String and rectangles as GuiRect.
//
// Every operation reads the widget afresh: a window without widget, or whose widget
// Qt deleted meanwhile, does nothing and answers 0, false, an empty text, a null
// handle or a rectangle of zeros. So does a control operation whose control is not
// found. Controls are looked up in the window's widget: numeric ids through the
// window's control cache (a deleted control is searched for again, never handed out),
// names by a search every time (FindControl in QtControlIds.h).
//
// Ownership: the window deletes its widget only when SetOwnsWidget(true) was called
// and the widget has no Qt parent at that moment; a widget with a parent is left to
// it (and only hidden when the window goes). Windows wrapping a form's control leave
// the flag false. GUI thread only.
#pragma once

#include "Gui/Drawing/GuiRect.h"
#include "Gui/Windows/ControlId.h"
#include "Gui/Windows/GuiWidgetHandle.h"
#include "Gui/Windows/GuiWindowPositioner.h"
#include "Utils/KelString.h"
#include "Utils/NonCopyable.h"
#include "Utils/TOwnedPtr.h"

#include <cstdint>

class GuiWindowImp;

class GuiWindow : public NonCopyable
{
public:
    // Without widget: attach one later with SetWidget.
    GuiWindow();
    // Over the handle's widget.
    explicit GuiWindow(const GuiWidgetHandle& widget);
    // Over the handle's widget, which is marked with the id (SetControlId, no cache).
    // The parent is not used.
    GuiWindow(GuiWindow* parent, const GuiWidgetHandle& widget, const ControlId& id);
    // Over the control of the parent widget's form (FindControl, no cache).
    GuiWindow(const GuiWidgetHandle& parentWidget, const ControlId& id);
    // Over the control of the parent window's form (FindControl, without the parent's
    // cache); no widget when the parent has none or no such control.
    GuiWindow(GuiWindow* parent, const ControlId& id);
    virtual ~GuiWindow();

    // Releases the current widget (deleted when owned and parentless), then guards the
    // new one; the owns-widget flag and the control cache stay. Setting the widget the
    // window already has changes nothing.
    virtual void SetWidget(const GuiWidgetHandle& widget);

    // Sizes of the frame geometry (title bar and border included) and of the widget.
    virtual int GetFrameHeight();
    virtual int GetFrameWidth();
    virtual int GetHeight();
    virtual int GetWidth();
    // (0, 0, width, height).
    virtual GuiRect GetClientRect();
    // For a scroll area: the vertical bar's width while it is visible, and the
    // horizontal bar's height whether visible or not; else 0.
    virtual int GetVerticalScrollBarWidth();
    virtual int GetHorizontalScrollBarHeight();

    virtual GuiWidgetHandle GetControlWidget(const ControlId& id);
    virtual bool HasControl(const ControlId& id);
    // Hiding a button of a dialog button box takes it out of the box for good (it stays
    // a hidden child of the box); showing such a button does nothing.
    virtual void ShowControl(const ControlId& id, bool show);
    virtual void EnableControl(const ControlId& id, bool enable);
    virtual bool IsControlEnabled(const ControlId& id);
    virtual bool IsControlVisible(const ControlId& id);
    virtual void SetFocusToControl(const ControlId& id);
    // The id of the control holding the keyboard focus, when it was looked up by number
    // before (only cached controls are known); false otherwise.
    virtual bool GetFocusedControl(ControlId& id);
    virtual bool ControlHasFocus(const ControlId& id);
    // The "value" property (QtControlPropertyAccess::GetValue, SetValue).
    virtual int GetControlValue(const ControlId& id);
    virtual void SetControlValue(const ControlId& id, int value);
    // The control's text (QtControlPropertyAccess::GetText, SetText).
    virtual Kel::String GetControlText(const ControlId& id);
    virtual void SetControlText(const ControlId& id, const Kel::String& text);
    // A checkable button that is checked; a check box partially checked.
    virtual bool IsControlChecked(const ControlId& id);
    virtual bool IsControlIndeterminate(const ControlId& id);
    // indeterminate: a check box becomes partially checked (checked is not used);
    // otherwise a checkable button is checked or unchecked. Other controls stay.
    virtual void SetControlCheck(const ControlId& id, bool checked, bool indeterminate);
    virtual void SetControlAccessibleName(const ControlId& id, const Kel::String& name);
    // The control's declared or dynamic property as text; empty when invalid.
    virtual Kel::String GetControlProperty(const ControlId& id, const Kel::String& name);

    // Null here; dialogs and controls name theirs.
    virtual GuiWindow* GetParentWindow();
    // The widget's Qt parent.
    virtual GuiWidgetHandle GetParentWidget();
    virtual bool IsEnabled();
    virtual void Enable(bool enable);
    // The widget's window is the active window.
    virtual bool IsActiveWindow();
    virtual bool Reserved33() { return true; }
    virtual void Raise();
    virtual bool IsVisible();
    virtual void Show();
    virtual void Hide();
    // The widget's own text, by the rules of the control texts.
    virtual Kel::String GetText();
    virtual void SetText(const Kel::String& text);
    virtual void SetFocus();
    virtual bool HasFocus();
    // 0 transparent to 255 opaque.
    virtual void SetOpacity(uint8_t opacity);
    // Attribute 0 is true while the widget does not paint all its pixels itself (Qt's
    // opaque-paint attribute, negated). Other keys read false and set nothing.
    virtual bool GetAttribute(int key);
    virtual void SetAttribute(int key, bool value);
    // Makes the widget's window active and no longer minimised.
    virtual void Activate();
    // The widget's own property of that name; false or empty when invalid.
    virtual bool GetBoolProperty(const Kel::String& name);
    virtual Kel::String GetProperty(const Kel::String& name);
    virtual int Reserved48() { return 0; }
    virtual int Reserved49() { return 0; }
    virtual int Reserved50() { return 0; }
    virtual int Reserved51() { return 0; }
    virtual int Reserved52() { return 0; }
    // Dialog units are 2 pixels wide and 1.5 high; each edge and size is rounded half
    // away from zero (in single precision), and results are kept within int.
    virtual GuiRect DialogUnitsToPixels(const GuiRect& rect);
    virtual GuiRect PixelsToDialogUnits(const GuiRect& rect);
    // GetStyleTitleBarHeight and GetStyleFrameWidth of the widget (QtWidgetUtilities.h).
    virtual int GetTitleBarHeight();
    virtual int GetFrameBorderWidth();
    // immediate: painted before the call returns (QWidget::repaint); else scheduled.
    virtual void InvalidateRect(const GuiRect& rect, bool immediate);
    virtual void Invalidate(bool immediate);
    // Where dialogs opened from this window are placed: this window.
    virtual GuiWindow* GetDialogParent();

    // Questions and notices in the application-modal alert (MacAlertQWidget) over the
    // widget of GetDialogParent, headed by the product name (empty without application)
    // with the message as plain text; each runs until the alert closes.
    // Yes 0, Cancel 2 (also Escape), anything else 1 (No).
    int AskYesNoCancel(const Kel::String& message);
    // True for Yes (Escape answers No). A non-empty text replaces that button's own.
    bool AskYesNo(const Kel::String& message, const Kel::String& yesText = Kel::String(),
                  const Kel::String& noText = Kel::String());
    // One OK button.
    void ShowMessage(const Kel::String& message);

    // A new handle to the widget.
    GuiWidgetHandle GetWidget() const;
    void SetOwnsWidget(bool owns);
    // Never null; owned by the window.
    GuiWindowPositioner* GetPositioner() const { return m_Positioner.Get(); }
    // The widget's id (GetControlResId); the numeric id -1 without widget.
    ControlId GetResId() const;
    void SetGroupLeader(bool leader);
    bool IsGroupLeader() const;

private:
    TOwnedPtr<GuiWindowImp> m_Imp;
    // Declared after the implementation part: it goes first.
    TOwnedPtr<GuiWindowPositioner> m_Positioner;
};
