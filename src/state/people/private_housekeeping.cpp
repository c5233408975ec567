/*
 * Carries out two wipes: the favourite channels on request, and private chats when the app ends.
 * The exit purge first drops private lines from the message list, then deletes stored histories
 * one server key at a time, awaiting each, and finally flushes the history store.
 */
#include "private_housekeeping.h"

#include "base/log.h"
#include "models/network_config.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "state/history/message_history_store.h"

#include <QPointer>
#include <exception>

namespace PrivateHousekeeping {

QString favouritesClearedText()
{
    return QStringLiteral("Todos los favoritos han sido eliminados. Reinicia la aplicación para "
                          "aplicar los cambios completamente.");
}

std::optional<QString> clearFavoriteChannels(ChatScreenState &screen, PreferenceStore &preferences)
{
    screen.clearFavourites();
    // The favourites are already cleared when the write is tried, and a failed write does not
    // bring them back here.
    if (!preferences.flush())
        return QStringLiteral("no se pudieron guardar los ajustes");
    return std::nullopt;
}

QStringList exitPurgeHosts(const NetworkConfig &network)
{
    QStringList hosts{QStringLiteral("default"), network.thirdServer, network.primaryServer,
                      network.mainHost};
    // Trimming comes first so that blank names become empty and " a " equals "a" in the removals
    // below. The first of repeated names keeps its place.
    for (QString &h : hosts)
        h = h.trimmed();
    hosts.removeAll(QString());
    hosts.removeDuplicates();
    return hosts;
}

QCoro::Task<> purgePrivateHistoryOnExit(AppState &app)
{
    // The app state may be destroyed during a wait, which turns this pointer null. It is tested
    // before the app is used again after each deletion.
    const QPointer<AppState> alive(&app);
    // An exception ends the purge at that step, skipping the remaining hosts and the flush; it is
    // logged and does not reach the caller.
    try {
        MessagesNotifier &messages = app.messages();
        QList<ChatMessage> channels;
        for (const ChatMessage &m : messages.messages()) {
            if (m.channel.startsWith(u'#'))
                channels.append(m);
        }
        // Equal sizes mean no private line was found, so nothing is rewritten.
        if (channels.size() != messages.messages().size()) {
            messages.setMessages(std::move(channels));
            messages.saveHistoryNow();
        }
        for (const QString &host : exitPurgeHosts(app.irc().network())) {
            if (!alive)
                co_return;
            QCoro::Task<> deleting = app.history().deletePrivateHistories(host);
            co_await std::move(deleting);
        }
        if (alive)
            app.history().flush();
    } catch (const std::exception &e) {
        TLOG(QStringLiteral("⚠️ [ChatHistory] Error borrando privados al salir: %1")
                 .arg(QString::fromUtf8(e.what())));
    }
}

} // namespace PrivateHousekeeping
