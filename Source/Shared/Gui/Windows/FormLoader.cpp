/*
 * Reads a form from the Qt resources into a widget tree, either to become a window's widget or
 * just to be measured. Both paths share ReadForm; only LoadForm lets the hook take part, and it
 * ends the hook's service before it replaces texts and hands the widget over.
 */
#include "Gui/Windows/FormLoader.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/FormWidgetFactory.h"
#include "Gui/Windows/GuiWindow.h"
#include "Gui/Windows/KelQUiLoader.h"
#include "Gui/Windows/QtControlPropertyAccess.h"
#include "Utils/ResId.h"
#include "Utils/StandardErrorWriter.h"

#include <QFile>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace {

const QString kResourcePrefix = QStringLiteral(":/");
const Kel::String kAppNamePlaceholder = L"%app";

QWidget* ReadForm(QFile& file, QWidget* parent, bool useHook)
{
    QtWindowResourceLoader::KelQUiLoader loader(useHook);
    QWidget* top = loader.load(&file, parent);
    if (top == nullptr)
        WriteToStandardError(FromQString(
            QStringLiteral("Form %1 could not be loaded: %2\n").arg(file.fileName(), loader.errorString())));
    return top;
}

} // namespace

QWidget* LoadForm(GuiWindow* window, const Kel::String& name, GuiWindow* parent)
{
    if (window == nullptr)
        return nullptr;
    QString path = ToQString(name);
    if (!path.startsWith(kResourcePrefix))
        path.prepend(kResourcePrefix);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;

    QWidget* top = ReadForm(file, parent != nullptr ? parent->GetWidget().Get() : nullptr, true);
    file.close();
    // Runs for a form that failed to load too. The locked pointer keeps the hook alive during its
    // call.
    if (const std::shared_ptr<FormWidgetFactory> hook = GetFormWidgetFactory())
        hook->OnFormLoaded();
    ForgetFormWidgetFactory();

    ReplaceAppNameInTexts(top);
    window->SetWidget(GuiWidgetHandle(top));
    return top;
}

void GetFormSizeHint(const Kel::String& name, int* width, int* height)
{
    // Zeroed first, so that each early return below leaves 0 x 0.
    if (width != nullptr)
        *width = 0;
    if (height != nullptr)
        *height = 0;
    QFile file(kResourcePrefix + ToQString(name));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The widget has no Qt parent, so this pointer is its sole owner and deletes the whole tree on
    // return.
    const std::unique_ptr<QWidget> top(ReadForm(file, nullptr, false));
    if (!top)
        return;
    const QSize hint = top->sizeHint();
    if (width != nullptr)
        *width = hint.width();
    if (height != nullptr)
        *height = hint.height();
}

void ReplaceAppNameInTexts(QObject* object)
{
    if (object == nullptr)
        return;
    const Kel::String text = QtControlPropertyAccess::GetText(object);
    if (text.Find(kAppNamePlaceholder) >= 0)
        QtControlPropertyAccess::SetText(object, ReplaceAppName(text));
    // Guarded copies: writing a text may add or delete children (a label's text control).
    QList<QPointer<QObject>> children;
    for (QObject* child : object->children())
        children.append(child);
    // A child deleted meanwhile reads as null here, and the check at the top of the call skips it.
    // Children added during the loop are not visited, since the list was copied before it.
    for (const QPointer<QObject>& child : children)
        ReplaceAppNameInTexts(child.data());
}
