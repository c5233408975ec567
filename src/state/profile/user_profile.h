#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The personal profile kept on the device: role, gender, age, interests.
struct UserProfile
{
    enum class Role { user, ircop, banned };

    QString nick;
    Role role = Role::user;
    bool flagA = false, flagB = false, flagC = false;
    int score = 50;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    bool rulesAccepted = false;
    int counter = 0;
    QStringList list;
    std::optional<QString> gender; // "M", "F" or another code
    std::optional<int> age;
    QStringList interests;

    struct Changes
    {
        std::optional<bool> rulesAccepted;
        std::optional<QStringList> interests;
        std::optional<std::optional<int>> age;
        std::optional<std::optional<QString>> gender;
    };
    // Keeps nick, role and creation time; the flags, score, counter and list start afresh.
    UserProfile copyWith(const Changes &c) const;
    bool operator==(const UserProfile &) const = default;
};

// The local profile service: it keeps no records, so every lookup answers none and a save
// stores nothing. Gender and age of the editor come from the own public card instead.
class ProfileService
{
public:
    std::optional<UserProfile> lookup(const QString &) const { return std::nullopt; }
    void saveProfile(const UserProfile &) {}
};

namespace ProfileEdit {

// Ages as typed: trimmed; an integer, or none when empty or not a number.
std::optional<int> parseAge(const QString &text);
// Split at ",", trimmed, empty pieces dropped, in order.
QStringList parseInterests(const QString &text);
// The symbol kept in the notification settings: "♂", "♀", "⚧" for any other code.
QString genderSymbol(const QString &code);

struct Fields
{
    std::optional<QString> gender;
    QString age, city, country, about, link;
};
// The METADATA writes of a save, in order; a none removes the key. Line breaks become blanks.
QList<std::pair<QString, std::optional<QString>>> publishList(const Fields &f);

// Anything that breaks a line becomes a blank, so a value stays one parameter.
QString oneLine(const QString &text);

} // namespace ProfileEdit
