#pragma once

#include "models/chat_channel.h"

#include <QString>
#include <QStringList>
#include <optional>

class IRCService;

// What the composer and its commands ask of the IRC service, in one place. Most calls go
// straight to the service's operations; the few senders the service does not offer yet (topic,
// channel list, notice and raw lines, invite) are written here on top of sendRaw with every
// nick, channel and pattern checked as a single token, so no typed text can add a line or a
// parameter. When the service grows those operations, only this class changes.
class ComposerActions
{
public:
    explicit ComposerActions(IRCService &service);

    IRCService &service() const { return m_service; }
    bool isConnected() const;
    QString ownNick() const;

    // ---- Chat text ----
    // With `refused`, the lines that could not go out nor wait (a full send queue) are given
    // there, in order, instead of being reported in the chat.
    bool sendChannelMessage(const QString &channel, const QString &text,
                            QStringList *refused = nullptr);
    // A line that carries a password ("identify ...", "register ...") is sent without a local
    // copy, so it never shows or is stored in the clear.
    bool sendPrivateMessage(const QString &nick, const QString &text,
                            QStringList *refused = nullptr);
    void sendPrivateNotice(const QString &nick, const QString &text);
    bool sendAction(const QString &target, const QString &text);
    bool sendActionAll(const QString &text);

    // ---- Conversations ----
    // The private chat exists in the service's map (created empty when missing).
    void ensurePrivateChat(const QString &nick);
    void joinChannel(const QString &name, const std::optional<QString> &key);
    bool partChannel(const QString &channel);
    // The service's chat names, in map order.
    QStringList chatNames() const;
    const ChatChannel *chat(const QString &name) const;

    // ---- User and channel commands ----
    void sendWhois(const QString &nick);
    bool changeNick(const QString &nick);
    bool ignoreUser(const QString &nick);
    bool unignoreUser(const QString &nick);
    // "TOPIC <normalised channel> :<text>", the text kept to one line.
    bool setTopic(const QString &channel, const QString &text);
    bool supportsChannelMetadata() const;
    bool setMetadata(const QString &target, const QString &key,
                     const std::optional<QString> &value);
    void sendWho(const QString &target);
    // "LIST" or "LIST <pattern>".
    bool requestChannelList(const std::optional<QString> &pattern);
    bool requestNames(const QString &channel);
    bool setAway(const QString &text);
    bool clearAway();
    // "NOTICE <target> :<text>": no local copy.
    bool sendNoticeLine(const QString &target, const QString &text);
    // The line as typed; refused when it holds a line break.
    bool sendRawLine(const QString &line);
    bool invite(const QString &nick, const QString &channel);

    // A nick, channel or mask usable as one parameter.
    static bool isTargetToken(const QString &text);
    // Line breaks become spaces.
    static QString oneLine(const QString &text);

private:
    IRCService &m_service;
};
