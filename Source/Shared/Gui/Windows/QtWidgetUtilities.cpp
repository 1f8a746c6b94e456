/*
 * Answers questions about widgets by checking for null first and then asking Qt, so callers need
 * no checks of their own. Functions that start from a GuiWindow fetch its widget through
 * GetQWidget. Saving and restoring a geometry form a pair: the bytes of Qt go out as Base64, and
 * on the way back they must pass a strict decoding and a length check before Qt sees them.
 */
#include "Gui/Windows/QtWidgetUtilities.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/GuiWindow.h"

#include <QBitmap>
#include <QByteArray>
#include <QDataStream>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>

namespace {

constexpr int kToolWindowStyle = 0x20;
constexpr int kTitleBarStyle = 0x08;
constexpr int kFramedStyle = 0x40;
constexpr int kFixedSizeDialogStyle = 0x1000;

// The title-bar metric counts a border that the frame width already holds.
constexpr int kTitleBarBorder = 4;
constexpr qreal kMaskCornerRadius = 8;

// QWidget::saveGeometry: a magic number and a version, then the rectangles. Qt 5's
// restoreGeometry reads past a short buffer as zeros and still answers true, so the
// length each version needs is checked first.
constexpr quint32 kGeometryMagic = 0x1D9D0CB;
constexpr int kGeometryHeaderSize = 8;
// The whole length in bytes, header included, that a geometry of this major version needs; -1 for
// an unknown version.
int GetCompleteGeometrySize(quint16 majorVersion)
{
    switch (majorVersion)
    {
        case 1: return 46;
        case 2: return 50;
        case 3: return 66;
        default: return -1;
    }
}

bool IsCompleteGeometry(const QByteArray& bytes)
{
    if (bytes.size() < kGeometryHeaderSize)
        return false;
    QDataStream stream(bytes);
    quint32 magic = 0;
    quint16 majorVersion = 0;
    // The stream's default byte order is the one saveGeometry writes with, so it must not be
    // changed here.
    stream >> magic >> majorVersion;
    const int needed = GetCompleteGeometrySize(majorVersion);
    // Without the test for a positive length, the -1 of an unknown version would let every buffer
    // pass. A version 2 geometry of 49 bytes is refused, one of 50 or more is accepted.
    return magic == kGeometryMagic && needed > 0 && bytes.size() >= needed;
}

} // namespace

QWidget* GetQWidget(const GuiWindow* window)
{
    return window == nullptr ? nullptr : window->GetWidget().Get();
}

void CollectChildWidgets(const QWidget* widget, QObjectList& out)
{
    if (widget == nullptr)
        return;
    for (QObject* child : widget->children())
    {
        auto* childWidget = qobject_cast<QWidget*>(child);
        // Leaving before the recursion is what keeps the contents of a nested window out of the
        // list.
        if (childWidget == nullptr || childWidget->isWindow())
            continue;
        out.append(childWidget);
        CollectChildWidgets(childWidget, out);
    }
}

bool IsInsideWindow(const QObject* ancestor, const QObject* object)
{
    if (ancestor == nullptr)
        return false;
    for (const QObject* current = object; current != nullptr; current = current->parent())
    {
        // The ancestor is compared before the window test, so that a form that is itself a window
        // is found from its controls. The other way round the walk would stop at the form and
        // answer false.
        if (current == ancestor)
            return true;
        if (current->isWidgetType() && static_cast<const QWidget*>(current)->isWindow())
            return false;
    }
    return false;
}

bool IsChildWidget(const QWidget* widget)
{
    return widget != nullptr && !widget->isWindow();
}

bool HasSignal(const QObject* object, const char* signature)
{
    if (object == nullptr || signature == nullptr)
        return false;
    // Normalising removes needless blanks, so "valueChanged( int )" finds valueChanged(int). The
    // signature is expected plain, without the SIGNAL macro, which puts a digit in front.
    // Inherited signals count too.
    return object->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signature).constData()) >= 0;
}

Qt::WindowFlags ToQtWindowFlags(int style)
{
    Qt::WindowFlags flags = Qt::Widget;
    if (style & kToolWindowStyle)
        flags |= Qt::Tool;
    // Either bit keeps the frame: 0x40 alone gives no hint at all, 0x08 gives the title hint, and
    // 0 gives a frameless window.
    if (!(style & (kTitleBarStyle | kFramedStyle)))
        flags |= Qt::FramelessWindowHint;
    if (style & kFixedSizeDialogStyle)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    if (style & kTitleBarStyle)
        flags |= Qt::WindowTitleHint;
    return flags;
}

int GetStyleFrameWidth(const QWidget* widget)
{
    if (widget == nullptr || !widget->isWindow())
        return 0;
    return widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
}

int GetStyleTitleBarHeight(const QWidget* widget)
{
    if (widget == nullptr || !widget->isWindow() || (widget->windowFlags() & Qt::FramelessWindowHint))
        return 0;
    QStyleOptionTitleBar option;
    option.initFrom(widget);
    const int metric = widget->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, widget);
    // A metric of 24 gives 20, while 0 stays 0 instead of turning into -4.
    return metric >= 1 ? metric - kTitleBarBorder : metric;
}

int GetScrollBarExtent(const QWidget* widget)
{
    if (widget == nullptr || widget->style() == nullptr)
        return 0;
    return widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
}

// The mask is made for the present size and does not follow a resize, so it has to be applied
// again when the size changes.
void ApplyRoundedMask(QWidget* widget)
{
    if (widget == nullptr || widget->size().isEmpty())
        return;
    QPixmap shape(widget->size());
    shape.fill(Qt::white);
    {
        // The block ends the painter before the pixmap is read. Antialiasing stays off, so pixels
        // are pure black or white; blended edge pixels would not match white and would stay in the
        // mask.
        QPainter painter(&shape);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(shape.rect(), kMaskCornerRadius, kMaskCornerRadius, Qt::AbsoluteSize);
    }
    // White pixels, the corners, become transparent and the black shape stays visible.
    widget->setMask(shape.createMaskFromColor(Qt::white, Qt::MaskInColor));
}

Kel::String GetWindowGeometry(const GuiWindow* window)
{
    QWidget* widget = GetQWidget(window);
    if (widget == nullptr)
        return Kel::String();
    return FromQString(QString::fromLatin1(widget->saveGeometry().toBase64()));
}

bool SetWindowGeometry(GuiWindow* window, const Kel::String& text)
{
    if (text.IsEmpty())
        return false;
    // A character outside Latin-1 becomes a question mark, which is not Base64, so the decoding
    // fails instead of skipping it.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        ToQString(text).toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    QWidget* widget = GetQWidget(window);
    if (widget == nullptr || !decoded || !IsCompleteGeometry(decoded.decoded))
        return false;
    return widget->restoreGeometry(decoded.decoded);
}
