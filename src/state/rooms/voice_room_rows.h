#pragma once

#include "services/web/voice_room_service.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// What the sidebar's voice-room section shows and does, decided below the widgets.
namespace VoiceRoomRows {

struct Badge
{
    enum class Tint { plain, streamer, hand };
    QString text;
    QString tooltip;
    Tint tint = Tint::plain;
    bool operator==(const Badge &) const = default;
};

struct Row
{
    QString id;
    QString name;
    bool stream = false;
    bool active = false; // the user's current room
    bool locked = false;
    bool live = false; // a stream with a streamer in it: "EN VIVO"
    int count = 0;
    QList<Badge> badges;
    bool operator==(const Row &) const = default;
};

Row rowFor(const VoiceRoom &room, const std::optional<QString> &currentRoom);

// The long press's choices on a room, for the user's own entry in it.
enum class SheetAction { enter, promote, demote, remove };
struct SheetEntry
{
    SheetAction action;
    QString text;
    bool operator==(const SheetEntry &) const = default;
};
// Empty when the user is not listed among the room's participants.
QList<SheetEntry> sheetFor(const VoiceRoom &room, const QString &ownNick);

bool sameNick(const QString &a, const QString &b);
bool isOwner(const VoiceRoom &room, const QString &nick);

// The channel line that tells of a room the user just created.
QString announcement(const VoiceRoom &room, const QString &nick);

// What a failed room action tells the user: the service's own words or the network's, and
// for a bare HTTP status the action that failed with the status after it.
QString failureText(const std::optional<QString> &error, const QString &action);

// Asks for a room's password; none when the user cancelled. refused: the one given before was
// not accepted.
using PasswordAsk =
    std::function<QCoro::Task<std::optional<QString>>(const VoiceRoom &, bool refused)>;

struct JoinOutcome
{
    std::optional<QString> role; // joined with this role
    QString message;             // otherwise what to tell the user ("" for nothing)
};

// The join flow of a row: the password asked first for a protected room the user does not
// own and again when the service wants one; an empty answer ends it quietly.
QCoro::Task<JoinOutcome> join(VoiceRoomService &service, VoiceRoom room, QString ownNick,
                              PasswordAsk askPassword);

} // namespace VoiceRoomRows
