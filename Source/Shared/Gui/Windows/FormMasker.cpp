/*
 * Keeps one process-wide masker function and runs it on a dialog, treating an unset masker as
 * nothing to mask.
 */
#include "Gui/Windows/FormMasker.h"

namespace {

FormMaskerFunction& Masker()
{
    static FormMaskerFunction masker = nullptr;
    return masker;
}

} // namespace

void SetFormMasker(FormMaskerFunction masker)
{
    Masker() = masker;
}

IFormMaskList* MaskFormEditControls(GuiWindow* dialog)
{
    if (Masker() == nullptr || dialog == nullptr)
        return nullptr;
    return Masker()(dialog);
}
