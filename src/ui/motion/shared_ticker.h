#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <functional>

class QPainter;
class QRectF;
class QWidget;

// One periodic beat for every control that moves. A control adds its callback while it moves
// and removes it when it stops: the timer runs exactly while some callback is registered, so
// an idle screen runs none. A callback belongs to its owner (one per owner; adding again
// replaces it) and is removed when the owner is destroyed.
class SharedTicker : public QObject
{
    Q_OBJECT
public:
    // Animated pictures: every 100 ms.
    static SharedTicker &frames();
    // Moving indicators (scrolling texts, pulses, the jump button, turning rings): every 66 ms.
    static SharedTicker &indicators();

    explicit SharedTicker(int periodMs, QObject *parent = nullptr);
    int periodMs() const { return m_periodMs; }

    void add(QObject *owner, std::function<void()> tick);
    void remove(QObject *owner);
    bool contains(const QObject *owner) const { return m_callbacks.contains(owner); }
    bool isRunning() const { return m_timer.isActive(); }
    int count() const { return int(m_callbacks.size()); }
    // One beat now (tests step the beat by hand).
    void tickNow();

private:
    struct Entry
    {
        std::function<void()> tick;
        QMetaObject::Connection gone;
    };
    int m_periodMs;
    QTimer m_timer;
    QHash<const QObject *, Entry> m_callbacks;
};

// One control's place on a ticker: setActive(true) adds its tick callback, false removes it.
// A member of the control; the place ends with it.
class TickerSlot
{
public:
    TickerSlot(SharedTicker &ticker, QObject *owner, std::function<void()> tick);
    ~TickerSlot();
    TickerSlot(const TickerSlot &) = delete;
    TickerSlot &operator=(const TickerSlot &) = delete;

    // Whether it changed.
    bool setActive(bool on);
    bool isActive() const { return m_active; }
    int periodMs() const { return m_period; }

private:
    QPointer<SharedTicker> m_ticker; // may go first at the application's end
    int m_period;
    QObject *m_owner;
    std::function<void()> m_tick;
    bool m_active = false;
};

// Motion that item views paint (a turning ring, a pulsing badge): each paint says where it
// drew; every beat repaints those places and forgets them, so the beat goes on only while
// those things are still being painted and stops by itself once they are scrolled away,
// hidden or no longer move. `clockMs` advances by the ticker's period on every beat.
class PaintedMotion : public QObject
{
    Q_OBJECT
public:
    // The indicators' shared one (rings, badges).
    static PaintedMotion &indicators();

    explicit PaintedMotion(SharedTicker &ticker, QObject *parent = nullptr);
    // From inside a paint: `rect` in the painter's coordinates on its widget.
    void painted(QPainter &painter, const QRectF &rect);
    qint64 clockMs() const { return m_clockMs; }
    bool isBeating() const { return m_slot.isActive(); }

private:
    void beat();

    TickerSlot m_slot;
    qint64 m_clockMs = 0;
    QHash<QWidget *, QPair<QPointer<QWidget>, QRect>> m_places;
};
