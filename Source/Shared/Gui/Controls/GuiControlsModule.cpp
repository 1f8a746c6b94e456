/*
 * Plugs the controls layer into the window layer by handing over factory functions, so the window
 * layer can make these widgets without naming their classes.
 */
#include "Gui/Controls/GuiControlsModule.h"

#include "Gui/Controls/GuiDoubleSpinBoxQWidget.h"
#include "Gui/Controls/GuiSpinBoxQWidget.h"
#include "Gui/Controls/KelComboBoxQWidget.h"
#include "Gui/Controls/KelHotKeyLineEditQWidget.h"
#include "Gui/Controls/PopupMenuStyler.h"
#include "Gui/Controls/QtDialogEditControlResourceMasker.h"
#include "Gui/Windows/FormMasker.h"
#include "Gui/Windows/FormWidgetClasses.h"
#include "Gui/Windows/IPopupMenuStyler.h"

namespace {

// Gives each widget class a plain function of the same signature, which can be registered by
// pointer. The new widget belongs to its Qt parent.
template <typename T>
QWidget* MakeFormWidget(QWidget* parent)
{
    return new T(parent);
}

} // namespace

void RegisterGuiControls()
{
    // The key is the class name a form uses. Forms that name a standard Qt class thus receive the
    // framework's subclass.
    RegisterFormWidgetClass(QStringLiteral("QComboBox"), MakeFormWidget<KelComboBoxQWidget>);
    RegisterFormWidgetClass(QStringLiteral("QSpinBox"), MakeFormWidget<GuiSpinBoxQWidget>);
    RegisterFormWidgetClass(QStringLiteral("QDoubleSpinBox"), MakeFormWidget<GuiDoubleSpinBoxQWidget>);
    RegisterFormWidgetClass(QStringLiteral("KelHotKeyLineEditQWidget"), MakeFormWidget<KelHotKeyLineEditQWidget>);
    SetFormMasker(MaskDialogForm);
    SetPopupMenuStylerFactory(CreateControlsPopupMenuStyler);
}
