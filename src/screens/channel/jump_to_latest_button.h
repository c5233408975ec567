#pragma once

#include "ui/motion/shared_ticker.h"

#include <QPointer>
#include <QToolButton>

// The round button over the message list that takes the user back to the newest message, with
// the count of messages that came meanwhile ("99+" above 99). Shown only with a count. While
// shown and motion is allowed it bounces and glows on the indicators' shared beat.
class JumpToLatestButton : public QToolButton
{
    Q_OBJECT
public:
    explicit JumpToLatestButton(QWidget *parent = nullptr);
    static QString badgeText(int count);

    // Floats over `list` (12 from its right edge, 8 from its bottom) and scrolls it.
    void attach(QWidget *list);
    void setCount(int count);
    int count() const { return m_count; }
    void setColour(const QColor &c);
    bool isMoving() const { return m_slot.isActive(); }
    // Where the one-second loop is (advanced by the beat).
    qint64 clockMs() const { return m_clockMs; }

Q_SIGNALS:
    // The list was sent to its newest end.
    void jumped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateMotion();
    void place();
    void jump();
    QPointer<QWidget> m_list;
    int m_count = 0;
    QColor m_colour{0x21, 0x96, 0xF3};
    qint64 m_clockMs = 0;
    TickerSlot m_slot;
};
