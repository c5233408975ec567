#pragma once

#include <QString>
#include <QStringList>

// Emoticons ("xD", ":)", "<3") to short names and short names to emoji, web addresses left
// as typed.
namespace EmojiText {

// Each address ("http:/", "https:/", "ftp:/" or "www." and what follows up to a blank, any
// letter case) becomes a placeholder; the addresses go to the store in order.
QString protectAddresses(const QString &text, QStringList &store);
QString restoreAddresses(const QString &text, const QStringList &store);

// Emoticons to short names.
QString convertEmoticons(const QString &text);

// What the user sends: a text with an emoticon has its emoticons and short names turned into
// emoji; commands and texts without emoticons stay as typed.
QString convertOnInput(const QString &text);

// What a received body shows: emoticons and known short names as emoji; unknown names and
// custom pictures (":zumbo:") stay as text.
QString emojiForDisplay(const QString &text);

} // namespace EmojiText
