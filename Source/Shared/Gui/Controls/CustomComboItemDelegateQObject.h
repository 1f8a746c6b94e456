// CustomComboItemDelegateQObject: an item delegate that lets a CustomComboItemCallback
// draw a list's items: each item is first drawn as usual on white, then handed to the
// callback on a memory surface, then copied into the list.
#pragma once

#include <QStyledItemDelegate>

class CustomComboItemCallback;

class CustomComboItemDelegateQObject : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The callback must outlive the delegate.
    CustomComboItemDelegateQObject(CustomComboItemCallback* callback, QObject* parent);

    // Qt's width, the callback's height.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CustomComboItemCallback* m_Callback;
};
