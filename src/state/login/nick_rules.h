#pragma once

#include <QString>

// The nicks the login form accepts and the guest nicks it makes up.
namespace NickRules {

// Letters A-Z and a-z, digits, and _ - [ ] \ ` ^ { } |.
bool isNickCharacter(QChar c);
// True when any character of the text, as typed (spaces included), is outside that set.
bool hasInvalidNickCharacters(const QString &text);
// Trimmed, trailing underscores dropped (trimming after each), then every character outside
// the set removed; in that order, so a removed character can leave an underscore at the end.
QString sanitizeNick(const QString &text);

// "Vexaria-" and five digits (10000-99999), the radio guest.
QString radioGuestNick();
// "Invitado" and five digits.
QString quickGuestNick();

// "Parlanet-", "Invitado" or "Vexaria-" followed by digits.
bool isGuestNick(const QString &nick);
// "Vexaria-" followed by digits: the nick the radio start keeps.
bool isRadioGuestNick(const QString &nick);

} // namespace NickRules
