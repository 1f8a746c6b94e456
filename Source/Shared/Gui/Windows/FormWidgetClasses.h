// The classes the form loader makes in place of Qt's own: a table from the class name
// written in a form to a function that makes the widget. The window layer fills the
// rows for QHeaderView (vertical), QTabBar and QDialog (a KelQDialog); the controls
// layer adds its rows (QComboBox, QSpinBox, QDoubleSpinBox, KelHotKeyLineEditQWidget)
// through RegisterGuiControls, since this layer cannot link it. Any other class is
// made by Qt's loader. GUI thread only.
#pragma once

#include <QString>

class QWidget;

// Makes the widget with the given Qt parent (null allowed); null leaves it to Qt.
using FormWidgetMaker = QWidget* (*)(QWidget* parent);

// Adds a row for the class name, exact and case-sensitive; a row already there for the
// name is replaced.
void RegisterFormWidgetClass(const QString& className, FormWidgetMaker maker);
// The row's maker for the class name; null when there is none.
FormWidgetMaker FindFormWidgetClass(const QString& className);
