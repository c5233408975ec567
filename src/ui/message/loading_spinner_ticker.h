#pragma once

#include <QObject>
#include <QTimer>

class AppState;
class QWidget;

// Turns the loading marks of message bodies while a preview or picture loads, repainting the
// rows' viewport; still while motion is reduced.
class LoadingSpinnerTicker : public QObject
{
    Q_OBJECT
public:
    LoadingSpinnerTicker(AppState &state, QWidget *viewport, QObject *parent);
    bool isTurning() const { return m_timer.isActive(); }

private:
    void sync();

    AppState &m_state;
    QWidget *m_viewport;
    QTimer m_timer;
};
