#pragma once

#include <QList>
#include <QString>

// What the sheet for another user's nick offers, in its fixed order, and the interactive
// actions it can send.
namespace UserOptions {

struct Action
{
    QString key; // built-in key ("kiss"); empty for a custom action
    QString emoji;
    QString title; // the description with a capital, or the custom label
    bool operator==(const Action &) const = default;
};

// The built-in actions in their table order.
const QList<Action> &builtInActions();
// The user's own actions from their stored JSON list of {"emoji", "label"}; damaged entries
// are skipped.
QList<Action> customActions(const QString &json);
// "kiss enviado a Ana 💋", or the custom label in place of the key.
QString sentNotice(const Action &action, const QString &nick);

struct Entry
{
    QString key; // "private", "whisper", "game", "profile", "clearHistory", "whois", "actions",
                 // "gift", "ignore", "unignore"
    QString title;
    QString subtitle;
    QString icon;
    // Empty when the entry works; else why it is disabled.
    QString unavailable;
    bool operator==(const Entry &) const = default;
};
// inChannel: the open conversation is a channel.
QList<Entry> entries(bool inChannel);

} // namespace UserOptions
