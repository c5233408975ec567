/*
 * Converts enum values to their names and back through one table per enum, in which a value's
 * number is the index of its name. A macro generates three functions for each enum: the bare
 * member name, the text form with the enum's prefix, and the parser that accepts only that
 * prefixed form. All of them go through the same few templates, so the tables must keep the order
 * of the enum members. Compile-time checks below compare the tables with the enums in length, not
 * in order.
 */
#include "app_enums.h"

#include <array>
#include <string_view>

namespace {

// The views point at string literals, so the tables need no construction at run time and names
// taken from them stay valid for the whole run.
template<std::size_t N> using Names = std::array<std::string_view, N>;

constexpr Names<3> kUserRoleNames{"user", "ircop", "banned"};
constexpr Names<3> kNotificationLevelNames{"allMessages", "mentionsOnly", "muted"};
constexpr Names<3> kMentionSoundNames{"cuack", "systemAlert", "systemClick"};
constexpr Names<3> kTimestampPositionNames{"afterNick", "beforeNick", "afterMessage"};
constexpr Names<3> kAvatarPositionNames{"left", "right", "hidden"};
constexpr Names<3> kMessageFormatNames{"bubble", "plain", "compact"};
// Position decides the meaning: "won" stands at index 2, so TttStatus(2) is written as "won" and
// "won" is read back as TttStatus(2). Reordering the names without the enum changes both
// directions.
constexpr Names<8> kTttStatusNames{"waiting", "playing",  "won",      "lost",
                                   "draw",    "declined", "resigned", "opponentLeft"};
constexpr Names<3> kChannelSortTypeNames{"users", "name", "topic"};
// The text form of this enum carries the prefix "_SystemCategory." with a leading underscore, so a
// text starting with "SystemCategory." is not recognised.
constexpr Names<3> kSystemCategoryNames{"join", "offline", "other"};
// A new name belongs at the same position as its enum member, and kNickAuraCount has to grow with
// it; a name put in one place too early shifts every later one.
constexpr Names<kNickAuraCount> kNickAuraNames{
    "none",       "heart",     "kiss",        "storm",         "stars",    "notes",
    "moons",      "flowers",   "butterflies", "fire",          "airplane", "sunny",
    "diamond",    "rainbow",   "lightning",   "crown",         "clover",   "waves",
    "snowflake",  "sparkle",   "paw",         "cherry",        "unicorn",  "rocket",
    "cat",        "dog",       "fox",         "panda",         "penguin",  "turtle",
    "dolphin",    "octopus",   "ladybug",     "bee",           "crab",     "fish",
    "ghost",      "alien",     "skull",       "devil",         "monster",  "wizard",
    "fairy",      "vampire",   "pumpkin",     "zombie",        "bat",      "spider",
    "witch",      "blackCat",  "spiderweb",   "haunted",       "party",    "confetti",
    "balloon",    "gift",      "cake",        "cookie",        "pizza",    "candy",
    "cocktail",   "lollipop",  "sunflower",   "palm",          "cactus",   "mushroom",
    "seedling",   "leaf",      "herb",        "tulip",         "shell",    "whale",
    "shark",      "jellyfish", "star",        "comet",         "planet",   "ufo",
    "anchor",     "guitar",    "microphone",  "drum",          "trophy",   "soccer",
    "basketball", "medal",     "gamepad",     "dice",          "crystal",  "candle",
    "bell",       "key",       "shield",      "christmasTree", "santa",    "snowman",
    "fireworks",  "cheers",    "cupid",       "rose",          "masks",    "chick",
    "beach",      "volcano",   "tornado",     "galaxy",        "lion",     "tiger",
    "owl",        "wolf",      "dragon",      "dino",          "frog",     "flamingo",
    "donut",      "icecream",  "strawberry",  "coffee",        "beer",     "wine",
    "headphones", "teddy",     "bulb",        "money",         "bomb",     "sword",
    "magicWand",  "peace",     "yinYang",     "infinity",      "hundred",  "pride",
    "flamenco",   "bull",      "paella",
};

// The last member's value plus one must equal the table length, so a member inserted before the
// last one stops the build until the table follows. Only the count is compared: two swapped names
// still pass, and a member appended at the end has to be named here in place of the old last one.
static_assert(std::size_t(UserRole::banned) + 1 == kUserRoleNames.size());
static_assert(std::size_t(NotificationLevel::muted) + 1 == kNotificationLevelNames.size());
static_assert(std::size_t(MentionSound::systemClick) + 1 == kMentionSoundNames.size());
static_assert(std::size_t(MessageTimestampPosition::afterMessage) + 1 ==
              kTimestampPositionNames.size());
static_assert(std::size_t(ChannelAvatarPosition::hidden) + 1 == kAvatarPositionNames.size());
static_assert(std::size_t(MessageFormat::compact) + 1 == kMessageFormatNames.size());
static_assert(std::size_t(TttStatus::opponentLeft) + 1 == kTttStatusNames.size());
static_assert(std::size_t(ChannelSortType::topic) + 1 == kChannelSortTypeNames.size());
static_assert(std::size_t(SystemCategory::other) + 1 == kSystemCategoryNames.size());
// This table takes its length from kNickAuraCount, and an initialiser list that is too short would
// silently leave empty names at the end. Finding the expected last name there shows that the list
// fills the array.
static_assert(kNickAuraNames.back() == "paella");

template<typename E, std::size_t N> QLatin1String nameOf(const Names<N> &names, E value)
{
    const auto i = std::size_t(value);
    // Q_ASSERT vanishes in release builds, so a number cast to the enum must be in range before it
    // gets here; the table access below does not check it.
    Q_ASSERT(i < N);
    return QLatin1String(names[i].data(), qsizetype(names[i].size()));
}

// Compares the whole name, case included, and returns the index of the first match as the enum
// value. An empty or unknown name gives none, and the caller chooses the fallback.
template<typename E, std::size_t N> std::optional<E> byName(const Names<N> &names, QStringView name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i].data(), qsizetype(names[i].size())))
            return E(i);
    }
    return std::nullopt;
}

// Reserves the full length first, so the two appends need one allocation: "MentionSound." and
// "cuack" make 13 + 5 = 18 characters.
QString textForm(QLatin1String prefix, QLatin1String member)
{
    QString out;
    out.reserve(prefix.size() + member.size());
    out.append(prefix);
    out.append(member);
    return out;
}

template<typename E, std::size_t N>
std::optional<E> fromTextForm(const Names<N> &names, QLatin1String prefix, QStringView text)
{
    // The prefix includes the dot and is required. "MessageFormat.plain" leaves "plain", index 1;
    // a bare "plain" is refused here, and "MessageFormat." alone leaves an empty name that matches
    // nothing.
    if (!text.startsWith(prefix))
        return std::nullopt;
    return byName<E>(names, text.mid(prefix.size()));
}

} // namespace

// clang-format off
#define TERTULIX_ENUM_TEXT(Enum, names, prefix, parser)                                            \
    QLatin1String memberName(Enum v) { return nameOf(names, v); }                                 \
    QString toText(Enum v) { return textForm(QLatin1String(prefix), nameOf(names, v)); }          \
    std::optional<Enum> parser(QStringView text)                                                   \
    {                                                                                              \
        return fromTextForm<Enum>(names, QLatin1String(prefix), text);                             \
    }
// clang-format on

TERTULIX_ENUM_TEXT(UserRole, kUserRoleNames, "UserRole.", userRoleFromText)
TERTULIX_ENUM_TEXT(NotificationLevel, kNotificationLevelNames, "NotificationLevel.",
                   notificationLevelFromText)
TERTULIX_ENUM_TEXT(MentionSound, kMentionSoundNames, "MentionSound.", mentionSoundFromText)
TERTULIX_ENUM_TEXT(MessageTimestampPosition, kTimestampPositionNames, "MessageTimestampPosition.",
                   messageTimestampPositionFromText)
TERTULIX_ENUM_TEXT(ChannelAvatarPosition, kAvatarPositionNames, "ChannelAvatarPosition.",
                   channelAvatarPositionFromText)
TERTULIX_ENUM_TEXT(MessageFormat, kMessageFormatNames, "MessageFormat.", messageFormatFromText)
TERTULIX_ENUM_TEXT(TttStatus, kTttStatusNames, "TttStatus.", tttStatusFromText)
TERTULIX_ENUM_TEXT(ChannelSortType, kChannelSortTypeNames, "ChannelSortType.",
                   channelSortTypeFromText)
TERTULIX_ENUM_TEXT(SystemCategory, kSystemCategoryNames, "_SystemCategory.", systemCategoryFromText)
TERTULIX_ENUM_TEXT(NickAura, kNickAuraNames, "NickAura.", nickAuraFromText)

#undef TERTULIX_ENUM_TEXT

NickAura nickAuraByName(QStringView name)
{
    // Takes the bare name, unlike nickAuraFromText(): "fire" is found, while "NickAura.fire" falls
    // back to none like any unknown or empty name.
    return byName<NickAura>(kNickAuraNames, name).value_or(NickAura::none);
}

// Lists the values in table order, starting with the one named "none"; a caller that offers only
// real auras has to skip that first entry.
QList<NickAura> allNickAuras()
{
    QList<NickAura> all;
    all.reserve(kNickAuraCount);
    for (int i = 0; i < kNickAuraCount; ++i)
        all.append(NickAura(i));
    return all;
}
