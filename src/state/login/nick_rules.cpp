/*
 * Decides which characters a nick may hold, cleans typed text down to them, and makes and
 * recognises guest nicks. The functions keep no changing state, and both the test and the cleaning
 * go through isNickCharacter, so a change to the set reaches both.
 */
#include "state/login/nick_rules.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace NickRules {

namespace {

// Five digits, never starting with 0. The digits are part of a guest's identity on the
// network, so they come from the system's generator rather than a guessable sequence.
QString fiveDigits()
{
    // bounded(90000) gives 0 to 89999, so the sum runs from 10000 to 99999.
    return QString::number(QRandomGenerator::system()->bounded(90000) + 10000);
}

} // namespace

bool isNickCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    switch (u) {
    case u'_':
    case u'-':
    case u'[':
    case u']':
    case u'\\':
    case u'`':
    case u'^':
    case u'{':
    case u'}':
    case u'|':
        return true;
    default:
        return false;
    }
}

bool hasInvalidNickCharacters(const QString &text)
{
    for (const QChar c : text) {
        if (!isNickCharacter(c))
            return true;
    }
    return false;
}

QString sanitizeNick(const QString &text)
{
    QString nick = text.trimmed();
    // Trimming again after each chop uncovers underscores behind spaces: "ana_ _" becomes "ana_",
    // then "ana".
    while (nick.endsWith(u'_')) {
        nick.chop(1);
        nick = nick.trimmed();
    }
    QString out;
    out.reserve(nick.size());
    for (const QChar c : std::as_const(nick)) {
        if (isNickCharacter(c))
            out.append(c);
    }
    return out;
}

QString radioGuestNick()
{
    return QStringLiteral("Vexaria-") + fiveDigits();
}

QString quickGuestNick()
{
    return QStringLiteral("Invitado") + fiveDigits();
}

bool isGuestNick(const QString &nick)
{
    // The match is case-sensitive and takes any number of digits, so "Invitado7" is a guest nick
    // while "invitado7" and plain "Invitado" are not.
    static const QRegularExpression re(QStringLiteral("^(Parlanet-|Invitado|Vexaria-)\\d+$"));
    return re.match(nick).hasMatch();
}

bool isRadioGuestNick(const QString &nick)
{
    static const QRegularExpression re(QStringLiteral("^Vexaria-\\d+$"));
    return re.match(nick).hasMatch();
}

} // namespace NickRules
