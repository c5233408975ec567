#pragma once

#include <QString>
#include <QStringList>

// Where the picture of a short name comes from, and what is drawn when it cannot be had:
// the network's own animated picture (an app asset), its still twin, the animated Noto
// picture or the still PNG set on the configured hosts, then the colour font's glyph, then the
// short name as text.
namespace EmojiImages {

struct Hosts
{
    QString animatedBase; // NetworkConfig emojiAnimatedImageBase; empty: not used
    QString stillBase;    // NetworkConfig emojiStillImageBase; empty: not used
};

// The first picture to try: "assets/avatars/avatar_llorando.png" for ":llorando:", an asset
// "assets/emoji_animated_noto/<id>.gif" for the network's own pictures, else the animated Noto
// address of the code points; none for unknown names.
QString sourceFor(const QString &shortName, const Hosts &hosts);
// For "assets/....gif" the ".png" twin; else empty.
QString stillAssetFor(const QString &path);

// The short name of one emoji as text: every U+FE0F removed, then looked up among the
// tables' sequences; empty when none is registered.
QString shortNameOf(const QString &emoji);

// The whole chain for a short name, in order: pictures to try, then "glyph:<emoji>" when the
// tables know its character, then "text:<short name>".
QStringList fallbackChain(const QString &shortName, const Hosts &hosts);

} // namespace EmojiImages
