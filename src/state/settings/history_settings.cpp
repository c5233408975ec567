/*
 * Removes private conversations from memory, from the stored message list and from the history
 * files. A line counts as private when its channel does not start with '#'. Memory and the stored
 * copy are handled before the first wait, and the files follow server by server, so a failure
 * there leaves the earlier steps done.
 */
#include "state/settings/history_settings.h"

#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/messages_notifier.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <exception>

QString storedHistoryWithoutPrivates(const QString &stored)
{
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    if (!doc.isArray())
        return stored;
    QJsonArray kept;
    for (const QJsonValue &v : doc.array()) {
        // An element that is not an object, or has no channel text, yields an empty string here
        // and is dropped as well.
        if (v.toObject().value(QLatin1String("channel")).toString().startsWith(u'#'))
            kept.append(v);
    }
    return QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact));
}

QCoro::Task<QString> clearAllPrivateHistory(AppState &app)
{
    const QPointer<AppState> alive(&app);
    try {
        MessagesNotifier &messages = app.messages();
        QList<ChatMessage> channels;
        for (const ChatMessage &m : messages.messages()) {
            if (m.channel.startsWith(u'#'))
                channels.append(m);
        }
        messages.setMessages(std::move(channels));
        // With history on, saving the filtered list replaces the stored copy; with it off, the
        // stored text is filtered directly.
        if (app.historyEnabled().value()) {
            messages.saveHistoryNow();
        } else {
            PreferenceStore &p = app.preferences();
            const QString key = QLatin1String(MessagesNotifier::kKey);
            if (p.contains(key))
                p.setString(key, storedHistoryWithoutPrivates(p.getString(key)));
        }

        QStringList hosts{app.irc().currentHost(), app.irc().network().primaryServer,
                          app.irc().network().secondServer};
        // An unset host is skipped and a current host equal to a configured one is handled once.
        hosts.removeAll(QString());
        hosts.removeDuplicates();
        for (const QString &host : std::as_const(hosts)) {
            // The app may be gone after the previous wait, so this is checked before it is touched
            // again.
            if (!alive)
                co_return QStringLiteral("la aplicación se cerró");
            QCoro::Task<> deleting = app.history().deletePrivateHistories(host);
            co_await std::move(deleting);
        }
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}
