#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

struct EmojiTableEntry
{
    const char *name; // ":fire:", lower case, UTF-8
    const char *code; // "1f525", code points joined by "_" (keycaps by "-"), or an image id
};

// The short-name vocabulary: ":fire:" and its kin to emoji text and back. Built from the
// listed tables and, at build time, from unicode-data's emoji names.
namespace EmojiTables {

// The emoji text of a code string ("1f600", "a9_fe0f", "0023-20e3"); none when a part is no
// hex number (image identifiers such as "zumbo_59877").
std::optional<QString> emojiCodeToText(const QString &code);

// The value of a short name (lower-cased): primary, else legacy, else extended.
std::optional<QString> valueFor(const QString &shortName);

// The emoji of a short name ignoring case; none for unknown names and image identifiers.
std::optional<QString> lookupEmoji(const QString &shortName);

// A reaction word with or without colons as emoji; a word holding non-ASCII is kept as is.
QString shortNameForBareWord(const QString &word);

// Emoji text (with or without a trailing U+FE0F) to the first short name registered for it.
const QHash<QString, QString> &emojiToShortNameMap();

// ":" + g + ":" as emoji when known, else unchanged.
QString expandShortNameMatch(const QString &group);

// Whether the value is code points ("1f44d_1f3fb"), not an image identifier.
bool isCodePointValue(const QString &value);

// Direct reads of one table by its lower-cased key.
std::optional<QString> primaryValue(const QString &shortName);
std::optional<QString> legacyValue(const QString &shortName);
std::optional<QString> extendedValue(const QString &shortName);
// The primary table's literal keys (skin tones left out), in table order.
const QStringList &primaryLiteralNames();

} // namespace EmojiTables
