#pragma once

#include <QDateTime>
#include <QtGlobal>
#include <compare>
#include <optional>

// A point in time with microsecond precision. QDateTime stops at milliseconds, and message
// ids and ordering need the finer grain.
class Timestamp
{
public:
    constexpr Timestamp() = default;
    static constexpr Timestamp fromMicros(qint64 us) { return Timestamp(us); }
    static constexpr Timestamp fromMillis(qint64 ms) { return Timestamp(ms * 1000); }
    static Timestamp fromDateTime(const QDateTime &dt);
    // An ISO 8601 date and time as QDateTime::fromString(text, Qt::ISODateWithMs) reads it;
    // none when that finds it invalid. Servers stamp every line this way
    // ("2027-01-02T00:15:42.123Z"): that form is read without building a QDateTime.
    static std::optional<Timestamp> fromIsoText(const QString &text);
    static Timestamp now();

    constexpr qint64 micros() const { return m_us; }
    // Whole milliseconds, rounded towards minus infinity.
    constexpr qint64 millis() const { return m_us >= 0 ? m_us / 1000 : -((-m_us + 999) / 1000); }
    QDateTime toLocalDateTime() const;
    // The local calendar date and "HH:mm", without asking the time zone for every message
    // (the C library looks at the zone file on each local conversion).
    QDate localDate() const;
    QString localTimeText() const;

    constexpr Timestamp addMicros(qint64 us) const { return Timestamp(m_us + us); }
    constexpr Timestamp addMillis(qint64 ms) const { return Timestamp(m_us + ms * 1000); }
    constexpr qint64 microsTo(Timestamp later) const { return later.m_us - m_us; }
    constexpr qint64 millisTo(Timestamp later) const { return (later.m_us - m_us) / 1000; }

    constexpr auto operator<=>(const Timestamp &) const = default;

private:
    constexpr explicit Timestamp(qint64 us)
        : m_us(us)
    {}
    qint64 m_us = 0;
};
