// Qt utilities of the window layer: the widget tree of a form, window flags, style
// metrics, the rounded window mask and geometry saved as text. Null pointers are
// allowed everywhere and give the neutral answer.
#pragma once

#include "Utils/KelString.h"

#include <QObject>
#include <Qt>

class GuiWindow;
class QWidget;

// The window's widget; null without window or widget.
QWidget* GetQWidget(const GuiWindow* window);
// Appends every descendant widget of the widget, depth first, each before its own
// children, in Qt's child order. Objects that are no widgets, and nested windows with
// everything below them, are skipped; the widget itself is not appended.
void CollectChildWidgets(const QWidget* widget, QObjectList& out);
// Walking up from object through its Qt parents, ancestor is reached before a null
// parent and before any window (object itself included).
bool IsInsideWindow(const QObject* ancestor, const QObject* object);
// The widget is not a window.
bool IsChildWidget(const QWidget* widget);
// The object's class has the signal; the signature is normalised first.
bool HasSignal(const QObject* object, const char* signature);

// The framework's window style bits as Qt window flags: 0x20 a tool window, 0x08 a
// title bar, 0x1000 a fixed-size dialog; without 0x08 and 0x40 the window is frameless.
Qt::WindowFlags ToQtWindowFlags(int style);

// For a window, the style's default frame width; 0 otherwise.
int GetStyleFrameWidth(const QWidget* widget);
// For a window with a frame, the style's title-bar height less 4 (a metric below 1 as
// it is); 0 otherwise.
int GetStyleTitleBarHeight(const QWidget* widget);
// The style's scroll-bar extent.
int GetScrollBarExtent(const QWidget* widget);

// Masks the widget to its rectangle with corners rounded by 8 pixels. An empty widget
// gets no mask.
void ApplyRoundedMask(QWidget* widget);

// The widget's saved geometry as Base64 text; empty without widget.
Kel::String GetWindowGeometry(const GuiWindow* window);
// Restores a geometry saved by GetWindowGeometry. False, with nothing changed, for an
// empty text, text that is not Base64, a geometry cut short, or no widget.
bool SetWindowGeometry(GuiWindow* window, const Kel::String& text);
