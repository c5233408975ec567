#pragma once

#include "models/chat_message.h"

#include <QList>
#include <QString>

// What can be done with one message, decided below the widgets: the entries of the right-click
// menu, of the row's action bar and of its "Más opciones" menu, each with the value its action
// is dispatched by, and the texts those actions produce.
namespace MessageActions {

// The facts about the message that the entries depend on, besides the message itself.
struct Facts
{
    bool isOwn = false;
    bool reactionsOn = true;      // "enable_reactions_v2"
    bool isFavourite = false;     // its key is in the favourites
    bool mayPin = false;          // own line, or the user is half-op or higher in the channel
    bool ownNickKnown = true;     // "Marcar como leído" needs it
    bool isLocallyPinned = false; // in this device's "Mensajes fijados"
};

struct Entry
{
    QString value; // the action: "responder", "reaccionar", "editar", ...
    QString label; // the menu text or the button's tooltip and accessible name
    QString icon;  // a short glyph drawn on the button or before the label
    bool operator==(const Entry &) const = default;
};

// The right-click menu: responder, reaccionar, editar, fijar, tag, traducir, favorito, copiar,
// enlace, each under its condition.
QList<Entry> contextMenu(const ChatMessage &message, const Facts &facts);
// The bar on the hovered or selected row: responder, reaccionar, editar, fijar, mas.
QList<Entry> actionBar(const ChatMessage &message, const Facts &facts);
// The row's own controls beside the bar: the local pin ("fijar_local") and the star
// ("favorito"), for lines that are not system lines.
QList<Entry> rowControls(const ChatMessage &message, const Facts &facts);
// "Más opciones": temporal, editar, marcar_leido, tag, traducir, favorito.
QList<Entry> moreOptions(const ChatMessage &message, const Facts &facts);
// The values of a list, for tests and dispatch.
QStringList values(const QList<Entry> &entries);

// The favourite key: the message id, else channel_nick_text_<ms since the epoch>.
QString messageKey(const ChatMessage &message);
// The link to the message in the web chat: base + "/#c=" + channel (percent-encoded) + "&m=" +
// the id, or the time in ms without one.
QString messageLink(const QString &webChatBaseUrl, const ChatMessage &message);

// The quote of the reply dialog: the text whole up to `limit` characters, else its first
// `limit` characters and "...".
QString quoted(const QString &text, int limit = 100);
// "1 respuesta", "2 respuestas".
QString replyCountText(int count);
// "Hilo · 1 respuesta".
QString threadTitle(int count);

// A line of the user's that waits to be sent: its "Enviar inmediatamente" ("enviar_ya") and
// "Eliminar mensaje" ("eliminar_pendiente") controls; none for other lines.
QList<Entry> pendingControls(const ChatMessage &message);
// Whole seconds left before it goes: the line's own delay, else the setting's, from its time;
// never below 0 nor above the delay.
int remainingSeconds(const ChatMessage &message, std::optional<int> settingDelay, Timestamp now);
// "Enviando en 7s..." while a second or more is left, else "Enviando...".
QString pendingStatusText(int remainingSeconds);

// The seven quick reactions.
const QStringList &quickReactions();

} // namespace MessageActions
