/*
 * Advances the loading marks' angle on each beat of a ticker slot and repaints the viewport, while
 * sync starts or stops the slot as previews load or the motion setting changes.
 */
#include "ui/message/loading_spinner_ticker.h"

#include "state/app/app_state.h"
#include "state/messages/link_preview_store.h"
#include "ui/message/message_media_body.h"
#include "ui/motion.h"

#include <QWidget>

namespace {
constexpr double kDegreesPerSecond = 360;
} // namespace

LoadingSpinnerTicker::LoadingSpinnerTicker(AppState &state, QWidget *viewport, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_viewport(viewport)
    , m_slot(SharedTicker::indicators(), this, [this] {
        // The step follows the beat's length: a 50 ms period would add 360 * 50 / 1000 = 18
        // degrees.
        setLoadingSpinnerTurn(loadingSpinnerTurn() +
                              kDegreesPerSecond * m_slot.periodMs() / 1000.0);
        m_viewport->update();
        // The beat checks for itself too, so it ends even when no signal reports the last load.
        if (!m_state.linkPreviews().isLoading())
            m_slot.setActive(false);
    })
{
    connect(&m_state.linkPreviews(), &LinkPreviewStore::changed, this, [this] { sync(); });
    connect(&m_state.linkPreviews(), &LinkPreviewStore::loadingStarted, this, [this] { sync(); });
    connect(&UiMotion::changes(), &UiMotionSignal::changed, this, [this] { sync(); });
    sync();
}

void LoadingSpinnerTicker::sync()
{
    m_slot.setActive(!UiMotion::animationsOff() && m_state.linkPreviews().isLoading());
}
