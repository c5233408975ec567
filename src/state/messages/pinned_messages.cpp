/*
 * Holds the pinned messages in a hash from lower-cased conversation name to a list, newest pin
 * first, and mirrors the whole hash as one JSON object in the preferences. toggle() is the one
 * place where the user's pins change; it saves and then emits changed(). Construction and a
 * replaced preference store both go through load().
 */
#include "state/messages/pinned_messages.h"

#include "base/log.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Messages carry no id here, so nick, channel, text and time in milliseconds identify a pin. Only
// the channel ignores case; the system flag is not compared.
bool sameEntry(const ChatMessage &a, const ChatMessage &b)
{
    return a.nick == b.nick && a.channel.compare(b.channel, Qt::CaseInsensitive) == 0 &&
           a.message == b.message && a.timestamp.millis() == b.timestamp.millis();
}

// Reduces a message to the fields that save() writes, with its time rebuilt from milliseconds, so
// a pin looks the same in memory before and after a restart.
ChatMessage stored(const ChatMessage &m)
{
    ChatMessage out(m.nick, m.channel, m.message, Timestamp::fromMillis(m.timestamp.millis()));
    out.isSystem = m.isSystem;
    return out;
}

} // namespace

// Creates the store on first use as a child of the state, which then owns it and lets later calls
// find it.
PinnedMessages &PinnedMessages::of(AppState &state)
{
    if (auto *p = state.findChild<PinnedMessages *>(QString(), Qt::FindDirectChildrenOnly))
        return *p;
    return *new PinnedMessages(state.preferences(), &state);
}

PinnedMessages::PinnedMessages(PreferenceStore &preferences, QObject *parent)
    : StateNotifier(parent)
    , m_preferences(preferences)
{
    load();
    connect(&preferences, &PreferenceStore::replaced, this, [this] {
        // load() leaves the hash untouched when the new text is empty or unreadable, so the old
        // pins have to be cleared here.
        m_byChat.clear();
        load();
        Q_EMIT changed();
    });
}

QList<ChatMessage> PinnedMessages::pinnedIn(const QString &conversation) const
{
    return m_byChat.value(conversation.toLower());
}

bool PinnedMessages::isPinned(const ChatMessage &message) const
{
    const QList<ChatMessage> list = m_byChat.value(message.channel.toLower());
    return std::any_of(list.begin(), list.end(),
                       [&](const ChatMessage &p) { return sameEntry(p, message); });
}

// Tries to remove the message first: a list that has not shrunk shows it was not pinned, so it is
// added. With five pins already there, a sixth goes to the front and the last one drops out.
bool PinnedMessages::toggle(const ChatMessage &message)
{
    const QString key = message.channel.toLower();
    QList<ChatMessage> &list = m_byChat[key];
    const qsizetype before = list.size();
    list.removeIf([&](const ChatMessage &p) { return sameEntry(p, message); });
    // This must be read before the prepend below, which changes the size again.
    const bool pinning = list.size() == before;
    if (pinning) {
        list.prepend(stored(message));
        while (list.size() > kLimit)
            list.removeLast();
    }
    save();
    Q_EMIT changed();
    return pinning;
}

void PinnedMessages::load()
{
    const QString text = m_preferences.getString(QLatin1String(kKey));
    if (text.isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) {
        TLOG(QStringLiteral("⚠️ [Fijados] Mensajes fijados ilegibles: se ignoran"));
        return;
    }
    const QJsonObject obj = doc.object();
    // Collected apart and assigned at the end, so m_byChat is replaced in one step.
    QHash<QString, QList<ChatMessage>> loaded;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (!it.value().isArray())
            continue;
        QList<ChatMessage> list;
        for (const QJsonValue &v : it.value().toArray()) {
            // A damaged entry is skipped; the others of the conversation stay.
            if (!v.isObject())
                continue;
            const QJsonObject e = v.toObject();
            const QJsonValue ts = e.value(QLatin1String("ts"));
            // An absent field is allowed and gets a default below; one that is present with the
            // wrong type rules the entry out.
            if ((e.contains(QLatin1String("nick")) && !e.value(QLatin1String("nick")).isString()) ||
                (e.contains(QLatin1String("message")) &&
                 !e.value(QLatin1String("message")).isString()) ||
                (e.contains(QLatin1String("ts")) && !ts.isDouble()))
                continue;
            // A missing channel falls back to the conversation's key, and a missing time to the
            // present, cut to milliseconds like the pins made by stored().
            ChatMessage m(e.value(QLatin1String("nick")).toString(),
                          e.value(QLatin1String("channel")).toString(it.key()),
                          e.value(QLatin1String("message")).toString(),
                          ts.isDouble() ? Timestamp::fromMillis(qint64(ts.toDouble()))
                                        : Timestamp::fromMillis(Timestamp::now().millis()));
            m.isSystem = e.value(QLatin1String("isSystem")).toBool(false);
            list.append(m);
            // The list is saved newest first, so stopping here keeps the newest five readable
            // entries. Skipped ones do not use up the limit.
            if (list.size() >= kLimit)
                break;
        }
        // Lookups use lower-cased names. Should two stored keys differ only in case, the later one
        // replaces the earlier.
        loaded.insert(it.key().toLower(), list);
    }
    m_byChat = loaded;
}

void PinnedMessages::save()
{
    QJsonObject obj;
    for (auto it = m_byChat.constBegin(); it != m_byChat.constEnd(); ++it) {
        QJsonArray list;
        for (const ChatMessage &m : *it)
            list.append(QJsonObject{{QStringLiteral("nick"), m.nick},
                                    {QStringLiteral("channel"), m.channel},
                                    {QStringLiteral("message"), m.message},
                                    {QStringLiteral("ts"), double(m.timestamp.millis())},
                                    {QStringLiteral("isSystem"), m.isSystem}});
        obj.insert(it.key(), list);
    }
    m_preferences.setString(QLatin1String(kKey),
                            QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact)));
}
