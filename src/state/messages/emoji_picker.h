#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the emoji picker shows: its 36 categories in their order, the search over every short
// name with Spanish keywords, and the skin tone applied to the tiles.
namespace EmojiPicker {

using Categories = QList<QPair<QString, QStringList>>;

// The picker's categories, title to short names (with their colons), built anew on each call:
// each emoji in at most one category, the first list to claim it keeps it, except the
// seasonal ones and the few lists taken as they are.
Categories buildCategories();

// The keyword (Spanish, a few English) to short name table.
const QList<QPair<QString, QString>> &keywordTable();

// The query lower-cased, colons removed, trimmed; empty matches all. Then the name contains it,
// or a keyword of the name does ("cora" finds ":red_heart:").
bool matches(const QString &shortName, const QString &query);
// ":+1:" with tone 3 is ":+1_tone3:" when that exists; otherwise, and for tone 0, unchanged.
QString withSkinTone(const QString &shortName, int tone);
// Every short name of every category once, at its first place, that matches the query.
QStringList searchResults(const Categories &categories, const QString &query);

// The skin-tone modifier of tone 1 to 5 ("🏻" ... "🏿"); empty for 0.
QString toneModifier(int tone);

constexpr const char *kSkinToneKey = "emoji_skin_tone";

} // namespace EmojiPicker
