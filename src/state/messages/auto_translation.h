#pragma once

#include "models/chat_message.h"

#include <QObject>
#include <QSet>
#include <optional>

class AutoTranslateChannels;
class MessageTranslator;

// The Spanish line under other people's messages in channels with automatic translation:
// "[Traducido de <nick>]: <translation>" once the translator has answered; until then nothing,
// and the text is asked for once.
class AutoTranslation : public QObject
{
    Q_OBJECT
public:
    AutoTranslation(MessageTranslator &translator, const AutoTranslateChannels &channels,
                    QObject *parent = nullptr);

    // Whether the message is one to translate: another person's channel line, no system line
    // or action, at least 3 characters, not a command ("." or "!") in front.
    static bool isCandidate(const ChatMessage &message, bool isOwn);
    // The line to show, asking the translator when it has no answer yet.
    std::optional<QString> lineFor(const ChatMessage &message, bool isOwn);
    // Empties the translator's cache (and forgets the texts given up in a burst); the rows drop
    // their lines and ask again when drawn.
    void clear();

Q_SIGNALS:
    void changed();

private:
    MessageTranslator &m_translator;
    const AutoTranslateChannels &m_channels;
    QSet<QString> m_inFlight;
    QSet<QString> m_givenUp;
    static constexpr qsizetype kMaxGivenUp = 1000;
};
