#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The built-in slash commands as the help dialog lists them and the composer suggests them,
// and the names of the network operator commands, hidden from users who are not staff.
struct CommandEntry
{
    QString command; // without "/"
    QString description;
    QString usage; // empty for an alias suggestion

    bool operator==(const CommandEntry &) const = default;
};

namespace CommandTable {

// In display and suggestion order.
const QList<CommandEntry> &builtInCommands();
const QSet<QString> &operatorCommandNames();
// The trimmed, lower-cased name is an operator command.
bool isOperatorCommand(const QString &name);

// The rows the help dialog shows: all for staff, else those that are not operator commands.
QList<CommandEntry> visibleCommands(bool isStaff);

// The prefix to suggest for while the text is "/" followed by no space; none otherwise.
std::optional<QString> suggestionPrefix(const QString &text);

inline constexpr int kMaxSuggestions = 10;
// Visible built-in commands starting with the prefix, then aliases (name, template) starting
// with it, at most 10 in all.
QList<CommandEntry> suggestions(const QString &prefix, bool isStaff,
                                const QList<std::pair<QString, QString>> &aliases = {});

// The text from its last "/" replaced by "/" + command + " ".
QString applySuggestion(const QString &text, const QString &command);

// Enter with the suggestions open runs the typed text (instead of taking a suggestion) when it
// is exactly one of the suggested commands and no other row was picked with the arrows, or when
// no row was picked and it is a command word of `runnable` that has no row of its own ("/t").
bool enterRunsTypedCommand(const QString &text, const QList<CommandEntry> &entries, int selected,
                           const QStringList &runnable = {});

} // namespace CommandTable
