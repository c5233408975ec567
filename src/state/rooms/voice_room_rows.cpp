/*
 * Turns a VoiceRoom into what the sidebar shows of it and runs the join of a row. rowFor() and
 * sheetFor() are plain functions of the room and the user's place in it, so they must be called
 * again when either changes. join() is the one coroutine here: it asks for passwords through a
 * callback, talks to the service and reports the outcome as a role or a message. Nick comparisons
 * go through sameNick(), which ignores case.
 */
#include "state/rooms/voice_room_rows.h"

#include <QRegularExpression>

namespace VoiceRoomRows {

namespace {

const QString kStream = QStringLiteral("stream");
const QString kStreamer = QStringLiteral("streamer");

// Room names come from other users: one line in a chat message.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    }
    return text;
}

} // namespace

bool sameNick(const QString &a, const QString &b)
{
    return a.toLower() == b.toLower();
}

// An empty nick owns nothing, even where the room's owner is empty too.
bool isOwner(const VoiceRoom &room, const QString &nick)
{
    return !nick.isEmpty() && sameNick(room.owner, nick);
}

Row rowFor(const VoiceRoom &room, const std::optional<QString> &currentRoom)
{
    Row row;
    row.id = room.id;
    row.name = room.name;
    row.stream = room.mode == kStream;
    row.active = currentRoom && *currentRoom == room.id;
    row.locked = room.hasPassword;
    row.count = int(room.participants.size());
    for (const VoiceRoomParticipant &p : room.participants) {
        const bool streamer = p.role == kStreamer;
        // Once one streamer is found the row stays live for the rest of the loop. A streamer role
        // in a room of another mode does not count.
        row.live = row.live || (row.stream && streamer);
        Badge b;
        b.text = streamer ? QStringLiteral("📡 ") + p.nick : p.nick;
        // The streamer tint wins over a raised hand; in a stream the hand still shows in the
        // tooltip.
        b.tint = streamer ? Badge::Tint::streamer
                          : (p.hand ? Badge::Tint::hand : Badge::Tint::plain);
        if (row.stream) {
            b.tooltip = p.nick + QStringLiteral(" (") +
                        (streamer ? QStringLiteral("streamer") : QStringLiteral("espectador")) +
                        u')';
            if (p.hand)
                b.tooltip += QStringLiteral(" · ✋");
        } else {
            b.tooltip = p.nick;
        }
        row.badges.append(b);
    }
    return row;
}

QList<SheetEntry> sheetFor(const VoiceRoom &room, const QString &ownNick)
{
    if (ownNick.isEmpty())
        return {};
    // Points into the caller's room, which stays put for the whole call; nothing is copied.
    const VoiceRoomParticipant *own = nullptr;
    for (const VoiceRoomParticipant &p : room.participants) {
        if (sameNick(p.nick, ownNick)) {
            own = &p;
            break;
        }
    }
    if (!own)
        return {};
    QList<SheetEntry> out{{SheetAction::enter, QStringLiteral("Entrar en \"%1\"").arg(room.name)}};
    // Owning the room is not enough: an owner who is not among the participants got an empty sheet
    // above.
    if (isOwner(room, ownNick)) {
        if (room.mode == kStream) {
            if (own->role == kStreamer)
                out.append({SheetAction::demote, QStringLiteral("Degradar a espectador")});
            else
                out.append({SheetAction::promote, QStringLiteral("Promover a co-streamer")});
        }
        out.append({SheetAction::remove, QStringLiteral("Eliminar sala")});
    }
    return out;
}

QString announcement(const VoiceRoom &room, const QString &nick)
{
    const QString name = oneLine(room.name);
    if (room.mode == kStream)
        return QStringLiteral("📢 %1 ha iniciado el stream \"%2\". ¡Únete desde la sección "
                              "Canales de voz!")
            .arg(nick, name);
    // The two-argument arg() fills both places in one pass, so a "%2" inside a nick stays plain
    // text.
    return QStringLiteral("🎧 %1 te invita a su sala de voz \"%2\". ¡Conéctate desde la sección "
                          "Canales de voz!")
        .arg(nick, name);
}

QString failureText(const std::optional<QString> &error, const QString &action)
{
    if (!error || error->trimmed().isEmpty())
        return action;
    // Anchored at both ends: "HTTP 503" is wrapped as "<action> (el servicio de salas respondió
    // HTTP 503)", while a longer text that merely contains a status is shown as it came.
    static const QRegularExpression status(QStringLiteral("^HTTP \\d+$"));
    if (status.match(*error).hasMatch())
        return QStringLiteral("%1 (el servicio de salas respondió %2)").arg(action, *error);
    return *error;
}

// room, ownNick and askPassword are taken by value because the coroutine outlives the caller's
// expression while it waits; service is a reference and must live until the join ends. An outcome
// with neither role nor message means that nothing is to be said.
QCoro::Task<JoinOutcome> join(VoiceRoomService &service, VoiceRoom room, QString ownNick,
                              PasswordAsk askPassword)
{
    if (ownNick.isEmpty())
        co_return JoinOutcome{};
    QString password;
    if (room.hasPassword && !isOwner(room, ownNick)) {
        QCoro::Task<std::optional<QString>> asking = askPassword(room, false);
        password = (co_await std::move(asking)).value_or(QString());
        if (password.isEmpty())
            co_return JoinOutcome{};
    }
    const QString role = room.mode == kStream ? QStringLiteral("viewer") : QStringLiteral("voice");
    QCoro::Task<std::optional<QString>> joining = service.join(ownNick, password, role, room);
    std::optional<QString> result = co_await std::move(joining);
    // No result means failure, with the reason in service.error(); a wanted password comes instead
    // as the special result passwordRequired, handled below.
    if (!result) {
        const std::optional<QString> error = service.error();
        if (error && error->contains(QLatin1String("PASSWORD")))
            co_return JoinOutcome{std::nullopt, QStringLiteral("Contraseña incorrecta")};
        co_return JoinOutcome{std::nullopt,
                              failureText(error, QStringLiteral("No se pudo entrar en la sala"))};
    }
    if (*result == VoiceRoomService::passwordRequired) {
        // refused is true only if a password was already sent. An owner was not asked before, so
        // the first question reaches them here with refused false.
        QCoro::Task<std::optional<QString>> asking = askPassword(room, !password.isEmpty());
        password = (co_await std::move(asking)).value_or(QString());
        if (password.isEmpty())
            co_return JoinOutcome{};
        QCoro::Task<std::optional<QString>> again = service.join(ownNick, password, role, room);
        result = co_await std::move(again);
        // There is a single second try; another request for a password ends the join.
        if (!result || *result == VoiceRoomService::passwordRequired)
            co_return JoinOutcome{std::nullopt, QStringLiteral("Contraseña incorrecta")};
    }
    co_return JoinOutcome{result, {}};
}

} // namespace VoiceRoomRows
