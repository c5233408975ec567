#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// Ranking the conversations offered while a few letters are typed to jump to one.
namespace QuickSwitch {

constexpr int kMaxResults = 12;

// "#" dropped and case ignored: a prefix scores 1000 - length, a match inside 800 - 5 x its
// index - length, the letters in order the sum of their steps - length; none: no match.
std::optional<int> score(const QString &query, const QString &name);

// Score x 10, plus 5 with unread messages; best first, ties in candidate order, at most 12.
QStringList results(const QString &query, const QStringList &candidates,
                    const QMap<QString, int> &unread);

// The conversations then the recent ones not already there, blank names left out.
QStringList candidates(const QStringList &conversations, const QStringList &recents);

} // namespace QuickSwitch
