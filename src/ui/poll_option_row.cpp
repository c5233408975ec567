/*
 * Paints one poll option as a clickable bar and passes taps to a callback. setOption() stores the
 * values that paintEvent() later draws, and setOnTap() decides whether the row takes keyboard
 * focus and shows a hand cursor. Mouse clicks arrive through clicked, while Return and Enter are
 * handled in keyPressEvent().
 */
#include "ui/poll_option_row.h"

#include <QKeyEvent>
#include <QPainter>
#include <cmath>

PollOptionRow::PollOptionRow(QWidget *parent)
    : QAbstractButton(parent)
{
    setMinimumHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_tap)
            m_tap();
    });
}

QString PollOptionRow::shareText(double fraction, int votes)
{
    // Rounds to the nearest whole percent: 0.666 gives "67%", and 1.3 is clamped to 100.
    const int percent = int(std::lround(100 * std::clamp(fraction, 0.0, 1.0)));
    return QStringLiteral("%1% (%2)").arg(percent).arg(votes);
}

void PollOptionRow::setOption(const QString &label, int votes, double fraction, bool isMine,
                              bool isWinner)
{
    m_label = label;
    m_votes = votes;
    m_fraction = std::clamp(fraction, 0.0, 1.0);
    m_mine = isMine;
    m_winner = isWinner;
    setAccessibleName(label + QStringLiteral(", ") + shareText(m_fraction, votes));
    update();
}

void PollOptionRow::setOnTap(std::function<void()> tap)
{
    m_tap = std::move(tap);
    // An empty function makes the row passive again: no focus, a plain cursor, and clicks that do
    // nothing.
    setFocusPolicy(m_tap ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(m_tap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PollOptionRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor amber(0xFF, 0xC1, 0x07);
    QColor fill = m_winner ? amber : QColor(255, 255, 255, 64);
    p.setPen(QPen(m_mine || m_winner ? QColor(255, 255, 255, 200) : QColor(255, 255, 255, 60),
                  m_mine || m_winner ? 2 : 1));
    p.setBrush(QColor(255, 255, 255, 20));
    p.drawRoundedRect(box, 8, 8);
    if (m_fraction > 0) {
        p.setPen(Qt::NoPen);
        fill.setAlphaF(m_winner ? 0.6 : 0.25);
        p.setBrush(fill);
        // The box is 239 wide in a 240-pixel row, so a fraction of 0.4 fills 95.6.
        p.drawRoundedRect(QRectF(box.left(), box.top(), box.width() * m_fraction, box.height()), 8,
                          8);
    }
    QRectF text = box.adjusted(10, 0, -10, 0);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    if (m_winner || m_mine) {
        // The trophy takes precedence when the option is both the winner and the own one.
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   m_winner ? QStringLiteral("🏆") : QStringLiteral("✓"));
        text.adjust(20, 0, 0, 0);
    }
    QFont small = font();
    small.setPixelSize(11);
    small.setStyleHint(QFont::Monospace);
    const QString share = shareText(m_fraction, m_votes);
    const int shareWidth = QFontMetrics(small).horizontalAdvance(share) + 8;
    // The share's width is taken off first, so a long label is elided instead of running under it.
    p.drawText(text.adjusted(0, 0, -shareWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(m_label, Qt::ElideRight, int(text.width()) - shareWidth));
    p.setFont(small);
    p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, share);
}

void PollOptionRow::keyPressEvent(QKeyEvent *event)
{
    if (m_tap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Returning after this keeps the base class from handling the key too, so one key event
        // makes one call.
        m_tap();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
