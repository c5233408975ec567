/*
 * Turns a channel's recent talk into a summary by the assistant proxy and posts it as a local
 * system message. ChannelSummaryFlow decides when: on the user's request, or some seconds after a
 * reconnection. It takes the lines from transcript() and hands them to ChannelSummary::request(),
 * which applies the limits, builds the prompt and waits for the proxy. Both classes can be
 * destroyed during a wait, so each coroutine holds a QPointer to its object and tests it before
 * touching a member again.
 */
#include "state/web/channel_summary.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "services/web/assistant_proxy.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/chat/chat_shared_flags.h"
#include "state/chat/messages_notifier.h"
#include "state/web/web_services_state.h"

#include <QPointer>
#include <QTimer>

ChannelSummary::ChannelSummary(AssistantProxy &proxy, ChannelSummaryTimings timings, Clock clock,
                               QObject *parent)
    : QObject(parent)
    , m_proxy(proxy)
    , m_timings(timings)
    , m_clock(std::move(clock))
{}

QStringList ChannelSummary::transcript(const QList<ChatMessage> &messages, const QString &channel)
{
    QStringList lines;
    // Walking from the newest message backwards lets the loop stop at 40 matching lines without
    // reading the whole history; prepending restores arrival order.
    for (auto it = messages.crbegin(); it != messages.crend() && lines.size() < kMaxLines; ++it) {
        if (!it->isSystem && it->channel.compare(channel, Qt::CaseInsensitive) == 0)
            lines.prepend(it->nick + QStringLiteral(": ") + it->message);
    }
    return lines;
}

QString ChannelSummary::prompt(const QString &channel, const QStringList &lines)
{
    QString joined = lines.join(u'\n');
    // The cut falls at the start, so the newest talk survives: of 5000 characters the first 500
    // go, even in the middle of a line. The instructions below do not count towards the limit.
    if (joined.size() > kMaxChars)
        joined = joined.right(kMaxChars);
    return QStringLiteral("Resume en español lo que ha pasado en el canal ") + channel +
           QStringLiteral(". Escribe EXACTAMENTE así:\n"
                          "- Máximo 5 viñetas cortas (una idea por línea, sin numerar).\n"
                          "- Sin saludos, sin despedidas, sin \"el usuario dice\".\n"
                          "- Si hay temas claros, menciónalos; si hay chistes o tensiones, dilo.\n"
                          "- NO inventes nicks ni hechos que no aparezcan.\n"
                          "\n"
                          "Transcripción:\n") +
           joined;
}

QCoro::Task<std::optional<QString>> ChannelSummary::request(QString channel, QStringList lines,
                                                            bool force)
{
    if (m_busy || lines.size() < kMinLines)
        co_return std::nullopt;
    // Forced requests skip this gap but still set m_lastRequest, so a manual summary also holds
    // back automatic ones. With the default gap, a request at 12:00 blocks one at 12:09 and lets
    // one at 12:10 pass.
    if (!force && m_lastRequest && m_lastRequest->millisTo(m_clock()) < m_timings.minGapMs)
        co_return std::nullopt;
    const QPointer<ChannelSummary> self(this);
    QCoro::Task<bool> asking = m_proxy.isAvailable();
    const bool available = co_await std::move(asking);
    // Another request may have started while the availability was asked.
    if (!self || !available || m_busy)
        co_return std::nullopt;
    // No wait lies between the busy test above and this line, so two requests cannot both get
    // through.
    m_busy = true;
    m_lastRequest = m_clock();
    QCoro::Task<AssistantProxy::Answer> answering = m_proxy.ask(prompt(channel, lines));
    const AssistantProxy::Answer answer = co_await std::move(answering);
    if (!self)
        co_return std::nullopt;
    m_busy = false;
    if (!answer.error.isEmpty())
        TLOG(QStringLiteral("⚠️ [AiSummary] error: ") + answer.error);
    co_return answer.text;
}

ChannelSummaryFlow::ChannelSummaryFlow(AppState &app, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_hooks(std::move(hooks))
    , m_autoTimer(new QTimer(this))
{
    m_autoTimer->setSingleShot(true);
    connect(m_autoTimer, &QTimer::timeout, this, &ChannelSummaryFlow::autoSummary);
    IRCService &irc = app.irc();
    // The screen comes after a registration: that connection is the first one.
    if (irc.isConnected())
        m_connectCount = 1;
    // When the connection already exists the count starts at 1, so the next connected event makes
    // it 2 and is taken for a reconnection.
    irc.connectedListeners.add(this, [this] { onConnected(); });
}

ChannelSummary &ChannelSummaryFlow::summary()
{
    return WebServicesState::of(m_app).channelSummary();
}

void ChannelSummaryFlow::onConnected()
{
    if (++m_connectCount == 1)
        return;
    const ChannelSummary &s = summary();
    // This gap runs from the last summary this flow showed; request() later applies its own,
    // counted from the last request sent, which may have failed.
    if (m_lastShown && m_lastShown->millisTo(s.clock()()) < s.timings().minGapMs)
        return;
    // Starting the single-shot timer again restarts it, so several reconnections within the delay
    // lead to one summary.
    m_autoTimer->start(s.timings().afterReconnectMs);
}

void ChannelSummaryFlow::requestManual()
{
    StartUp::runDetached(runManual(), QStringLiteral("AiSummary"));
}

void ChannelSummaryFlow::autoSummary()
{
    StartUp::runDetached(runAutomatic(), QStringLiteral("AiSummary"));
}

QCoro::Task<> ChannelSummaryFlow::runManual()
{
    const std::optional<QString> open = m_hooks.openConversation();
    // Only names beginning with # are summarised, which leaves out private conversations.
    if (!open || !open->startsWith(u'#')) {
        m_hooks.notice(QStringLiteral("Entra a un canal para pedir un resumen"), 2000);
        co_return;
    }
    // Kept for the whole coroutine: the summary goes to the channel it was asked for, even if the
    // user opens another one meanwhile.
    const QString channel = *open;
    m_hooks.notice(QStringLiteral("Generando resumen IA…"), 2000);
    const QStringList lines = ChannelSummary::transcript(m_app.messages().messages(), channel);
    if (lines.size() < ChannelSummary::kMinLines) {
        m_hooks.notice(QStringLiteral("No hay suficientes mensajes para resumir"), 2000);
        co_return;
    }
    const QPointer<ChannelSummaryFlow> self(this);
    QCoro::Task<std::optional<QString>> asking = summary().request(channel, lines, true);
    const std::optional<QString> answer = co_await std::move(asking);
    // Tested before the hooks are used, since they are members of the flow and go with it.
    if (!self)
        co_return;
    if (!answer) {
        m_hooks.notice(QStringLiteral("No se pudo generar el resumen (rate-limit o sin red)"),
                       3000);
        co_return;
    }
    // A manual summary counts as shown too, so a reconnection soon afterwards does not start an
    // automatic one.
    m_lastShown = summary().clock()();
    addLocalSystemMessage(m_app.messages(), channel,
                          QStringLiteral("🤖 Resumen del canal:\n") + *answer);
}

// Unlike the manual path, it gives up without a notice, as the user did not ask for anything.
QCoro::Task<> ChannelSummaryFlow::runAutomatic()
{
    const std::optional<QString> open = m_hooks.openConversation();
    if (!open || !open->startsWith(u'#'))
        co_return;
    const QString channel = *open;
    const QStringList lines = ChannelSummary::transcript(m_app.messages().messages(), channel);
    // Stricter than the manual minimum: with six lines "/resumen" goes ahead, but this does not.
    if (lines.size() < ChannelSummary::kMinLinesAutomatic)
        co_return;
    const QPointer<ChannelSummaryFlow> self(this);
    QCoro::Task<std::optional<QString>> asking = summary().request(channel, lines, false);
    const std::optional<QString> answer = co_await std::move(asking);
    if (!self || !answer)
        co_return;
    m_lastShown = summary().clock()();
    addLocalSystemMessage(m_app.messages(), channel,
                          QStringLiteral("🤖 Resumen de lo que te perdiste:\n") + *answer);
}
