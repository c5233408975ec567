#include "ui/message/message_delegate.h"

#include "ui/message/message_model.h"

#include <QAbstractItemView>
#include <QPainter>

MessageDelegate::MessageDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{}

int MessageDelegate::rowWidth() const
{
    return std::max(1, m_view->viewport()->width());
}

const MessageRowLayout *MessageDelegate::layoutFor(const QModelIndex &index) const
{
    const MessageRowItem *item = MessageModel::itemAt(index);
    if (!item)
        return nullptr;
    const auto *model = static_cast<const MessageModel *>(index.model());
    const int width = rowWidth();
    if (!item->layout || item->layoutWidth != width ||
        item->layoutGeneration != model->generation()) {
        item->layout = MessageRowLayout::build(*item, m_style, width);
        item->layoutWidth = width;
        item->layoutGeneration = model->generation();
    }
    return item->layout.get();
}

QSize MessageDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const MessageRowLayout *layout = layoutFor(index);
    return QSize(rowWidth(), layout ? layout->height() : 0);
}

void MessageDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const MessageRowLayout *layout = layoutFor(index);
    if (layout)
        layout->paint(painter, option.rect.topLeft());
}
