#pragma once

#include "models/chat_message.h"

#include <QString>
#include <optional>
#include <utility>

// What the radio bot's lines in the radio channel say: now playing, a DJ live, the DJ gone and
// automated music, a welcome. Pure functions; the message row asks them in that order.
namespace RadioBotLines {

// The bot nicks (lower case) the lines are trusted from; the second one only says what plays.
struct BotNicks
{
    QString bot = QStringLiteral("lucero");
    QString songBot = QStringLiteral("vexariasong");
};

enum class CardKind { none, nowPlaying, djLive, automated, welcome };

// Without IRC colours and control characters, white space runs as one blank, trimmed.
QString stripRadioFormatting(const QString &text);

bool isRadioNowPlaying(const ChatMessage &message, const BotNicks &nicks = {});
bool isRadioDjLive(const ChatMessage &message, const BotNicks &nicks = {});
bool isRadioAutomated(const ChatMessage &message, const BotNicks &nicks = {});
bool isRadioWelcome(const ChatMessage &message, const BotNicks &nicks = {});
// The first of the four tests that holds.
CardKind cardKind(const ChatMessage &message, const BotNicks &nicks = {});

std::optional<QString> extractLiveDjName(const QString &rawText);
std::optional<QString> extractDisconnectedDjName(const QString &rawText);
// (lead, rest): lead is empty when no separator with text before it was found.
std::optional<std::pair<QString, QString>> splitNowPlaying(const QString &rawText);

// What a bot line says about the DJ on the air.
struct DjPresenceEvent
{
    enum Kind { onAir, disconnected, offAir };
    Kind kind = offAir;
    QString name; // onAir only
    bool operator==(const DjPresenceEvent &) const = default;
};
std::optional<DjPresenceEvent> classifyDjPresence(const ChatMessage &message,
                                                  const BotNicks &nicks = {});

// What each card shows.
struct CardTexts
{
    QString lead;    // now playing: the bold line (may be empty)
    QString rest;    // now playing: the line under it
    QString djName;  // DJ live, automated
    QString welcome; // the stripped text
};
CardTexts cardTexts(CardKind kind, const QString &rawText);

} // namespace RadioBotLines
