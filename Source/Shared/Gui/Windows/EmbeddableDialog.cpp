/*
 * Builds a dialog's form and sets it inside another window's widget instead of opening it as a
 * window. EmbedIn records the host and ShowModeless does the work: it creates the form, runs
 * OnInitDialog, turns the form into a plain child and places it in the host. An existing widget
 * marks the form as built and keeps the sequence from running again. The geometry methods share
 * one shift by the host's contents rectangle, and m_Host takes precedence over the parent window.
 */
#include "Gui/Windows/EmbeddableDialog.h"

#include "Gui/Windows/FormLoader.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QRect>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Around a form placed in the host's layout.
const int kEmbeddedMargin = 12;

} // namespace

EmbeddableDialog::EmbeddableDialog(int resourceId, GuiWindow* parent, int x, int y) :
    EmbeddableDialog(ResId(resourceId), parent, x, y)
{
}

EmbeddableDialog::EmbeddableDialog(const ResId& resId, GuiWindow* parent, int x, int y) :
    GuiDialog(resId, parent),
    m_Host(nullptr),
    m_X(x),
    m_Y(y)
{
}

EmbeddableDialog::EmbeddableDialog(const ResId& resId) : EmbeddableDialog(resId, nullptr, 0, 0)
{
}

EmbeddableDialog::~EmbeddableDialog()
{
    QWidget* widget = GetWidget().Get();
    if (widget == nullptr)
        return;
    // The form belongs to the host widget, which may live on: it goes with this dialog,
    // later, since this may run inside one of the form's own events.
    SetWidget(GuiWidgetHandle());
    // The handle was emptied first, so the base destructors no longer reach the form; hiding takes
    // it off the screen until the event loop deletes it.
    widget->hide();
    widget->deleteLater();
}

// Goes through DispatchCommand, not OnCommand, so the parent also gets OnCommandId when the id is
// a number. The receiver is the parent window even when EmbedIn named another host.
void EmbeddableDialog::OnCommand(const ControlId& id)
{
    if (auto* parent = dynamic_cast<EventWindow*>(GetParentWindow()))
        parent->DispatchCommand(id);
}

GuiWindow* EmbeddableDialog::GetEffectiveHost()
{
    return m_Host != nullptr ? m_Host : GetParentWindow();
}

void EmbeddableDialog::ShowModeless()
{
    if (GetWidget().Get() != nullptr)
        return;
    GuiWindow* host = GetEffectiveHost();
    if (!CreateForm(host))
        return;
    OnInitDialog();
    // Fetched and tested only after OnInitDialog, since that call may leave the dialog without a
    // widget.
    QWidget* widget = GetWidget().Get();
    if (widget == nullptr)
        return;
    widget->setWindowModality(Qt::NonModal);
    widget->setWindowFlags(Qt::Widget);
    QWidget* hostWidget = host != nullptr ? host->GetWidget().Get() : nullptr;
    if (hostWidget != nullptr)
        widget->setStyleSheet(hostWidget->styleSheet());
    else if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        widget->setStyleSheet(application->styleSheet());
    if (EmbedsInParent())
    {
        MoveInHost(m_X, m_Y);
        if (hostWidget != nullptr)
            PlaceInHost(widget, hostWidget);
    }
    MaskEditControls();
    SetAccessibleNames(false);
}

// A main window disposes of the central widget it had before. In any other host the form is
// appended after what the layout already holds, and from then on the layout decides its place, not
// m_X and m_Y.
void EmbeddableDialog::PlaceInHost(QWidget* widget, QWidget* hostWidget)
{
    if (auto* mainWindow = qobject_cast<QMainWindow*>(hostWidget))
    {
        mainWindow->setCentralWidget(widget);
        return;
    }
    QLayout* layout = hostWidget->layout();
    if (layout == nullptr)
    {
        layout = new QVBoxLayout(hostWidget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(widget);
    widget->setContentsMargins(kEmbeddedMargin, kEmbeddedMargin, kEmbeddedMargin, kEmbeddedMargin);
}

void EmbeddableDialog::GetPreferredSize(int& width, int& height)
{
    if (QWidget* widget = GetWidget().Get())
    {
        width = widget->width();
        height = widget->height();
        return;
    }
    GetFormSizeHint(GetFormName(), &width, &height);
}

void EmbeddableDialog::EmbedIn(GuiWindow* host)
{
    // Must be set before ShowModeless, which picks its host through GetEffectiveHost.
    m_Host = host;
    ShowModeless();
}

bool EmbeddableDialog::GetHostContentsRect(QRect& rect)
{
    GuiWindow* host = GetEffectiveHost();
    QWidget* hostWidget = host != nullptr ? host->GetWidget().Get() : nullptr;
    if (hostWidget == nullptr)
        return false;
    rect = hostWidget->contentsRect();
    return true;
}

// With a contents rectangle starting at (9, 30), MoveInHost(5, 5) moves the form to (14, 35).
void EmbeddableDialog::MoveInHost(int x, int y)
{
    QRect contents;
    if (GetHostContentsRect(contents))
        GetPositioner()->Move(x + contents.left(), y + contents.top());
    else
        GetPositioner()->Move(x, y);
}

void EmbeddableDialog::SetGeometryInHost(int x, int y, int width, int height)
{
    QRect contents;
    if (GetHostContentsRect(contents))
        GetPositioner()->SetFrameRect(x + contents.left(), y + contents.top(), width, height);
    else
        GetPositioner()->SetFrameRect(x, y, width, height);
}
