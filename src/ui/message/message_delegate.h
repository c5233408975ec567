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
    // Whether the row has a layout at the current width and style.
    bool isLaidOut(const QModelIndex &index) const;
    // The width rows are laid out at: the viewport's with the scroll bar shown, whether it is
    // shown or not, so its coming and going never lays the rows out again.
    int rowWidth() const;
    // Reads the scroll bar's width again (the view does so each time it places the rows).
    void updateScrollBarWidth();

    // While on, a row without a layout at the current width reports a height without building
    // one: its height at the previous width, else the height of the row last built. The view
    // turns it on while it places all rows and lays out the ones on screen itself.
    void setEstimating(bool on) { m_estimating = on; }

Q_SIGNALS:
    // A row drawn for the first time at this width is not as tall as it was taken to be: the
    // view places the rows again.
    void estimateMissed();

private:
    QAbstractItemView *m_view;
    MessageRowStyle m_style;
    bool m_estimating = false;
    mutable int m_lastHeight = 0;
    mutable int m_scrollBarWidth = -1; // asking the style for it costs more than a row

};
