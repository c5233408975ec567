#pragma once

#include <QString>
#include <optional>

class IRCService;

// The bar above the open conversation: which form it takes and what it offers.
enum class ChannelHeaderForm { none, topic, noTopic, privateChat };

struct ChannelHeaderFacts
{
    ChannelHeaderForm form = ChannelHeaderForm::none;
    QString name;           // the open conversation
    QString topic;          // without IRC formatting; empty without one
    QString accessibleName; // "Tema del canal: <topic>" in the topic form
    bool isChannel = false;
    bool official = false;    // "#parlanet" with a topic
    bool translation = false; // automatic translation is on
    bool roomKey = false;     // key button (channels with a topic)
    bool manage = false;      // shield button (channels with a topic)
    bool ignored = false;     // private chats: the nick is ignored

    bool operator==(const ChannelHeaderFacts &) const = default;
};

// For the open conversation (none: no bar). The topic is read from the chat held under the
// name ignoring case.
ChannelHeaderFacts channelHeaderFacts(const IRCService &service,
                                      const std::optional<QString> &open, bool translationOn);

// The scrolling topic: it moves only while the text is wider than its box and motion is
// allowed; one pass (the text, a gap of kGap and the text again) takes kPassMs.
namespace TopicScroll {

inline constexpr int kPassMs = 15000;
inline constexpr int kGap = 50;
bool scrolls(int textWidth, int boxWidth, bool reduceMotion);
// The text's left edge, at or below 0, after `elapsedMs` of scrolling.
double offset(qint64 elapsedMs, int textWidth);

} // namespace TopicScroll
