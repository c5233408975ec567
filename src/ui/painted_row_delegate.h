#pragma once

#include <QColor>
#include <QMetaType>
#include <QStringList>
#include <QStyledItemDelegate>

class QListWidgetItem;

// What one painted list row shows: a coloured glyph, a bold title, small lines under it, and a
// text (or a pill) at the right end.
struct PaintedRow
{
    QString lead;
    QColor leadColour;
    QString title;
    QStringList lines;   // one line each, cut with an ellipsis
    QString wrapped;     // after `lines`: at most two wrapped lines
    QString trail;
    QColor trailColour;  // the accent when invalid
    bool trailPill = false;
};
Q_DECLARE_METATYPE(PaintedRow)

// Rows painted from a PaintedRow, not built from widgets: a big answer (thousands of users or
// channels) shows at once, and nothing the row does not show (its screen-reader text) is drawn.
class PaintedRowDelegate : public QStyledItemDelegate
{
public:
    PaintedRowDelegate(const QColor &accent, QObject *parent);

    // The row to paint, and `spoken` as the item's text: what a screen reader reads.
    static void setRow(QListWidgetItem *item, const PaintedRow &row, const QString &spoken);
    static PaintedRow row(const QModelIndex &index);
    static PaintedRow row(const QListWidgetItem *item);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    QColor m_accent;
};
