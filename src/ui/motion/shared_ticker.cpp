/*
 * Drives moving controls from shared timers that run while at least one callback is registered. A
 * TickerSlot registers its owner's callback on a SharedTicker and takes it off again.
 * PaintedMotion holds such a slot for things drawn inside other widgets: a paint records its
 * place, the next beat requests an update there, and the resulting paint records it again.
 */
#include "ui/motion/shared_ticker.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVarLengthArray>
#include <QWidget>

namespace {

// The QPointer clears itself when the application object deletes the ticker, so a later call makes
// a new one instead of using a dangling pointer.
SharedTicker &appTicker(QPointer<SharedTicker> &slot, int periodMs)
{
    // Made on first use and kept; it goes with the application.
    if (!slot)
        slot = new SharedTicker(periodMs, QCoreApplication::instance());
    return *slot;
}

} // namespace

SharedTicker &SharedTicker::frames()
{
    static QPointer<SharedTicker> ticker;
    return appTicker(ticker, 100);
}

SharedTicker &SharedTicker::indicators()
{
    static QPointer<SharedTicker> ticker;
    return appTicker(ticker, 66);
}

SharedTicker::SharedTicker(int periodMs, QObject *parent)
    : QObject(parent)
    , m_periodMs(periodMs)
{
    m_timer.setInterval(periodMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SharedTicker::tickNow);
}

void SharedTicker::add(QObject *owner, std::function<void()> tick)
{
    if (!owner || !tick)
        return;
    auto it = m_callbacks.find(owner);
    if (it != m_callbacks.end()) {
        // The destroyed connection made by the first add stays in place, so replacing a callback
        // must not connect again.
        it->tick = std::move(tick);
        return;
    }
    Entry e;
    e.tick = std::move(tick);
    e.gone = connect(owner, &QObject::destroyed, this, [this, owner] { remove(owner); });
    m_callbacks.insert(owner, std::move(e));
    if (!m_timer.isActive())
        m_timer.start();
}

void SharedTicker::remove(QObject *owner)
{
    const auto it = m_callbacks.find(owner);
    if (it == m_callbacks.end())
        return;
    disconnect(it->gone);
    m_callbacks.erase(it);
    if (m_callbacks.isEmpty())
        m_timer.stop();
}

void SharedTicker::tickNow()
{
    // A callback may add or remove others: the ones removed meanwhile are not called. The
    // copy stays on the stack: a beat allocates nothing.
    QVarLengthArray<const QObject *, 16> owners;
    // Keys are copied because add() and remove() would invalidate an iterator over the hash. An
    // owner added during this beat waits for the next one.
    for (auto it = m_callbacks.cbegin(); it != m_callbacks.cend(); ++it)
        owners.append(it.key());
    for (const QObject *owner : owners) {
        const auto it = m_callbacks.constFind(owner);
        if (it == m_callbacks.constEnd())
            continue;
        const std::function<void()> tick = it->tick; // the callback may remove itself
        tick();
    }
}

// ---- TickerSlot ----

TickerSlot::TickerSlot(SharedTicker &ticker, QObject *owner, std::function<void()> tick)
    : m_ticker(&ticker)
    , m_period(ticker.periodMs())
    , m_owner(owner)
    , m_tick(std::move(tick))
{}

TickerSlot::~TickerSlot()
{
    setActive(false);
}

bool TickerSlot::setActive(bool on)
{
    if (on == m_active)
        return false;
    // The flag flips even when the ticker is already gone, so isActive() still follows the last
    // request.
    m_active = on;
    if (!m_ticker)
        return true;
    if (on)
        m_ticker->add(m_owner, m_tick);
    else
        m_ticker->remove(m_owner);
    return true;
}

// ---- PaintedMotion ----

PaintedMotion &PaintedMotion::indicators()
{
    static QPointer<PaintedMotion> motion;
    if (!motion)
        motion = new PaintedMotion(SharedTicker::indicators(), QCoreApplication::instance());
    return *motion;
}

PaintedMotion::PaintedMotion(SharedTicker &ticker, QObject *parent)
    : QObject(parent)
    , m_slot(ticker, this, [this] { beat(); })
{}

void PaintedMotion::painted(QPainter &painter, const QRectF &rect)
{
    auto *widget = painter.device() && painter.device()->devType() == QInternal::Widget
                       ? static_cast<QWidget *>(painter.device())
                       : nullptr;
    if (!widget)
        return;
    // Into widget coordinates, rounded outwards, plus a pixel for soft edges: untransformed, a
    // span from 10.4 to 30.6 becomes 10 to 31, then 9 to 32.
    const QRect r = painter.transform().mapRect(rect).toAlignedRect().adjusted(-1, -1, 1, 1);
    auto it = m_places.find(widget);
    if (it == m_places.end())
        m_places.insert(widget, {QPointer<QWidget>(widget), r});
    else
        it->second = it->second.united(r);
    m_slot.setActive(true);
}

void PaintedMotion::beat()
{
    // Advances by the nominal period, not by measured time, so a late beat slows the motion
    // instead of making it jump.
    m_clockMs += m_slot.periodMs();
    if (m_places.isEmpty()) {
        m_slot.setActive(false);
        return;
    }
    // Emptied before the updates, so that paints they lead to register for the next beat. If none
    // do, that beat finds no places and stops the slot.
    const auto places = std::exchange(m_places, {});
    for (const auto &[widget, rect] : places) {
        if (widget && widget->isVisible())
            widget->update(rect);
    }
}
