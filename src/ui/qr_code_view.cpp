/*
 * Encodes a text once, in the constructor, and paints the stored grid of modules. encode() copies
 * the library's result into rows of booleans, moduleRect() maps a cell to widget coordinates, and
 * paintEvent() fills the dark cells; an empty grid paints nothing.
 */
#include "ui/qr_code_view.h"

#include <QPainter>
#include <cmath>
#include <qrencode.h>

QrCodeView::Modules QrCodeView::encode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code)
        return {};
    Modules rows;
    rows.reserve(code->width);
    // The library gives one byte per module, row after row, with the lowest bit set for a dark
    // one.
    for (int y = 0; y < code->width; ++y) {
        QList<bool> row;
        row.reserve(code->width);
        for (int x = 0; x < code->width; ++x)
            row.append(code->data[y * code->width + x] & 1);
        rows.append(row);
    }
    QRcode_free(code);
    return rows;
}

QrCodeView::QrCodeView(const QString &text, int side, int margin, QColor colour,
                       QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_modules(encode(text))
    , m_margin(margin)
    , m_colour(colour)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("qr code"));
}

QRectF QrCodeView::moduleRect(int row, int column) const
{
    const int n = int(m_modules.size());
    // Without modules there is no cell size, and the division below would be by zero.
    if (n == 0)
        return {};
    const double cell = double(qMin(width(), height()) - 2 * m_margin) / n;
    return QRectF(m_margin + column * cell, m_margin + row * cell, cell, cell);
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(m_colour);
    // Edges rounded out to whole pixels so neighbouring modules leave no seams.
    for (int y = 0; y < m_modules.size(); ++y) {
        for (int x = 0; x < m_modules[y].size(); ++x) {
            if (!m_modules[y][x])
                continue;
            const QRectF r = moduleRect(y, x);
            // With side 220, margin 10 and 21 modules a cell is about 9.52 wide, so column 1 spans
            // 19.52 to 29.05 and is drawn from 19 to 30.
            p.drawRect(QRectF(QPointF(std::floor(r.left()), std::floor(r.top())),
                              QPointF(std::ceil(r.right()), std::ceil(r.bottom()))));
        }
    }
}
