/*
 * Keeps the message list, its saved copy and the timers in step. A change made through add, update
 * or remove alters the list, saves it whole and then emits changed, so listeners find the new
 * state already stored. The constructor reads nothing: load has to be called, and before the
 * scheduling service is built, because load alone does not emit reloaded, the signal that makes
 * the service arm again.
 */
#include "state/composer/scheduled_messages_store.h"

#include "base/log.h"
#include "state/app/preference_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTimer>

ScheduledMessagesStore::ScheduledMessagesStore(PreferenceStore &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    // A restored file holds other messages: the old list and its timers would be saved over
    // them at the next change.
    connect(&preferences, &PreferenceStore::replaced, this, [this] {
        qDeleteAll(m_timers);
        m_timers.clear();
        // Emptied before loading, because load leaves the list as it is when the key is missing or
        // the text is not a JSON array.
        m_messages.clear();
        load();
        // Needed although load emits it too: when load returns early, the list has still been
        // emptied.
        Q_EMIT changed();
        Q_EMIT reloaded();
    });
}

ScheduledMessagesStore::~ScheduledMessagesStore()
{
    // The hash holds bare pointers to timers released from their unique_ptr, so they are deleted
    // by hand.
    qDeleteAll(m_timers);
}

void ScheduledMessagesStore::load()
{
    const QLatin1String key(kKey);
    if (!m_preferences.contains(key))
        return;
    const QString text = m_preferences.getString(key);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        TLOG(QStringLiteral("⚠️ [ScheduledMessagesService] Error cargando mensajes: %1")
                 .arg(error.error != QJsonParseError::NoError
                          ? error.errorString()
                          : QStringLiteral("no es una lista JSON")));
        return;
    }
    QList<ScheduledMessage> loaded;
    for (const QJsonValue &item : doc.array()) {
        // This preset reason serves the elements that are not objects, for which fromJson is not
        // called.
        QString why = QStringLiteral("no es un objeto");
        std::optional<ScheduledMessage> m =
            item.isObject() ? ScheduledMessage::fromJson(item.toObject(), &why) : std::nullopt;
        if (!m) {
            TLOG(QStringLiteral("⚠️ [ScheduledMessagesService] Mensaje no válido omitido: %1")
                     .arg(why));
            continue;
        }
        loaded.append(std::move(*m));
    }
    m_messages = std::move(loaded);
    Q_EMIT changed();
}

void ScheduledMessagesStore::save()
{
    m_preferences.setString(QLatin1String(kKey),
                            QString::fromUtf8(ScheduledMessage::toJsonArray(m_messages)));
}

const ScheduledMessage *ScheduledMessagesStore::find(const QString &id) const
{
    // The pointer returned leads into the list and lasts only until the list next changes; callers
    // that go on to change it must copy the message first.
    for (const ScheduledMessage &m : m_messages) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

QString ScheduledMessagesStore::add(ScheduledMessage message)
{
    if (message.id.isEmpty())
        message.id = ScheduledMessage::newId();
    // Copied out before the move below takes the message's contents.
    const QString id = message.id;
    m_messages.append(std::move(message));
    save();
    Q_EMIT changed();
    return id;
}

bool ScheduledMessagesStore::update(const ScheduledMessage &message)
{
    for (ScheduledMessage &m : m_messages) {
        if (m.id != message.id)
            continue;
        m = message;
        save();
        Q_EMIT changed();
        return true;
    }
    return false;
}

bool ScheduledMessagesStore::remove(const QString &id)
{
    // Done even when no message has the id, so no timer outlives its message.
    cancelTimer(id);
    const qsizetype removed =
        m_messages.removeIf([&id](const ScheduledMessage &m) { return m.id == id; });
    if (removed == 0)
        return false;
    save();
    Q_EMIT changed();
    return true;
}

void ScheduledMessagesStore::setTimer(const QString &id, std::unique_ptr<QTimer> timer)
{
    // The old timer goes first, as insert would overwrite its pointer and leak it. A null timer
    // therefore just cancels.
    cancelTimer(id);
    if (timer)
        m_timers.insert(id, timer.release());
}

QTimer *ScheduledMessagesStore::timer(const QString &id) const
{
    return m_timers.value(id);
}

void ScheduledMessagesStore::cancelTimer(const QString &id)
{
    if (QTimer *t = m_timers.take(id)) {
        // Stopped at once so it cannot fire in the time before the event loop deletes it.
        t->stop();
        // Later: the timer may be the one whose timeout led here.
        t->deleteLater();
    }
}
