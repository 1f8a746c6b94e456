/*
 * Takes the height and the extra drawing of list items from a callback. Painting goes through a
 * pixmap and a memory surface of the item's size, and only the last copy touches the list's own
 * painter.
 */
#include "Gui/Controls/CustomComboItemDelegateQObject.h"

#include "Gui/Controls/CustomComboItemCallback.h"
#include "Gui/Drawing/MemorySurface.h"
#include "Gui/Drawing/PixmapDrawing.h"

#include <QPainter>
#include <QPixmap>
#include <memory>

CustomComboItemDelegateQObject::CustomComboItemDelegateQObject(CustomComboItemCallback* callback, QObject* parent) :
    QStyledItemDelegate(parent),
    m_Callback(callback)
{
}

QSize CustomComboItemDelegateQObject::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_Callback->GetItemHeight());
}

void CustomComboItemDelegateQObject::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    const QSize size = option.rect.size();
    std::unique_ptr<MemorySurface> surface(MemorySurface::CreatePixmapSurface(size.width(), size.height()));
    if (!surface || surface->GetSurface() == nullptr)
        return;
    QPixmap item(size);
    item.fill(Qt::white);
    {
        // The block ends this painter before the pixmap is read below.
        QPainter itemPainter(&item);
        // Qt draws at the item's place in the list, so the origin is moved back: an item at (10,
        // 40) lands at (0, 0) in the pixmap.
        itemPainter.translate(-option.rect.topLeft());
        QStyledItemDelegate::paint(&itemPainter, option, index);
    }
    const QRect whole(QPoint(0, 0), size);
    DrawPixmapOnSurface(surface->GetSurface(), item, whole, nullptr);
    m_Callback->DrawItem(index.row(), surface->GetSurface(), GuiPoint(0, 0), (option.state & QStyle::State_On) != 0,
                         true);
    DrawMemorySurface(painter, surface.get(), option.rect, nullptr);
}
