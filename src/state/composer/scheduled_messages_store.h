#pragma once

#include "models/scheduled_message.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class PreferenceStore;
class QTimer;

// The scheduled messages, kept as one JSON array under the preference "scheduled_messages",
// and the timers armed for their sends (the scheduling logic arms them; this store cancels
// them when a message goes). An element that is not a valid message is skipped and logged;
// the others load.
class ScheduledMessagesStore : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kKey = "scheduled_messages";

    // The preference store must outlive this one.
    explicit ScheduledMessagesStore(PreferenceStore &preferences, QObject *parent = nullptr);
    ~ScheduledMessagesStore() override;

    // Replaces the list with the stored one; a missing key leaves it as it is.
    void load();
    void save();

    const QList<ScheduledMessage> &messages() const { return m_messages; }
    const ScheduledMessage *find(const QString &id) const;

    // Appends and saves. A message without an id gets a fresh one, which is returned.
    QString add(ScheduledMessage message);
    // Replaces the message with the same id and saves; false when there is none.
    bool update(const ScheduledMessage &message);
    // Cancels the message's timer and removes every message with the id; saves and returns
    // true when the list shrank.
    bool remove(const QString &id);

    // The timer armed for a message's next send; the store owns it from here on and stops a
    // previous one.
    void setTimer(const QString &id, std::unique_ptr<QTimer> timer);
    QTimer *timer(const QString &id) const;

Q_SIGNALS:
    void changed();
    // The list was read again from a restored file; no timer is armed.
    void reloaded();

private:
    void cancelTimer(const QString &id);

    PreferenceStore &m_preferences;
    QList<ScheduledMessage> m_messages;
    QHash<QString, QTimer *> m_timers;
};
