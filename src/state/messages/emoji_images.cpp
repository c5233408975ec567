/*
 * Finds the pictures for an emoji short name and lists what to try when one cannot be shown.
 * fallbackChain builds on sourceFor and stillAssetFor, going from the animated image through still
 * ones to the glyph and at last the bare name. An empty host base leaves out the images that would
 * come from that host.
 */
#include "state/messages/emoji_images.h"

#include "state/messages/emoji_tables.h"

namespace EmojiImages {

namespace {

QString codesOf(const QString &value)
{
    return value.toLower();
}

} // namespace

QString sourceFor(const QString &shortName, const Hosts &hosts)
{
    const QString name = shortName.toLower();
    // Answered before the table is asked, with a bundled still picture.
    if (name == u":llorando:")
        return QStringLiteral("assets/avatars/avatar_llorando.png");
    const std::optional<QString> value = EmojiTables::valueFor(name);
    if (!value)
        return QString();
    // A value that is not code points is the file name of a bundled animation, so no host is
    // needed.
    if (!EmojiTables::isCodePointValue(*value))
        return QStringLiteral("assets/emoji_animated_noto/") + value->toLower() +
               QStringLiteral(".gif");
    if (hosts.animatedBase.isEmpty())
        return QString();
    return hosts.animatedBase + QStringLiteral("/s/e/notoemoji/latest/") + codesOf(*value) +
           QStringLiteral("/512.gif");
}

QString stillAssetFor(const QString &path)
{
    // Only bundled animations have a still twin: "assets/x.gif" gives "assets/x.png", while a
    // remote address gives an empty string.
    if (path.startsWith(QLatin1String("assets/")) && path.endsWith(QLatin1String(".gif")))
        return path.chopped(4) + QStringLiteral(".png");
    return QString();
}

QString shortNameOf(const QString &emoji)
{
    QString bare = emoji;
    // U+FE0F only asks for the colour form. Without it, U+2764 U+FE0F and bare U+2764 find the
    // same entry; an emoji not in the map gives an empty name.
    bare.remove(QChar(0xFE0F));
    return EmojiTables::emojiToShortNameMap().value(bare);
}

QStringList fallbackChain(const QString &shortName, const Hosts &hosts)
{
    QStringList chain;
    const QString first = sourceFor(shortName, hosts);
    if (!first.isEmpty())
        chain << first;
    const QString still = stillAssetFor(first);
    if (!still.isEmpty())
        chain << still;
    const std::optional<QString> value = EmojiTables::valueFor(shortName);
    if (value && EmojiTables::isCodePointValue(*value) && !hosts.stillBase.isEmpty())
        chain << hosts.stillBase + QStringLiteral("/joypixels/assets/9.0/png/unicode/64/") +
                     codesOf(*value) + QStringLiteral(".png");
    if (const std::optional<QString> glyph = EmojiTables::lookupEmoji(shortName))
        chain << QStringLiteral("glyph:") + *glyph;
    // Added without a condition, so the chain is never empty. The "glyph:" and "text:" prefixes
    // tell these entries from image paths.
    chain << QStringLiteral("text:") + shortName;
    return chain;
}

} // namespace EmojiImages
