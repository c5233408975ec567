/*
 * Works out the extras of a member row from plain values passed in, holding no state between
 * calls. The badge takes a raw gender according to whose row it is, reduces it to one of three
 * codes and maps that code to a symbol and colour. Nicks and channel names are compared ignoring
 * case.
 */
#include "member_row_values.h"

#include "state/rooms/call_gate.h"

namespace MemberRowValues {

std::optional<QString> normalizeGender(const std::optional<QString> &stored)
{
    if (!stored)
        return std::nullopt;
    const QString v = stored->trimmed();
    if (v == QStringLiteral("♂") || v.toUpper() == QLatin1String("M"))
        return QStringLiteral("M");
    if (v == QStringLiteral("♀") || v.toUpper() == QLatin1String("F"))
        return QStringLiteral("F");
    if (v == QStringLiteral("⚧") || v.toUpper() == QLatin1String("O"))
        return QStringLiteral("O");
    return std::nullopt;
}

std::optional<GenderBadge> genderBadge(const QString &rowNick, const QString &ownNick,
                                       const std::optional<QString> &ownGender,
                                       const ProfileGender &profileGender)
{
    std::optional<QString> value;
    // An empty own nick matches no row, so until it is known the own row goes through the profile
    // lookup too. Once it matches, an unset own gender gives no badge; the lookup is not tried as
    // a second source.
    if (!ownNick.isEmpty() && rowNick.compare(ownNick, Qt::CaseInsensitive) == 0)
        value = ownGender;
    else if (profileGender)
        value = profileGender(rowNick.toLower());
    const std::optional<QString> code = normalizeGender(value);
    if (!code)
        return std::nullopt;
    if (*code == QLatin1String("M"))
        return GenderBadge{QStringLiteral("♂"), 0xFF4FC3F7};
    if (*code == QLatin1String("F"))
        return GenderBadge{QStringLiteral("♀"), 0xFFF06292};
    // Only "O" is left here, since the normaliser returns "M", "F", "O" or nothing.
    return GenderBadge{QStringLiteral("⚧"), 0xFFBA68C8};
}

std::optional<NickAura> auraForNick(bool isSelf, const QString &ownAuraOption,
                                    const std::optional<QString> &styleAura)
{
    auto byName = [](const QString &name) -> std::optional<NickAura> {
        const NickAura a = nickAuraByName(name);
        if (a == NickAura::none)
            return std::nullopt;
        return a;
    };
    // An empty option counts as "none", so the own row moves on to the style's aura instead of
    // looking up an empty name.
    const QString option = ownAuraOption.isEmpty() ? QStringLiteral("none") : ownAuraOption;
    if (isSelf && option != QLatin1String("none"))
        return byName(option);
    if (styleAura && *styleAura != QLatin1String("none"))
        return byName(*styleAura);
    return std::nullopt;
}

bool showsKissAndBuzz(const QString &rowNick, const QString &ownNick)
{
    return ownNick.isEmpty() || rowNick.compare(ownNick, Qt::CaseInsensitive) != 0;
}

QString buzzNotice(const QString &nick)
{
    return QStringLiteral("Zumbido enviado a ") + nick;
}

bool inConference(const QString &rowNick, const QString &openConversation,
                  const QHash<QString, QString> &presence)
{
    if (openConversation.isEmpty() || rowNick.isEmpty())
        return false;
    // A direct lookup would miss the key "Ana" for the row "ana", so the keys are scanned. The
    // scan goes on after a nick match in another room, because two keys may differ only in case.
    for (auto it = presence.cbegin(); it != presence.cend(); ++it) {
        if (it.key().compare(rowNick, Qt::CaseInsensitive) != 0)
            continue;
        const std::optional<QString> channel = CallGate::conferenceChannel(it.value());
        if (channel && channel->compare(openConversation, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace MemberRowValues
