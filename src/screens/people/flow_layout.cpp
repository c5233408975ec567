/*
 * Wraps items into rows with one routine, place(), which serves both to measure the height and to
 * position the items.
 */
#include "flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(int hSpacing, int vSpacing, QWidget *parent)
    : QLayout(parent)
    , m_h(hSpacing)
    , m_v(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // QLayout leaves deleting the items to its subclass. takeAt() returns null once the list is
    // empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

// Returns the height used, margins included. With no margins, width 100, spacings 8 and 6, and
// items of 60x20 and 50x24, the second item would end at 68 + 50 = 118, so it moves to y = 20 + 6
// = 26 and the result is 26 + 24 = 50.
int FlowLayout::place(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int line = 0;
    for (QLayoutItem *item : m_items) {
        const QSize hint = item->sizeHint();
        // right() is the last pixel inside the area, hence the + 1. The test on line lets an item
        // wider than the area stay on a row it starts.
        if (x + hint.width() > area.right() + 1 && line > 0) {
            x = area.x();
            y += line + m_v;
            line = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_h;
        line = std::max(line, hint.height());
    }
    return y + line - rect.y() + contentsMargins().bottom();
}
