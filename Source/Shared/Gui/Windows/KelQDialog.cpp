#include "Gui/Windows/KelQDialog.h"

KelQDialog::KelQDialog(QWidget* parent) : QDialog(parent, Qt::WindowFlags())
{
}
