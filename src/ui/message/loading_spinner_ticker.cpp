#include "ui/message/loading_spinner_ticker.h"

#include "state/app/app_state.h"
#include "state/messages/link_preview_store.h"
#include "state/settings/reduce_motion_notifier.h"
#include "ui/message/message_media_body.h"

#include <QWidget>

LoadingSpinnerTicker::LoadingSpinnerTicker(AppState &state, QWidget *viewport, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_viewport(viewport)
{
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        setLoadingSpinnerTurn(loadingSpinnerTurn() + 18);
        m_viewport->update();
        if (!m_state.linkPreviews().isLoading())
            m_timer.stop();
    });
    connect(&m_state.linkPreviews(), &LinkPreviewStore::changed, this, [this] { sync(); });
    connect(&m_state.linkPreviews(), &LinkPreviewStore::loadingStarted, this, [this] { sync(); });
    connect(&m_state.reduceMotion(), &StateNotifier::changed, this, [this] { sync(); });
    sync();
}

void LoadingSpinnerTicker::sync()
{
    if (m_state.reduceMotion().value() || !m_state.linkPreviews().isLoading())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}
