// The chat screen's people lookups: the WHOIS wait and its answer, the WHO and member lists.
#include "chat_screen.h"

#include "base/log.h"
#include "screens/people/channel_list_dialogs.h"
#include "screens/people/people_list_dialogs.h"
#include "screens/people/whois_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "state/people/people_lists.h"
#include "state/people/whois_view.h"

#include <QPointer>

void ChatScreen::showWhoisDialog(const QString &nick)
{
    auto *lookup = new WhoisLookup(m_app.irc(), nick, m_whoisTimings, this);
    QPointer<WhoisWaitingDialog> waiting = new WhoisWaitingDialog(lookup->nick(), m_colours, this);
    connect(lookup, &WhoisLookup::finished, lookup, &QObject::deleteLater);
    connect(lookup, &WhoisLookup::waitEnded, this, [waiting] {
        if (waiting)
            waiting->close();
    });
    connect(lookup, &WhoisLookup::failed, this,
            [this](const QString &text) { showNotice(text, 3000); });
    connect(lookup, &WhoisLookup::answered, this, [this](const IRCUser &record) {
        if (!isVisible())
            return;
        TLOG(QStringLiteral("🔍 [WHOIS] Mostrando diálogo para: ") + record.nick);
        const bool official = WhoisView::isOfficialRobot(record.nick, m_state->openTarget());
        const bool robot = official || WhoisView::isRobotWhoisRecord(record, m_app.irc().network());
        const bool showIdle =
            m_app.preferences().getBool(QStringLiteral("message_show_idle"), false);
        const WhoisView::Content content =
            WhoisView::build(record, robot, official, showIdle, Timestamp::now());
        auto *dialog = new WhoisDialog(content, m_colours, this);
        dialog->setObjectName(QStringLiteral("whoisDialog"));
        dialog->open();
    });
    waiting->setObjectName(QStringLiteral("whoisWaiting"));
    waiting->open();
    lookup->start();
}

void ChatScreen::showWhoList(const QString &channel, const QList<WhoEntry> &entries)
{
    if (!isVisible())
        return;
    auto *dialog = new WhoListDialog(PeopleLists::whoRows(entries), channel, m_colours, this);
    dialog->open();
}

void ChatScreen::showChannelUsers(const QString &channel)
{
    const ChatChannel *record = PeopleLists::findConversation(m_app.irc(), channel);
    if (!record) {
        showNotice(QStringLiteral("Canal no encontrado"), 2000);
        return;
    }
    auto *dialog =
        new ChannelUsersDialog(PeopleLists::memberRows(*record), channel, m_colours, this);
    dialog->open();
}

void ChatScreen::openChannelBrowser()
{
    if (auto *open = findChild<ChannelListBrowser *>(QString(), Qt::FindDirectChildrenOnly);
        open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto *browser = new ChannelListBrowser(m_app.irc(), m_colours, this);
    connect(browser, &ChannelListBrowser::joinRequested, this,
            [this](const QString &channel) { m_state->openChannel(channel); });
    browser->open();
}

void ChatScreen::showChannelList(const QString &pattern, const QList<ChannelListEntry> &entries)
{
    if (!isVisible())
        return;
    auto *dialog = new ChannelListDialog(
        entries, pattern.isEmpty() ? std::nullopt : std::optional<QString>(pattern), m_colours,
        this);
    connect(dialog, &ChannelListDialog::joinRequested, this,
            [this](const QString &channel) { m_state->openChannel(channel); });
    dialog->open();
}
