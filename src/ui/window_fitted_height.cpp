/*
 * Fits a panel's fixed height to its window: a filter on the panel finds the window, a filter on
 * the window follows its resizes, and both lead to fit().
 */
#include "ui/window_fitted_height.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

WindowFittedHeight::WindowFittedHeight(QWidget *panel, int full, int least, int reserved)
    : QObject(panel)
    , m_panel(panel)
    , m_full(full)
    , m_least(least)
    , m_reserved(reserved)
{
    panel->setFixedHeight(full);
    panel->installEventFilter(this);
}

int WindowFittedHeight::heightFor(int windowHeight, int full, int least, int reserved)
{
    // Needs least <= full. With 300, 150 and 330, a window of 600 gives 270, one of 400 gives 150
    // and one of 800 gives 300.
    return std::clamp(windowHeight - reserved, least, full);
}

bool WindowFittedHeight::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && (event->type() == QEvent::Show ||
                               event->type() == QEvent::ParentChange)) {
        // The window it ends up in, once it is in one.
        QWidget *w = m_panel->window();
        // A panel without a parent is its own window; it is not taken, so fit() keeps the full
        // height.
        if (w != m_window && w != m_panel) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = w;
            w->installEventFilter(this);
        }
        fit();
    } else if (watched == m_window && event->type() == QEvent::Resize) {
        fit();
    }
    return QObject::eventFilter(watched, event);
}

void WindowFittedHeight::fit()
{
    const int h = m_window ? heightFor(m_window->height(), m_full, m_least, m_reserved) : m_full;
    if (m_panel->height() != h || m_panel->minimumHeight() != h)
        m_panel->setFixedHeight(h);
}
