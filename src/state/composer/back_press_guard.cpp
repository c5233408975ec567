/*
 * Decides what a back press does from a press count, cleared by a one-shot timer, and a flag that
 * holds while the exit question shows.
 */
#include "state/composer/back_press_guard.h"

BackPressGuard::BackPressGuard(int resetMs, QObject *parent)
    : QObject(parent)
{
    m_reset.setSingleShot(true);
    m_reset.setInterval(resetMs);
    connect(&m_reset, &QTimer::timeout, this, [this] { m_count = 0; });
}

BackPressGuard::Action BackPressGuard::press(bool conversationOpen)
{
    if (!conversationOpen) {
        // The timer restarts after each notice, so the interval runs from the latest press.
        m_reset.stop();
        if (++m_count >= 2) {
            m_count = 0;
            return Action::leave;
        }
        const int left = 2 - m_count;
        m_notice = left == 1 ? QStringLiteral("Pulsa atrás 1 vez más para salir")
                             : QStringLiteral("Pulsa atrás %1 veces más para salir").arg(left);
        m_reset.start();
        return Action::notice;
    }
    if (m_asking)
        return Action::nothing;
    // Stays set until questionClosed(), so the caller must report either answer.
    m_asking = true;
    return Action::ask;
}
