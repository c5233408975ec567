#pragma once

#include "base/timestamp.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

// A chat text the user asked to send later, once or repeatedly.
struct ScheduledMessage
{
    QString id;
    QString channel;
    QString message;
    Timestamp scheduledTime; // the next send
    bool isRecurring = false;
    std::optional<std::chrono::seconds> recurrenceInterval;
    std::optional<int> maxRecurrences; // none = unlimited
    int currentRecurrences = 0;

    // "scheduled_<seconds since epoch>_<random hex>": the seconds keep ids readable and sorted,
    // the 64 random bits from the system generator keep two made in one second apart.
    static QString newId(Timestamp now = Timestamp::now());

    // Whole seconds of a finer interval (truncated), as the interval is stored.
    static std::chrono::seconds wholeSeconds(std::chrono::microseconds interval)
    {
        return std::chrono::duration_cast<std::chrono::seconds>(interval);
    }

    // Keys in the stored order: id, channel, message, scheduledTime (ms since the epoch),
    // isRecurring, recurrenceInterval (seconds or null), maxRecurrences (or null),
    // currentRecurrences. QJsonObject would sort them, hence the hand-written form.
    void writeJson(QByteArray &out) const;
    static QByteArray toJsonArray(const QList<ScheduledMessage> &messages);
    QJsonObject toJson() const;

    // Fails (none, with a reason in *error) on a missing or mistyped field.
    static std::optional<ScheduledMessage> fromJson(const QJsonObject &json,
                                                    QString *error = nullptr);

    bool operator==(const ScheduledMessage &) const = default;
};
