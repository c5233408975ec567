/*
 * Stores a row's content on its list item and paints it straight from there. setRow() puts the
 * PaintedRow under its own item role; sizeHint() and paint() read it back through row(), so an
 * item without one counts as an empty row. Painting narrows one box from both ends, the glyph
 * first and the trailing text next, and the title and small lines share what is left. sizeHint()
 * and paint() must agree on fonts and spacing, or rows clip.
 */
#include "painted_row_delegate.h"

#include "ui/theme.h"

#include <QListWidgetItem>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int kRowRole = Qt::UserRole + 40;
constexpr int kPadX = 8;
constexpr int kPadY = 5;
constexpr int kPillHeight = 24;

QFont titleFont(const QFont &base)
{
    QFont f = base;
    f.setBold(true);
    return f;
}
QFont lineFont(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(11);
    return f;
}
QFont trailFont(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(12);
    f.setBold(true);
    return f;
}
QFont leadFont(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(18);
    return f;
}

// At most two wrapped lines, the second cut with an ellipsis.
void drawTwoLines(QPainter *p, const QFont &font, const QString &text, const QRect &box)
{
    QTextLayout layout(text, font);
    QTextOption wrap;
    // A word wider than the box is broken inside, so long unbroken text still wraps.
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    const QFontMetrics fm(font);
    qreal y = 0;
    for (int n = 0; n < 2; ++n) {
        QTextLine line = layout.createLine();
        // createLine() returns an invalid line once the text is used up, so short text ends the
        // loop early.
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        if (n == 1 && line.textStart() + line.textLength() < text.size()) {
            layout.endLayout();
            const QString rest = text.mid(line.textStart());
            p->drawText(QPointF(box.left(), box.top() + y + fm.ascent()),
                        fm.elidedText(rest, Qt::ElideRight, box.width()));
            return;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    layout.draw(p, box.topLeft());
}

} // namespace

PaintedRowDelegate::PaintedRowDelegate(const QColor &accent, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_accent(accent)
{
}

void PaintedRowDelegate::setRow(QListWidgetItem *item, const PaintedRow &row,
                                const QString &spoken)
{
    item->setData(kRowRole, QVariant::fromValue(row));
    item->setText(spoken);
}

PaintedRow PaintedRowDelegate::row(const QModelIndex &index)
{
    return index.data(kRowRole).value<PaintedRow>();
}

PaintedRow PaintedRowDelegate::row(const QListWidgetItem *item)
{
    return item->data(kRowRole).value<PaintedRow>();
}

QSize PaintedRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const PaintedRow r = row(index);
    const int lineSpacing = QFontMetrics(lineFont(option.font)).lineSpacing();
    // A 17-pixel title and two lines spaced 13 need 17 + 26 + 10 = 53. A null `wrapped` reserves
    // nothing, while an empty but non-null one still takes two lines; paint() makes the same
    // isNull() test.
    int h = QFontMetrics(titleFont(option.font)).height() + int(r.lines.size()) * lineSpacing +
            (r.wrapped.isNull() ? 0 : 2 * lineSpacing) + 2 * kPadY;
    // A pill row is at least 24 + 10 + 14 = 48 pixels high, even with a lone title.
    if (r.trailPill)
        h = std::max(h, kPillHeight + 2 * kPadY + 14);
    if (!r.lead.isEmpty())
        h = std::max(h, QFontMetrics(leadFont(option.font)).height() + 2 * kPadY);
    // The view stretches every row to its width.
    return {1, h};
}

void PaintedRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const PaintedRow r = row(index);
    // The view hands the same painter to row after row, so the pen, brush and font set below must
    // be undone at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = option.palette;
    // The keyboard's row shows even where rows cannot be selected.
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus))
        p->fillRect(option.rect, UiTheme::withAlpha(m_accent, 0.08));
    QRect box = option.rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);

    if (!r.lead.isEmpty()) {
        const QFont lf = leadFont(option.font);
        const QFontMetrics lm(lf);
        p->setFont(lf);
        p->setPen(r.leadColour.isValid() ? r.leadColour : pal.color(QPalette::Text));
        const int w = lm.horizontalAdvance(r.lead);
        p->drawText(QRect(box.left(), box.top(), w, lm.height()), Qt::AlignLeft | Qt::AlignTop,
                    r.lead);
        box.setLeft(box.left() + w + kPadX);
    }

    // The right limit for the title and lines; a trailing text or pill pulls it left.
    int textRight = box.right();
    if (!r.trail.isEmpty()) {
        const QColor colour = r.trailColour.isValid() ? r.trailColour : m_accent;
        const QFont tf = trailFont(option.font);
        const QFontMetrics tm(tf);
        p->setFont(tf);
        if (r.trailPill) {
            const int w = tm.horizontalAdvance(r.trail) + 20;
            const QRect pill(box.right() - w, box.center().y() - kPillHeight / 2, w, kPillHeight);
            p->setPen(Qt::NoPen);
            p->setBrush(UiTheme::withAlpha(colour, 0.2));
            p->drawRoundedRect(pill, kPillHeight / 2, kPillHeight / 2);
            p->setPen(colour);
            p->drawText(pill, Qt::AlignCenter, r.trail);
            textRight = pill.left() - kPadX;
        } else {
            // A pixel of slack: the rounded advance can fall short of the drawn one.
            const int w = std::min(tm.horizontalAdvance(r.trail) + 2, box.width() / 3);
            // Plain trailing text gets at most a third of the box: with 300 pixels left, a
            // 140-pixel text is cut to 100.
            p->setPen(colour);
            p->drawText(QRect(box.right() - w, box.top(), w, box.height()),
                        Qt::AlignRight | Qt::AlignVCenter,
                        tm.elidedText(r.trail, Qt::ElideRight, w));
            textRight = box.right() - w - kPadX;
        }
    }
    // The floor of 10 keeps a positive width when the glyph and trailing text use up a narrow row.
    const int textW = std::max(10, textRight - box.left());

    const QFont nf = titleFont(option.font);
    const QFontMetrics nm(nf);
    p->setFont(nf);
    p->setPen(pal.color(QPalette::Text));
    const QRect titleRect(box.left(), box.top(), textW, nm.height());
    p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                nm.elidedText(r.title, Qt::ElideRight, textW));

    const QFont sf = lineFont(option.font);
    const QFontMetrics sm(sf);
    p->setFont(sf);
    p->setPen(pal.color(QPalette::PlaceholderText));
    // QRect::bottom() is top + height - 1, the last pixel row inside, so one more is the first row
    // under the title.
    int y = titleRect.bottom() + 1;
    for (const QString &line : r.lines) {
        p->drawText(QRect(box.left(), y, textW, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    sm.elidedText(line, Qt::ElideRight, textW));
        // The same step that sizeHint() counted for each line.
        y += sm.lineSpacing();
    }
    if (!r.wrapped.isNull())
        drawTwoLines(p, sf, r.wrapped, QRect(box.left(), y + 1, textW, box.bottom() - y));
    p->restore();
}
