// The moderation rows of a member's options sheet and the moderator menu.
#include "chat_screen.h"

#include "screens/channel/channel_dialogs.h"
#include "screens/channel/channel_tools_controller.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/moderation/channel_moderation.h"

// Carries out what was picked in the moderation rows or the moderator menu for one nick in one
// channel. Both methods test the key in order: entries that open a window come first, then
// ChannelModeration applies the rest and hands back the notice to show. A key that no branch takes
// does nothing. The dialogs are opened without blocking and delete themselves on closing.
void ChatScreen::actOnModerationRow(const QString &channel, const QString &nick,
                                    const QString &key)
{
    IRCService &irc = m_app.irc();
    if (key == QLatin1String("kick")) {
        auto *d = new KickDialog(irc, channel, nick, false, this);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->open();
    } else if (key == QLatin1String("ban")) {
        auto *d = new BanReasonDialog(irc, channel, nick, this);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->open();
    } else if (key == QLatin1String("topic")) {
        m_channelTools->showTopicDialog(channel);
    } else if (const auto notice = ChannelModeration::applySectionRow(irc, channel, nick, key)) {
        showNotice(*notice, 2000);
    }
}

void ChatScreen::actOnModeratorMenu(const QString &channel, const QString &nick,
                                    const QString &value)
{
    IRCService &irc = m_app.irc();
    if (value == QLatin1String("kick")) {
        auto *d = new KickDialog(irc, channel, nick, true, this);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->open();
    } else if (value == QLatin1String("banlist")) {
        m_channelTools->openBanList(channel);
    } else if (const auto form = ChannelModeration::chanServForm(value, channel, nick)) {
        auto *d = new ChanServDialog(irc, channel, form->command, form->title, form->help,
                                     form->example, this);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->open();
    } else if (const auto outcome =
                   ChannelModeration::applyMenuEntry(irc, channel, nick, value)) {
        if (!outcome->showBans)
            return showNotice(outcome->notice, 3000);
        // The ban list of this channel, even when another conversation is open by then.
        showNotice(outcome->notice, 3000, 0,
                   {QStringLiteral("Ver bans"), {},
                    [this, channel] { m_channelTools->openBanList(channel); }});
    }
}
