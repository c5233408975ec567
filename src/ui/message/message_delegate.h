#pragma once

#include "ui/message/message_row_layout.h"

#include <QStyledItemDelegate>
#include <memory>

class QAbstractItemView;
struct MessageRowItem;

// Paints the rows of a MessageModel from their cached layouts; a row is laid out again only
// when it changed, the width changed or the style changed (the model's generation).
class MessageDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit MessageDelegate(QAbstractItemView *view);

    void setStyle(const MessageRowStyle &style) { m_style = style; }
    const MessageRowStyle &rowStyle() const { return m_style; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The layout of the row at the current width, built when missing.
    const MessageRowLayout *layoutFor(const QModelIndex &index) const;
    int rowWidth() const;

private:
    QAbstractItemView *m_view;
    MessageRowStyle m_style;
};
