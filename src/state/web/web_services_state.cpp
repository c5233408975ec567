/*
 * Builds the clients of the web services on demand and hands out the same ones afterwards. of()
 * finds or makes the single holder among the app's direct children, and the holder is the parent
 * of each client, so Qt deletes them all with the app.
 */
#include "state/web/web_services_state.h"

#include "models/app_defaults.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"

WebServicesState &WebServicesState::of(AppState &app)
{
    // The empty name matches any object name, so the type alone decides.
    if (auto *s = app.findChild<WebServicesState *>(QString(), Qt::FindDirectChildrenOnly))
        return *s;
    return *new WebServicesState(app);
}

WebServicesState::WebServicesState(AppState &app)
    : QObject(&app)
    , m_app(app)
{}

AssistantProxy &WebServicesState::assistantProxy()
{
    if (!m_proxy)
        m_proxy = new AssistantProxy(m_app.network(), m_app.irc().network().webApiBase,
                                     m_timings.proxy, this);
    return *m_proxy;
}

ChannelSummary &WebServicesState::channelSummary()
{
    // Going through assistantProxy() creates the proxy first if nobody has asked for it yet.
    if (!m_summary)
        m_summary = new ChannelSummary(assistantProxy(), m_timings.summary, systemClock(), this);
    return *m_summary;
}

UpdateNotifier &WebServicesState::updates()
{
    if (!m_updates) {
        const NetworkConfig &net = m_app.irc().network();
        // The opener is left empty, so downloadUpdate() reports an error until setOpener() is
        // called.
        m_updates = new UpdateNotifier(UpdateChecker(m_app.network(), net.updateApiBase,
                                                     net.updateRepoOwner, kAppVersion.toString(),
                                                     m_timings.update),
                                       {}, m_timings.firstUpdateCheckMs, this);
    }
    return *m_updates;
}
