#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One person in the user's private address book. Identity is the nick compared lower-cased.
struct Contact
{
    QString nick;
    std::optional<QString> realName;
    std::optional<QString> host;
    std::optional<QDateTime> lastSeen;
    std::optional<QDateTime> firstMet;
    qint64 messageCount = 0;
    QStringList tags;
    std::optional<QString> notes;
    bool isFavorite = false;
    bool isBlocked = false;
    std::optional<QString> group;

    bool sameNick(const QString &other) const { return nick.toLower() == other.toLower(); }

    // Copies that change one field; none clears an optional one.
    Contact withGroup(const std::optional<QString> &g) const;
    Contact withNotes(const std::optional<QString> &n) const;
    Contact withTags(const QStringList &t) const;
    Contact withFavorite(bool on) const;

    // The eleven keys in declaration order, dates as local ISO 8601 with milliseconds, absent
    // values as null. indent < 0 writes compact JSON; otherwise `indent` spaces per level,
    // starting at `level`. QJsonObject would sort the keys, hence the hand-written form.
    void writeJson(QByteArray &out, int indent = -1, int level = 0) const;
    QByteArray toJson() const;
    // Compact JSON array of contacts, in order.
    static QByteArray toJsonArray(const QList<Contact> &contacts);

    // Strict reading: a value of the wrong type or a malformed date is an error (its text in
    // *error, in Spanish). Unknown keys are ignored.
    static std::optional<Contact> fromJson(const QJsonObject &object, QString *error = nullptr);

    friend bool operator==(const Contact &, const Contact &) = default;
};

namespace ContactJson {
// A JSON string literal for the text (quotes and escapes included).
QByteArray quoted(const QString &text);
// The platform's ISO form of a local time, fractional seconds included.
QString formatDate(const QDateTime &time);
// Strict ISO 8601; none for anything else.
std::optional<QDateTime> parseDate(const QString &text);
} // namespace ContactJson
