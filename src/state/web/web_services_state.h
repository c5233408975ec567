#pragma once

#include "services/web/assistant_proxy.h"
#include "state/web/channel_summary.h"
#include "state/web/update_notifier.h"

#include <QObject>

class AppState;

// How long the web services wait; tests shorten them before first use.
struct WebServicesTimings
{
    AssistantProxyTimings proxy;
    ChannelSummaryTimings summary;
    UpdateCheckerTimings update;
    int firstUpdateCheckMs = 5000;
};

// The app's clients of the network's web services, created on first use and living as long as
// the app state.
class WebServicesState : public QObject
{
    Q_OBJECT
public:
    static WebServicesState &of(AppState &app);

    // Applies to what is created after it.
    void setTimings(const WebServicesTimings &timings) { m_timings = timings; }

    // The assistant proxy of the network's web API (for summaries and other assistants).
    AssistantProxy &assistantProxy();
    ChannelSummary &channelSummary();
    // The offer of a newer release; made when the app starts, it checks 5 s later.
    UpdateNotifier &updates();

private:
    explicit WebServicesState(AppState &app);

    AppState &m_app;
    WebServicesTimings m_timings;
    AssistantProxy *m_proxy = nullptr;
    ChannelSummary *m_summary = nullptr;
    UpdateNotifier *m_updates = nullptr;
};
