/*
 * Copies the local profile with chosen changes and turns the text typed in an editor into typed
 * values and a list of metadata writes. parseAge and oneLine feed publishList, which returns the
 * writes in order and sends nothing itself.
 */
#include "user_profile.h"

UserProfile UserProfile::copyWith(const Changes &c) const
{
    UserProfile out;
    out.nick = nick;
    out.role = role;
    out.createdAt = createdAt;
    out.rulesAccepted = c.rulesAccepted.value_or(rulesAccepted);
    out.interests = c.interests.value_or(interests);
    // Age and gender are doubly optional: an unset change keeps the present value, while a set
    // change holding none clears it.
    out.age = c.age.value_or(age);
    out.gender = c.gender.value_or(gender);
    return out;
}

namespace ProfileEdit {

std::optional<int> parseAge(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const int v = t.toInt(&ok);
    if (t.isEmpty() || !ok)
        return std::nullopt;
    return v;
}

QStringList parseInterests(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(u',')) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

QString genderSymbol(const QString &code)
{
    if (code == QLatin1String("M"))
        return QStringLiteral("♂");
    if (code == QLatin1String("F"))
        return QStringLiteral("♀");
    return QStringLiteral("⚧");
}

QString oneLine(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029) || c == u'\0')
            c = u' ';
    }
    return out;
}

QList<std::pair<QString, std::optional<QString>>> publishList(const Fields &f)
{
    auto text = [](const QString &v) -> std::optional<QString> {
        // Trimming first makes blank-only input a removal; line breaks left inside the text are
        // then turned into blanks.
        const QString t = v.trimmed();
        return t.isEmpty() ? std::nullopt : std::optional<QString>(oneLine(t));
    };
    QList<std::pair<QString, std::optional<QString>>> out;
    out.append({QStringLiteral("viriri.gender"), f.gender});
    // The number is written back from the parsed integer, so " 025 " is published as "25".
    const std::optional<int> age = parseAge(f.age);
    out.append({QStringLiteral("viriri.age"),
                age ? std::optional<QString>(QString::number(*age)) : std::nullopt});
    out.append({QStringLiteral("viriri.city"), text(f.city)});
    out.append({QStringLiteral("viriri.country"), text(f.country)});
    out.append({QStringLiteral("viriri.about"), text(f.about)});
    if (const auto link = text(f.link)) {
        out.append({QStringLiteral("viriri.profile"), link});
    } else {
        // An empty link removes both keys, whereas a filled one writes viriri.profile alone and
        // leaves viriri.url untouched.
        out.append({QStringLiteral("viriri.profile"), std::nullopt});
        out.append({QStringLiteral("viriri.url"), std::nullopt});
    }
    return out;
}

} // namespace ProfileEdit
