#pragma once

#include "ui/motion/shared_ticker.h"

#include <QObject>

class AppState;
class QWidget;

// Turns the loading marks of message bodies while a preview or picture loads, repainting the
// rows' viewport on the indicators' shared beat; still while motion is reduced.
class LoadingSpinnerTicker : public QObject
{
    Q_OBJECT
public:
    LoadingSpinnerTicker(AppState &state, QWidget *viewport, QObject *parent);
    bool isTurning() const { return m_slot.isActive(); }

private:
    void sync();

    AppState &m_state;
    QWidget *m_viewport;
    TickerSlot m_slot;
};
