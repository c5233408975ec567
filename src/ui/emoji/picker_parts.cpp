/*
 * Two helpers that keep no state between calls: one paints text into an icon, the other builds a
 * button owned by the parent it is given.
 */
#include "ui/emoji/picker_parts.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace PickerParts {

QIcon glyphIcon(const QString &glyph, int px)
{
    // Twice the pixels at ratio 2 stay sharp on dense screens: px 20 gives a 40 × 40 pixmap, still
    // painted in 20 × 20 coordinates.
    QPixmap pm(px * 2, px * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f;
    f.setPixelSize(px - 2);
    p.setFont(f);
    p.drawText(QRect(0, 0, px, px), Qt::AlignCenter, glyph);
    p.end();
    return QIcon(pm);
}

QToolButton *headerButton(const QString &text, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    b->setMinimumSize(32, 32);
    return b;
}

} // namespace PickerParts
