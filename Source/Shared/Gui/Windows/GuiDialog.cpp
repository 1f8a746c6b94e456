/*
 * Both ShowModeless and DoModal start in PrepareToShow, which loads the form if there is no widget
 * yet and then sets up buttons, the subclass's OnInitDialog, masks and listener. After that each
 * show makes the widget visible in its own way, and DoModal also restores the size before its
 * event loop and stores it afterwards. The order of the State values matters: HandleOkOrCancel and
 * EndDialog compare m_State with greater-than to refuse nested commands and a second end.
 * HandleOkOrCancel only dispatches a command; it is the handler's call to EndDialog that closes
 * the Qt dialog.
 */
#include "Gui/Windows/GuiDialog.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/GuiApplication.h"
#include "Gui/GuiServices/Settings.h"
#include "Gui/Windows/DialogResultHandler.h"
#include "Gui/Windows/FormLoader.h"
#include "Gui/Windows/GuiDialogImp.h"
#include "Gui/Windows/GuiWindowedApplication.h"
#include "Gui/Windows/KelQDialog.h"
#include "Gui/Windows/ModalDialogStackGuard.h"
#include "Gui/Windows/QtControlIds.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Utils/TreeNode.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <typeinfo>
#include <vector>

namespace {

// These names are the keys in the saved settings, so renaming one loses the stored sizes. The tree
// is Dialog_Window_Settings, then one node per form name, then the two numbers, for example
// Dialog_Width 640 and Dialog_Height 480.
const wchar_t kSizesNode[] = L"Dialog_Window_Settings";
const wchar_t kWidthNode[] = L"Dialog_Width";
const wchar_t kHeightNode[] = L"Dialog_Height";
const wchar_t kClassNameOption[] = L"AppendClassNameToDialogTitles";

// The bridges of the window layer end dialogs through this.
void HandleDialogResult(ManagedWindow* window, bool ok)
{
    // A managed window of another kind, or null, gives a null cast and is ignored.
    if (auto* dialog = dynamic_cast<GuiDialog*>(window))
        dialog->HandleOkOrCancel(ok);
}

// Only a layout that lets the user resize the dialog keeps a size.
bool HasResizableLayout(const QWidget* widget)
{
    const QLayout* layout = widget->layout();
    return layout != nullptr && layout->sizeConstraint() == QLayout::SetDefaultConstraint;
}

Settings* GetApplicationSettings()
{
    GuiApplication* application = GuiApplication::GetInstance();
    return application != nullptr ? application->GetSettings() : nullptr;
}

// The static_cast relies on CollectChildWidgets filling the list with widgets only. The result is
// a separate list, so callers can change the widgets while walking it.
std::vector<QWidget*> ChildWidgets(const QWidget* widget)
{
    QObjectList objects;
    CollectChildWidgets(widget, objects);
    std::vector<QWidget*> widgets;
    for (QObject* object : objects)
        widgets.push_back(static_cast<QWidget*>(object));
    return widgets;
}

} // namespace

GuiDialog::GuiDialog(int resourceId, GuiWindow* parent) : GuiDialog(ResId(resourceId), parent)
{
}

GuiDialog::GuiDialog(const ResId& resId) : GuiDialog(resId, nullptr)
{
}

// The other constructors delegate here. No form is loaded yet, because OnInitDialog and the other
// virtual hooks cannot reach a subclass during construction.
GuiDialog::GuiDialog(const ResId& resId, GuiWindow* parent) :
    m_ResId(resId),
    m_Parent(parent),
    m_State(DIALOG_CREATED),
    m_Imp(new GuiDialogImp(this)),
    m_OwnsForm(false),
    m_DestroyedFlag(nullptr)
{
    SetDialogResultHandler(HandleDialogResult);
}

GuiDialog::GuiDialog(GuiWindow* parent) : GuiDialog(ResId(0), parent)
{
}

GuiDialog::~GuiDialog()
{
    // Points to a local variable of a HandleOkOrCancel call still on the stack; setting it tells
    // that call to return without touching members.
    if (m_DestroyedFlag != nullptr)
        *m_DestroyedFlag = true;
    if (QWidget* widget = GetWidget().Get())
    {
        // A form that stays with its Qt parent can outlive this object, so its back pointer is
        // cleared, but only if it still names this dialog.
        if (auto* kelDialog = qobject_cast<KelQDialog*>(widget); kelDialog && kelDialog->GetDialog() == this)
            kelDialog->SetDialog(nullptr);
        // A shown form goes with this window, not with its Qt parent.
        if (m_OwnsForm)
            widget->setParent(nullptr);
    }
    // The helper goes before the base class is destroyed, so it can still take its key filter off
    // a living widget.
    m_Imp.Reset(nullptr);
}

GuiWindow* GuiDialog::GetParentWindow()
{
    if (!UsesDirectParent() && m_Parent != nullptr)
        return m_Parent->GetDialogParent();
    return m_Parent;
}

Kel::String GuiDialog::GetFormName() const
{
    // The result is both the form to load and the settings key of the stored size. An empty name
    // with id 130 gives "130".
    const Kel::String name = m_ResId.GetName();
    return name.IsEmpty() ? Kel::String::FromInt(m_ResId.GetId()) : name;
}

bool GuiDialog::CreateForm(GuiWindow* parent)
{
    LoadForm(this, GetFormName(), parent);
    return GetWidget().Get() != nullptr;
}

bool GuiDialog::PrepareToShow(QPointer<QPushButton>* defaultButton)
{
    // On failure the state and ownership are left as they were, so a later show can try again.
    if (GetWidget().Get() == nullptr && !CreateForm(GetParentWindow()))
        return false;
    SetOwnsWidget(true);
    m_OwnsForm = true;
    *defaultButton = SetUpButtons();
    QWidget* widget = GetWidget().Get();
    // Qt hides a window when its flags change, so this has to happen before either show makes the
    // dialog visible.
    if (qobject_cast<QDialog*>(widget) != nullptr)
        SetDialogWindowFlags(widget);
    // The masks come after this call so that they work on the form as the subclass left it.
    OnInitDialog();
    MaskEditControls();
    // This also takes a dialog that is shown again out of DIALOG_ENDED; otherwise EndDialog and
    // HandleOkOrCancel would refuse to act in the new run.
    m_State = DIALOG_INITIALISED;
    m_Imp.Get()->MakeListener();
    // OnInitDialog may have replaced the widget.
    if (auto* kelDialog = qobject_cast<KelQDialog*>(GetWidget().Get()))
        kelDialog->SetDialog(this);
    return GetWidget().Get() != nullptr;
}

void GuiDialog::ShowModeless()
{
    // A guarded pointer, because the hooks that run before it is used could delete the button.
    QPointer<QPushButton> defaultButton;
    if (!PrepareToShow(&defaultButton))
        return;
    auto* dialog = qobject_cast<QDialog*>(GetWidget().Get());
    if (dialog == nullptr)
        return;
    // Without this, closing the dialog as the last visible window could end the application.
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    InstallKeyboardHandler();
    SetAccessibleNames(false);
    const bool focusSet = SetInitialFocus();
    dialog->setVisible(true);
    m_State = DIALOG_SHOWN;
    if (defaultButton && !focusSet)
        defaultButton->setFocus(Qt::OtherFocusReason);
    OnDialogShown();
}

bool GuiDialog::DoModal()
{
    QPointer<QPushButton> defaultButton;
    if (!PrepareToShow(&defaultButton))
        return false;
    // Guarded because OnDialogShown and the event loop in exec run foreign code that may delete
    // the widget; it is tested again before each later use that depends on it.
    QPointer<QDialog> dialog = qobject_cast<QDialog*>(GetWidget().Get());
    if (!dialog)
        return false;

    // Must be read before the resize below, since StoreModalSize compares the final size with it
    // to see whether there is anything to save.
    const QSize formSize = dialog->size();
    QSize minimum = dialog->minimumSize();
    // A minimum of 0 by 0 means the form sets none, so the form's size hint takes its place.
    if (minimum.width() == 0 && minimum.height() == 0)
    {
        int width = 0;
        int height = 0;
        GetFormSizeHint(GetFormName(), &width, &height);
        minimum = QSize(width, height);
    }
    // expandedTo takes the larger value in each direction: a stored 300 by 500 with a minimum of
    // 400 by 200 opens as 400 by 500.
    dialog->resize(GetModalSize(dialog).expandedTo(minimum));
    dialog->setMinimumSize(minimum);

    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    InstallKeyboardHandler();
    SetAccessibleNames(false);
    // Qt ignores a change of modality on a visible window, so this comes before setVisible.
    dialog->setModal(true);
    m_State = DIALOG_SHOWN;
    dialog->setVisible(true);
    GuiWindow* parent = GetParentWindow();
    // Without a visible parent there is no window to place the dialog over.
    if (parent == nullptr || !parent->IsVisible())
        GetPositioner()->CenterOnPrimaryScreen();
    SetInitialFocus();

    // Stays the answer when the widget is deleted before exec can run, so DoModal then returns
    // false.
    int result = QDialog::Rejected;
    {
        // The block sets the guard's lifetime: the dialog counts as running during OnDialogShown
        // and exec, and no longer when its size is stored.
        ModalDialogStackGuard onStack(this);
        dialog->activateWindow();
        dialog->raise();
        OnDialogShown();
        if (dialog)
            result = dialog->exec();
    }
    if (dialog)
        StoreModalSize(dialog, formSize);
    return result == QDialog::Accepted;
}

// Any missing piece falls back to the form's size. A stored 5000 by 700 on a screen with 1920 by
// 1040 available becomes 1920 by 700.
QSize GuiDialog::GetModalSize(QWidget* widget) const
{
    const QSize formSize = widget->size();
    Settings* settings = GetApplicationSettings();
    if (!HasResizableLayout(widget) || settings == nullptr)
        return formSize;
    const TreeNode* sizes = settings->GetUserNode(kSizesNode);
    const TreeNode* stored = sizes != nullptr ? sizes->FindChild(GetFormName()) : nullptr;
    if (stored == nullptr)
        return formSize;
    // A missing number reads as 0, so an entry with only a width of 640 becomes 640 by 0 and is
    // rejected below.
    QSize size(stored->GetChildInt(kWidthNode, 0), stored->GetChildInt(kHeightNode, 0));
    if (size.width() <= 0 || size.height() <= 0)
        return formSize;
    // A damaged settings file must not open a dialog larger than the screen.
    if (const QScreen* screen = widget->screen())
        size = size.boundedTo(screen->availableSize());
    return size;
}

void GuiDialog::StoreModalSize(QWidget* widget, const QSize& formSize) const
{
    Settings* settings = GetApplicationSettings();
    if (widget->size() == formSize || !HasResizableLayout(widget) || settings == nullptr)
        return;
    // SetUserNode receives the whole tree, so the work starts from a copy of the stored one;
    // otherwise the sizes of the other forms would be lost.
    TreeNode sizes(kSizesNode);
    if (const TreeNode* stored = settings->GetUserNode(kSizesNode))
        sizes = *stored;
    auto* entry = new TreeNode(GetFormName());
    entry->AddChild(new TreeNode(kWidthNode, widget->width()));
    entry->AddChild(new TreeNode(kHeightNode, widget->height()));
    // Takes the entry: a child of the same label takes its values and it is deleted.
    sizes.AddOrReplaceChild(entry);
    settings->SetUserNode(sizes);
    settings->Save(false);
}

void GuiDialog::EndDialog(bool ok)
{
    auto* dialog = qobject_cast<QDialog*>(GetWidget().Get());
    // DIALOG_IN_COMMAND itself passes, because a command handler is the usual caller; only
    // DIALOG_ENDED is above it.
    if (dialog == nullptr || m_State > DIALOG_IN_COMMAND)
        return;
    // Set before OnClosing and done, since both can lead back into this class: a nested EndDialog
    // or HandleOkOrCancel then sees the ended state and returns.
    m_State = DIALOG_ENDED;
    OnClosing();
    dialog->done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void GuiDialog::HandleOkOrCancel(bool ok)
{
    // Refuses both DIALOG_IN_COMMAND (3) and DIALOG_ENDED (4), as each is above DIALOG_SHOWN (2).
    if (m_State > DIALOG_SHOWN)
        return;
    m_State = DIALOG_IN_COMMAND;
    // Commands never nest (the state check above), so one flag serves.
    bool destroyed = false;
    m_DestroyedFlag = &destroyed;
    DispatchCommand(ControlId(ok ? kOkId : kCancelId));
    // A handler may have destroyed the dialog: nothing of it is touched then.
    if (destroyed)
        return;
    // The flag is a local variable, so a pointer left behind would make a later destructor write
    // to dead stack memory.
    m_DestroyedFlag = nullptr;
    // A handler that refused to close leaves 3, which returns to 2 so that the next click works.
    // One that called EndDialog leaves 4, which must stay.
    if (m_State == DIALOG_IN_COMMAND)
        m_State = DIALOG_SHOWN;
}

// The first button box has priority: its choice replaces a button found earlier outside it, and
// within the box the last match wins. Without one, the first push button with OK's id or the
// default mark is taken.
QPointer<QPushButton> GuiDialog::SetUpButtons()
{
    auto* dialog = qobject_cast<QDialog*>(GetWidget().Get());
    if (dialog == nullptr)
        return nullptr;
    QPushButton* candidate = nullptr;
    const QDialogButtonBox* firstBox = nullptr;
    std::vector<QPushButton*> buttons;
    for (QWidget* child : ChildWidgets(dialog))
    {
        if (auto* box = qobject_cast<QDialogButtonBox*>(child); box != nullptr && firstBox == nullptr)
        {
            firstBox = box;
            SetControlId(box->button(QDialogButtonBox::Ok), ControlId(kOkId), nullptr);
            SetControlId(box->button(QDialogButtonBox::Cancel), ControlId(kCancelId), nullptr);
            const QList<QAbstractButton*> boxButtons = box->buttons();
            for (QAbstractButton* button : boxButtons)
            {
                auto* pushButton = qobject_cast<QPushButton*>(button);
                // A lone button qualifies whatever its role, so a box with just Close makes Close
                // the default.
                const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
                if (pushButton != nullptr && (role == QDialogButtonBox::AcceptRole ||
                                              role == QDialogButtonBox::YesRole || boxButtons.size() == 1))
                    candidate = pushButton;
            }
        }
        auto* button = qobject_cast<QPushButton*>(child);
        if (button == nullptr)
            continue;
        buttons.push_back(button);
        const ControlId id = GetControlResId(button);
        if (candidate == nullptr && ((!id.IsNamed() && id.GetId() == kOkId) || button->isDefault()))
            candidate = button;
    }
    // An auto-default button reacts to Return while it has the focus, so the others lose that
    // property. With no candidate the form's own settings stay.
    if (candidate != nullptr)
        for (QPushButton* button : buttons)
            button->setAutoDefault(button == candidate);
    return candidate;
}

void GuiDialog::MaskEditControls()
{
    m_Imp.Get()->KeepMaskedEditControls(MaskFormEditControls(this));
}

void GuiDialog::SetAccessibleNames(bool force)
{
    QWidget* widget = GetWidget().Get();
    if (widget == nullptr)
        return;
    if (!force)
    {
        const GuiWindowedApplication* application = GuiWindowedApplication::GetInstance();
        if (application == nullptr || !application->IsAccessibilityActive())
            return;
    }
    for (QWidget* child : ChildWidgets(widget))
    {
        // A name already set, for instance by the form, is kept even when forced.
        if (!child->accessibleName().isEmpty())
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(child); button != nullptr && !button->text().isEmpty())
            button->setAccessibleName(button->text());
        else if (auto* label = qobject_cast<QLabel*>(child); label != nullptr && label->focusPolicy() == Qt::NoFocus)
            label->setAccessibleName(label->text());
    }
}

bool GuiDialog::InstallKeyboardHandler()
{
    auto* dialog = qobject_cast<QDialog*>(GetWidget().Get());
    if (dialog == nullptr || !WantsReturnAndEscape())
        return false;
    return m_Imp.Get()->InstallKeyboardHandler(dialog);
}

void GuiDialog::SetDialogWindowFlags(QWidget* widget)
{
    // CustomizeWindowHint turns off Qt's default title bar parts, so the title has to be requested
    // explicitly.
    if (widget != nullptr)
        widget->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
}

void GuiDialog::AppendClassNameToTitle(const GuiWindow* window, Kel::String& title)
{
    if (window == nullptr || !IsDiagnosticOptionSet(Kel::String(kClassNameOption)))
        return;
    // The spelling depends on the compiler: for a plain GuiDialog, "Options" becomes "Options
    // [class GuiDialog]" with MSVC and "Options [9GuiDialog]" with GCC or Clang.
    title += L" [" + Kel::String(typeid(*window).name(), -1) + L"]";
}
