#pragma once

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// App-wide enumerations. Each value has a text form "<Enum>.<member>" used in logs and stored
// settings; memberName() gives the bare member name. Members are declared in the order the
// screens list them, so their numeric values are stable indexes.

// Role of the user in the video-room system; an IRC operator gets ircop.
enum class UserRole { user, ircop, banned };

enum class NotificationLevel { allMessages, mentionsOnly, muted };

enum class MentionSound { cuack, systemAlert, systemClick };

enum class MessageTimestampPosition { afterNick, beforeNick, afterMessage };

enum class ChannelAvatarPosition { left, right, hidden };

enum class MessageFormat { bubble, plain, compact };

// Outcome of a tic-tac-toe game as seen from this client.
enum class TttStatus { waiting, playing, won, lost, draw, declined, resigned, opponentLeft };

// Sort column of the server's channel list.
enum class ChannelSortType { users, name, topic };

// Kind of a system line in the message list, chosen from its text.
enum class SystemCategory { join, offline, other };

// Decoration shown with a nick's avatar; the member name is what settings and nick styles store.
enum class NickAura {
    none,
    heart,
    kiss,
    storm,
    stars,
    notes,
    moons,
    flowers,
    butterflies,
    fire,
    airplane,
    sunny,
    diamond,
    rainbow,
    lightning,
    crown,
    clover,
    waves,
    snowflake,
    sparkle,
    paw,
    cherry,
    unicorn,
    rocket,
    cat,
    dog,
    fox,
    panda,
    penguin,
    turtle,
    dolphin,
    octopus,
    ladybug,
    bee,
    crab,
    fish,
    ghost,
    alien,
    skull,
    devil,
    monster,
    wizard,
    fairy,
    vampire,
    pumpkin,
    zombie,
    bat,
    spider,
    witch,
    blackCat,
    spiderweb,
    haunted,
    party,
    confetti,
    balloon,
    gift,
    cake,
    cookie,
    pizza,
    candy,
    cocktail,
    lollipop,
    sunflower,
    palm,
    cactus,
    mushroom,
    seedling,
    leaf,
    herb,
    tulip,
    shell,
    whale,
    shark,
    jellyfish,
    star,
    comet,
    planet,
    ufo,
    anchor,
    guitar,
    microphone,
    drum,
    trophy,
    soccer,
    basketball,
    medal,
    gamepad,
    dice,
    crystal,
    candle,
    bell,
    key,
    shield,
    christmasTree,
    santa,
    snowman,
    fireworks,
    cheers,
    cupid,
    rose,
    masks,
    chick,
    beach,
    volcano,
    tornado,
    galaxy,
    lion,
    tiger,
    owl,
    wolf,
    dragon,
    dino,
    frog,
    flamingo,
    donut,
    icecream,
    strawberry,
    coffee,
    beer,
    wine,
    headphones,
    teddy,
    bulb,
    money,
    bomb,
    sword,
    magicWand,
    peace,
    yinYang,
    infinity,
    hundred,
    pride,
    flamenco,
    bull,
    paella,
};

inline constexpr int kNickAuraCount = int(NickAura::paella) + 1;

QLatin1String memberName(UserRole v);
QLatin1String memberName(NotificationLevel v);
QLatin1String memberName(MentionSound v);
QLatin1String memberName(MessageTimestampPosition v);
QLatin1String memberName(ChannelAvatarPosition v);
QLatin1String memberName(MessageFormat v);
QLatin1String memberName(TttStatus v);
QLatin1String memberName(ChannelSortType v);
QLatin1String memberName(SystemCategory v);
QLatin1String memberName(NickAura v);

QString toText(UserRole v);
QString toText(NotificationLevel v);
QString toText(MentionSound v);
QString toText(MessageTimestampPosition v);
QString toText(ChannelAvatarPosition v);
QString toText(MessageFormat v);
QString toText(TttStatus v);
QString toText(ChannelSortType v);
QString toText(SystemCategory v); // "_SystemCategory.<member>"
QString toText(NickAura v);

// Parse a text form exactly as toText() writes it; none for anything else.
std::optional<UserRole> userRoleFromText(QStringView text);
std::optional<NotificationLevel> notificationLevelFromText(QStringView text);
std::optional<MentionSound> mentionSoundFromText(QStringView text);
std::optional<MessageTimestampPosition> messageTimestampPositionFromText(QStringView text);
std::optional<ChannelAvatarPosition> channelAvatarPositionFromText(QStringView text);
std::optional<MessageFormat> messageFormatFromText(QStringView text);
std::optional<TttStatus> tttStatusFromText(QStringView text);
std::optional<ChannelSortType> channelSortTypeFromText(QStringView text);
std::optional<SystemCategory> systemCategoryFromText(QStringView text);
std::optional<NickAura> nickAuraFromText(QStringView text);

// The aura whose member name equals name exactly; none when no member has it.
NickAura nickAuraByName(QStringView name);
// Every aura in declaration order (the order of the aura panel).
QList<NickAura> allNickAuras();
