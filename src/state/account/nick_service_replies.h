#pragma once

#include "models/chat_message.h"

#include <QList>
#include <QSet>
#include <QString>

struct NetworkConfig;

// How the chat reads the nick service's replies. Only the configured service counts: its nick
// in its own private conversation (the IRC service already drops private lines that use the
// nick from another host than the services'). The network's services speak Spanish; Anope's
// stock English texts, as the local test network sends them, read the same.
namespace NickServiceReplies {

bool isFromNickService(const ChatMessage &message, const NetworkConfig &network);
bool isFromNickService(const ChatMessage &message, const QString &serviceNick);

// The service telling about registration: one of its phrases ("registrado", "identify",
// "register", "protegido", ...).
bool isRegistrationNotice(const ChatMessage &message, const NetworkConfig &network);
bool isRegistrationNotice(const ChatMessage &message, const QString &serviceNick);

// The text says the nick is registered (and not that it is not): the identification prompt's
// wording test.
bool saysNickIsRegistered(const QString &text);
// The text says the nick is not registered.
bool saysNickIsNotRegistered(const QString &text);

// Which card a registration notice becomes.
enum class CardVariant {
    protectedNick,  // "Este nick está registrado y protegido", offers identification
    justRegistered, // "Nick registrado con éxito"
    pending,        // "Email no confirmado"
    expiring,       // "Cuenta por confirmar"
    notRegistered,  // "Tu Nick no está registrado", offers registration (every other notice)
};
CardVariant classify(const QString &text);

struct Card
{
    CardVariant variant;
    QString title;
    // Under the title; empty for none.
    QString body;
    // The button's label and what it opens; empty for none.
    QString buttonLabel;
    enum class Action { none, identify, registerNick } action = Action::none;
    // Icon and tint, as the row paints them.
    QString icon;
    quint32 tint = 0;
};
Card cardFor(const ChatMessage &message);

// Which messages of a conversation (oldest first) are drawn as the registration card: a
// "no está registrado" notice always; another registration notice only when no such notice
// came after its time minus 10 s; never a line that only continues a protected notice (the
// service's instruction how to identify, sent right after it). Indexes into the list.
QSet<qsizetype> cardIndexes(const QList<ChatMessage> &messages, const QString &serviceNick);

} // namespace NickServiceReplies
