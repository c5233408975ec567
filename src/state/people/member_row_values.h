#pragma once

#include "models/app_enums.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

// What a member row shows besides its name: the gender badge, the aura, the kiss and buzz
// buttons.
namespace MemberRowValues {

// "M" for "♂" or "m"/"M", "F" for "♀" or "f"/"F", "O" for "⚧" or "o"/"O" (blanks around
// ignored); none for anything else.
std::optional<QString> normalizeGender(const std::optional<QString> &stored);

struct GenderBadge
{
    QString symbol;
    quint32 colour; // 0xAARRGGBB
    bool operator==(const GenderBadge &) const = default;
};

// The own row takes the own gender; another row the gender of its stored profile (none when
// unknown).
using ProfileGender = std::function<std::optional<QString>(const QString &lowerNick)>;
std::optional<GenderBadge> genderBadge(const QString &rowNick, const QString &ownNick,
                                       const std::optional<QString> &ownGender,
                                       const ProfileGender &profileGender);

// The aura shown with a nick: the own aura option for the own nick unless it is "none" (an
// unknown name gives none, never the style's), else the published style's aura.
std::optional<NickAura> auraForNick(bool isSelf, const QString &ownAuraOption,
                                    const std::optional<QString> &styleAura);

// The kiss and buzz buttons: on every row but the own one (all rows while the own nick is
// unknown).
bool showsKissAndBuzz(const QString &rowNick, const QString &ownNick);

// "Zumbido enviado a <nick>".
QString buzzNotice(const QString &nick);

// Whether the row's nick is in the video conference of the open channel: the media presence
// (identity -> room name) holds the nick, ignoring case, in a conference room made for that
// channel. Nothing without an open conversation.
bool inConference(const QString &rowNick, const QString &openConversation,
                  const QHash<QString, QString> &presence);

} // namespace MemberRowValues
