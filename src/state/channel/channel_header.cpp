#include "state/channel/channel_header.h"

#include "services/irc/irc_service.h"
#include "state/channel/channel_tools.h"

namespace {

const ChatChannel *chatIgnoringCase(const IRCService &service, const QString &name)
{
    if (const ChatChannel *c = service.chat(name))
        return c;
    for (auto it = service.channels().cbegin(); it != service.channels().cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return &it.value();
    }
    return nullptr;
}

} // namespace

ChannelHeaderFacts channelHeaderFacts(const IRCService &service,
                                      const std::optional<QString> &open, bool translationOn)
{
    ChannelHeaderFacts f;
    if (!open || open->isEmpty())
        return f;
    f.name = *open;
    f.isChannel = open->startsWith(u'#');
    f.translation = translationOn;
    const ChatChannel *c = chatIgnoringCase(service, *open);
    // Another user's words: shown without their colour and control codes.
    const QString topic =
        c && c->topic ? IRCService::stripFormatting(*c->topic).simplified() : QString();
    if (!topic.isEmpty()) {
        f.form = ChannelHeaderForm::topic;
        f.topic = topic;
        f.accessibleName = QStringLiteral("Tema del canal: ") + topic;
        f.official = f.isChannel && isOfficialChannel(*open);
    } else {
        f.form = f.isChannel ? ChannelHeaderForm::noTopic : ChannelHeaderForm::privateChat;
    }
    // A channel without a topic still needs its key and its management (a new channel has
    // none, and its operator would otherwise have no way to the modes and bans).
    if (f.isChannel) {
        f.roomKey = hasRoomKey(service, *open);
        f.manage = ownChannelRights(service, *open).manage;
    }
    if (!f.isChannel)
        f.ignored = service.isIgnored(*open);
    return f;
}

bool TopicScroll::scrolls(int textWidth, int boxWidth, bool reduceMotion)
{
    return !reduceMotion && textWidth > boxWidth;
}

double TopicScroll::offset(qint64 elapsedMs, int textWidth)
{
    const qint64 inPass = ((elapsedMs % kPassMs) + kPassMs) % kPassMs;
    return -double(inPass) / kPassMs * (textWidth + kGap);
}
