/*
 * Builds a popup row with a close button and a button per emoji, and opens it at a given global
 * point. The constructor wires the buttons; openAt() sizes, places and shows the panel. Closing
 * also schedules deletion, so a panel serves one opening.
 */
#include "ui/message/reaction_panel.h"

#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QToolButton>

const QStringList &ReactionPanel::emojis()
{
    static const QStringList e{QStringLiteral("👍"), QStringLiteral("❤️"), QStringLiteral("😂"),
                               QStringLiteral("😮"), QStringLiteral("😢"), QStringLiteral("🔥"),
                               QStringLiteral("👏"), QStringLiteral("🎉")};
    return e;
}

ReactionPanel::ReactionPanel(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setAccessibleName(QStringLiteral("Reacciones rápidas"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(8);
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    m_close->setAccessibleName(QStringLiteral("Cerrar reacciones"));
    m_close->setToolTip(QStringLiteral("Cerrar reacciones"));
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);
    row->addWidget(m_close);
    QFont emojiFont = font();
    emojiFont.setPixelSize(20);
    for (const QString &e : emojis()) {
        auto *b = new QToolButton(this);
        b->setText(e);
        b->setFont(emojiFont);
        b->setAutoRaise(true);
        b->setAccessibleName(QStringLiteral("Reaccionar con ") + e);
        b->setToolTip(QStringLiteral("Reaccionar con ") + e);
        // WA_DeleteOnClose defers the deletion to the event loop, so `this` and the captured copy
        // of e are still valid for the emit after close().
        connect(b, &QToolButton::clicked, this, [this, e] {
            // Closed first: whatever chosen() leads to, the panel is collapsed.
            close();
            Q_EMIT chosen(e);
        });
        row->addWidget(b);
        m_buttons.append(b);
    }
}

void ReactionPanel::openAt(const QPoint &controlTopLeft)
{
    adjustSize();
    // Takes back the layout's left and top margins, so the close button lands on the control.
    QPoint at = controlTopLeft - QPoint(6, 4);
    // Kept on the screen: near the right edge the panel opens leftwards.
    if (const QScreen *s = QGuiApplication::screenAt(controlTopLeft)) {
        const QRect area = s->availableGeometry();
        // With an area from 0 to 1919 and a width of 400, x = 1800 becomes 1519. The inner max
        // keeps the bounds in order, as std::clamp requires, when the panel is wider than the
        // area.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
    show();
}
