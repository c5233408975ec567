/*
 * Measures and paints message rows through layouts cached on the row items, which is why const
 * methods write to them. layoutFor() is where a layout gets built, when isLaidOut() finds none for
 * the current width and generation. While estimating is on, sizeHint() answers for such rows
 * without building and notes the height it gave; paint() compares that note with the real height
 * and emits estimateMissed() when they differ.
 */
#include "ui/message/message_delegate.h"

#include "ui/message/message_model.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QPainter>

MessageDelegate::MessageDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{}

int MessageDelegate::rowWidth() const
{
    if (m_scrollBarWidth < 0)
        m_scrollBarWidth = m_view->verticalScrollBar()->sizeHint().width();
    // At least 1, so a view narrower than its scroll bar still gives a positive width.
    return std::max(1, m_view->contentsRect().width() - m_scrollBarWidth);
}

void MessageDelegate::updateScrollBarWidth()
{
    m_scrollBarWidth = m_view->verticalScrollBar()->sizeHint().width();
}

bool MessageDelegate::isLaidOut(const QModelIndex &index) const
{
    const MessageRowItem *item = MessageModel::itemAt(index);
    return item && item->layout && item->layoutWidth == rowWidth() &&
           item->layoutGeneration == static_cast<const MessageModel *>(index.model())->generation();
}

const MessageRowLayout *MessageDelegate::layoutFor(const QModelIndex &index) const
{
    const MessageRowItem *item = MessageModel::itemAt(index);
    if (!item)
        return nullptr;
    if (!isLaidOut(index)) {
        const int width = rowWidth();
        item->layout = MessageRowLayout::build(*item, m_style, width);
        item->layoutWidth = width;
        item->layoutGeneration = static_cast<const MessageModel *>(index.model())->generation();
        // Heights of 0 are not remembered: one row without height would make the next estimates 0
        // as well.
        if (item->layout && item->layout->height() > 0)
            m_lastHeight = item->layout->height();
    }
    return item->layout.get();
}

QSize MessageDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const MessageRowItem *item = MessageModel::itemAt(index);
    if (!item)
        return {};
    if (m_estimating && !isLaidOut(index)) {
        item->estimatedHeight =
            item->group.hidden ? 0 : (item->layout ? item->layout->height() : m_lastHeight);
        return QSize(rowWidth(), item->estimatedHeight);
    }
    // Only a layout pass places rows: the view also asks while it paints, and the estimate a
    // row was placed with must last until then, or a wrong one is never noticed.
    if (m_estimating)
        item->estimatedHeight = -1;
    const MessageRowLayout *layout = layoutFor(index);
    return QSize(rowWidth(), layout ? layout->height() : 0);
}

void MessageDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const MessageRowLayout *layout = layoutFor(index);
    const MessageRowItem *item = MessageModel::itemAt(index);
    // An estimatedHeight of -1 means the row was placed with its real height. The layout is
    // fetched first because the comparison needs it: a row placed at 40 that turns out 65 tall
    // asks for a new pass.
    if (item && item->estimatedHeight >= 0 &&
        item->estimatedHeight != (layout ? layout->height() : 0))
        Q_EMIT const_cast<MessageDelegate *>(this)->estimateMissed();
    if (layout)
        layout->paint(painter, option.rect.topLeft());
    // The rows are not selectable: the frame shows a keyboard user where they are.
    UiTheme::frameFocusedRow(*painter, option);
}
