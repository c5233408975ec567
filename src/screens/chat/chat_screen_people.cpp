// The chat screen's people: the WHOIS wait and its answer, the WHO and member lists, the
// contact book and the robots screen.
#include "chat_screen.h"

#include "base/log.h"
#include "screens/people/channel_list_dialogs.h"
#include "screens/people/contacts_screen.h"
#include "screens/people/message_search_dialog.h"
#include "screens/people/people_list_dialogs.h"
#include "screens/people/robots_screen.h"
#include "screens/people/role_icon_editor.h"
#include "screens/people/quick_action_dialog.h"
#include "screens/channel/channel_tools_controller.h"
#include "screens/moderation/moderation_section.h"
#include "screens/people/user_options_sheet.h"
#include "state/settings/notification_settings_notifier.h"
#include "screens/people/whois_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "state/history/message_history_store.h"
#include "state/people/member_row_values.h"
#include "state/people/people_lists.h"
#include "state/people/people_state.h"
#include "state/people/robot_list_notifier.h"
#include "state/people/whois_view.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <exception>
#include <memory>

// Shows what the chat screen knows or asks about other people: WHOIS answers, WHO, member and
// channel lists, contacts, robots, message search and the options sheet of a nick. The options
// sheet is the centre: its keys lead to private chats, WHOIS, ignoring, custom actions and, in a
// channel, moderation. Signal handlers capture nicks and channels by value, because they run long
// after the method that connected them has returned. Contacts and robots keep a single window
// each, which is raised when asked for again. Clearing a private history runs as a detached
// coroutine that may outlive the screen.
void ChatScreen::showWhoisDialog(const QString &nick)
{
    auto *lookup = new WhoisLookup(m_app.irc(), nick, m_whoisTimings, this);
    QPointer<WhoisWaitingDialog> waiting = new WhoisWaitingDialog(lookup->nick(), m_colours, this);
    // The lookup frees itself once it has finished, after which no answer can reach this screen
    // through it.
    connect(lookup, &WhoisLookup::finished, lookup, &QObject::deleteLater);
    // The waiting window may be gone before the wait ends, hence the guarded pointer.
    connect(lookup, &WhoisLookup::waitEnded, this, [waiting] {
        if (waiting)
            waiting->close();
    });
    connect(lookup, &WhoisLookup::failed, this,
            [this](const QString &text) { showNotice(text, 3000); });
    // A fresh reply after a cached record replaces what the dialog shows; a dialog the user
    // closed meanwhile stays closed.
    struct Shown
    {
        QPointer<WhoisDialog> dialog;
        // Tells "not shown yet" from "shown and gone": the dialog pointer is null in both cases.
        bool opened = false;
    };
    // Shared, because the handler may run more than once and must find what its earlier run left
    // behind.
    auto shown = std::make_shared<Shown>();
    connect(lookup, &WhoisLookup::answered, this, [this, shown](const IRCUser &record) {
        // Suppose a cached record opens the dialog, which sets opened, and the dialog is then
        // destroyed. The fresh reply finds opened true and dialog null, and stops here.
        if (!isVisible() || (shown->opened && !shown->dialog))
            return;
        TLOG(QStringLiteral("🔍 [WHOIS] Mostrando diálogo para: ") + record.nick);
        // An official robot counts as a robot at once; the record is examined only for the others.
        const bool official = WhoisView::isOfficialRobot(record.nick, m_state->openTarget());
        const bool robot = official || WhoisView::isRobotWhoisRecord(record, m_app.irc().network());
        const bool showIdle =
            m_app.preferences().getBool(QStringLiteral("message_show_idle"), false);
        const WhoisView::Content content =
            WhoisView::build(record, robot, official, showIdle, Timestamp::now());
        // The second answer refreshes the open dialog in place, so two replies do not stack two
        // windows.
        if (shown->dialog) {
            shown->dialog->setContent(content);
            return;
        }
        auto *dialog = new WhoisDialog(content, m_colours, this);
        dialog->setObjectName(QStringLiteral("whoisDialog"));
        dialog->open();
        shown->dialog = dialog;
        shown->opened = true;
    });
    waiting->setObjectName(QStringLiteral("whoisWaiting"));
    waiting->open();
    // Started last, when the handlers are connected and the waiting window is open. An answer
    // given during start would otherwise be missed, or would leave the waiting window standing.
    lookup->start();
}

// The entries arrive from a query made earlier, so the screen may be hidden by now; the answer is
// then dropped.
void ChatScreen::showWhoList(const QString &channel, const QList<WhoEntry> &entries)
{
    if (!isVisible())
        return;
    auto *dialog = new WhoListDialog(PeopleLists::whoRows(entries), channel, m_colours, this);
    dialog->open();
}

// Works from the conversation record already held and sends no query. The dialog gets rows made at
// this moment.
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
    // Looks among the screen's direct children for a browser that is still visible and brings it
    // forward. One that exists but is hidden does not count, and a new one is made.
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
    // An empty pattern is passed as no value, so the dialog can tell an unfiltered list from a
    // filtered one.
    auto *dialog = new ChannelListDialog(
        entries, pattern.isEmpty() ? std::nullopt : std::optional<QString>(pattern), m_colours,
        this);
    connect(dialog, &ChannelListDialog::joinRequested, this,
            [this](const QString &channel) { m_state->openChannel(channel); });
    dialog->open();
}

// Builds the options sheet for a nick and connects its choices. The moderation section is added
// only when the open conversation is a channel, since its commands need one.
void ChatScreen::showUserOptions(const QString &nick)
{
    const std::optional<QString> open = m_state->openTarget();
    // False as well when no conversation is open.
    const bool inChannel = open && open->startsWith(u'#');
    const QList<UserOptions::Action> custom = UserOptions::customActions(
        m_app.preferences().getString(QStringLiteral("notification_custom_actions_v1")));
    auto *sheet = new UserOptionsSheet(nick, inChannel, custom, m_colours, this);
    sheet->setObjectName(QStringLiteral("userOptions"));
    // The key is matched as text against the names the sheet emits; an unknown key does nothing.
    connect(sheet, &UserOptionsSheet::chosen, this, [this, nick](const QString &key) {
        IRCService &irc = m_app.irc();
        if (key == QLatin1String("private")) {
            m_state->openPrivateChat(nick);
        } else if (key == QLatin1String("whisper")) {
            // Fills the composer and sends nothing. For the nick Ana the text is "/susurro Ana ",
            // with the space at the end ready for the message.
            Q_EMIT composerTextRequested(QStringLiteral("/susurro %1 ").arg(nick));
        } else if (key == QLatin1String("game")) {
            challengeTicTacToe(nick);
        } else if (key == QLatin1String("profile")) {
            openProfile(nick);
        } else if (key == QLatin1String("clearHistory")) {
            confirmClearPrivateHistory(nick);
        } else if (key == QLatin1String("whois")) {
            // The host gives isBot more to judge by than the nick. It stays empty unless the open
            // conversation has a record that lists the nick and knows its host.
            std::optional<QString> host;
            if (const auto open = m_state->openTarget()) {
                if (const ChatChannel *c = irc.chat(*open)) {
                    // Hosts are looked up by the spelling the channel lists, which may differ from
                    // the one this sheet was opened with.
                    if (const auto listed = c->listedNick(nick);
                        listed && c->userHosts.contains(*listed))
                        host = c->userHosts.value(*listed);
                }
            }
            // Checked before the query is sent: a robot would not answer, and the waiting window
            // would open for nothing.
            if (irc.isBot(nick, host)) {
                showNotice(QStringLiteral("Los bots no responden a WHOIS. No se realizará la "
                                          "consulta para %1.")
                               .arg(nick),
                           3000);
                return;
            }
            irc.sendWhois(nick);
            showWhoisDialog(nick);
            showNotice(QStringLiteral("Solicitando información de %1...").arg(nick), 2000);
        } else if (key == QLatin1String("gift")) {
            openGiftPanel(nick);
        } else if (key == QLatin1String("ignore")) {
            irc.ignoreUser(nick);
            showNotice(QStringLiteral("Ignorando mensajes de %1...").arg(nick), 2000);
        } else if (key == QLatin1String("unignore")) {
            irc.unignoreUser(nick);
            showNotice(QStringLiteral("Dejando de ignorar mensajes de %1...").arg(nick), 2000);
        }
    });
    connect(sheet, &UserOptionsSheet::actionChosen, this,
            [this, nick](const UserOptions::Action &action) {
                IRCService &irc = m_app.irc();
                // The target is chosen at the click, not when the sheet opened: the open
                // conversation first, else the service's current channel. With neither, nothing is
                // sent and no notice appears.
                const std::optional<QString> target =
                    m_state->openTarget() ? m_state->openTarget() : irc.currentChannel();
                if (!target || target->isEmpty())
                    return;
                if (!irc.sendCustomAction(*target, action.emoji, nick)) {
                    showNotice(QStringLiteral("No estás conectado al servidor"), 2000);
                    return;
                }
                showNotice(UserOptions::sentNotice(action, nick), 2000);
            });
    connect(sheet, &UserOptionsSheet::customActionRequested, this,
            [this, nick] { openQuickActionDialog(nick); });
    if (inChannel) {
        // A copy of the channel, so the moderation choices still act on this one if another
        // conversation is opened meanwhile.
        const QString channel = *open;
        auto *section = new ModerationSection(m_app.irc(), channel, nick, sheet);
        sheet->appendSection(section);
        // The section is the receiver, so Qt drops the connection when the section is destroyed
        // with its sheet.
        connect(&m_app.channels(), &StateNotifier::changed, section, &ModerationSection::refresh);
        m_app.irc().operUpListeners.add(section, [section] { section->refresh(); });
        connect(section, &ModerationSection::rowChosen, this,
                [this, sheet, channel, nick](const QString &key) {
                    // The sheet closes before the action runs, so a kick or ban dialog does not
                    // open on top of it.
                    sheet->accept();
                    actOnModerationRow(channel, nick, key);
                });
        connect(section, &ModerationSection::menuChosen, this,
                [this, sheet, channel, nick](const QString &value) {
                    sheet->accept();
                    actOnModeratorMenu(channel, nick, value);
                });
        // Unlike the rows and the menu, this leaves the options sheet open.
        connect(section, &ModerationSection::banListRequested, this,
                [this, channel] { m_channelTools->openBanList(channel); });
    }
    sheet->open();
}

// Lets the user make a custom action, which is added to the stored ones and then sent once to the
// given nick. A failed send does not take the stored action back.
QuickActionDialog *ChatScreen::openQuickActionDialog(const QString &nick)
{
    auto *dialog = new QuickActionDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QuickActionDialog::saved, this,
            [this, nick](const QString &emoji, const QString &label) {
                // Stored first: kept even when it cannot be sent now.
                NotificationSettingsNotifier &settings = m_app.notificationSettings();
                // The setting holds the whole list, so the new action is appended to a copy of it.
                // Passing the new action alone would lose the earlier ones.
                QList<CustomAction> actions = settings.value().customActions;
                actions.append({emoji, label});
                settings.update({.customActions = actions});
                IRCService &irc = m_app.irc();
                const std::optional<QString> target =
                    m_state->openTarget() ? m_state->openTarget() : irc.currentChannel();
                if (!target || target->isEmpty())
                    return;
                if (!irc.sendCustomAction(*target, emoji, nick)) {
                    showNotice(QStringLiteral("No estás conectado al servidor"), 2000);
                    return;
                }
                showNotice(UserOptions::sentNotice({QString(), emoji, label}, nick), 2000);
            });
    dialog->open();
    return dialog;
}

void ChatScreen::openMessageSearch()
{
    // The button, F and G share one search window: while it shows, none opens another.
    if (auto *open = findChild<QDialog *>(QStringLiteral("messageSearch")); open && open->isVisible())
        return;
    MessagesNotifier &messages = m_app.messages();
    // The session gets a function for the messages, so each call reads the list as it is then, and
    // a pointer to the stored history. Both objects must outlive the session.
    auto *session = new MessageSearchSession([&messages] { return messages.messages(); },
                                             &m_app.history(), m_app.irc().currentHost());
    auto *dialog = new MessageSearchDialog(session, m_colours, this);
    dialog->setObjectName(QStringLiteral("messageSearch"));
    connect(dialog, &MessageSearchDialog::messageChosen, this, [this](const ChatMessage &m) {
        // A target that does not start with # is a private conversation, whose key is the peer's
        // nick.
        if (!m.channel.startsWith(u'#')) {
            // A stored private line carries the chat's key in lower case; the peer's own line
            // still has their nick as they spell it.
            const bool fromPeer = m.nick.compare(m.channel.trimmed(), Qt::CaseInsensitive) == 0;
            // For the stored key "ana", a line written by "Ana" opens the chat as "Ana". The
            // user's own line in that chat has another nick, so the key "ana" is used as it
            // stands.
            m_app.irc().ensurePrivateChat(fromPeer ? m.nick : m.channel);
            // Private conversations are selected by their trimmed lower-case key, whatever
            // spelling was used to create them.
            m_state->selectConversation(m.channel.trimmed().toLower());
        } else {
            // A found line may belong to a channel with no open record; one is made so that there
            // is a conversation to select.
            if (!m_app.irc().chat(m.channel))
                m_app.irc().ensureChat(m.channel);
            m_state->selectConversation(m.channel);
        }
        // Sent after the selection, so the jump is asked for when the message's conversation is
        // already the open one.
        Q_EMIT messageJumpWanted(m);
    });
    dialog->open();
}

// Opens the contact book, or brings the existing window forward. It is shown without being modal,
// so the chat stays usable beside it.
void ChatScreen::openContacts()
{
    if (m_contacts) {
        m_contacts->raise();
        m_contacts->activateWindow();
        return;
    }
    PeopleState &people = PeopleState::of(m_app);
    m_contacts = new ContactsScreen(people.contacts(), people.notes(), this);
    m_contacts->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_contacts, &ContactsScreen::privateChatRequested, this,
            [this](const QString &nick) { m_state->openPrivateChat(nick); });
    m_contacts->show();
}

// Null while no contact book exists; the window deletes itself on closing, so the pointer should
// not be kept.
ContactsScreen *ChatScreen::contactsScreen() const
{
    return m_contacts.data();
}

void ChatScreen::openRobots()
{
    if (m_robots) {
        m_robots->raise();
        m_robots->activateWindow();
        return;
    }
    m_robots =
        new RobotsScreen(PeopleState::of(m_app).robots(), m_app.irc().network().robotHost, this);
    m_robots->setAttribute(Qt::WA_DeleteOnClose);
    // The robots window receives a pointer to the icons held by PeopleState, not a copy, and gets
    // it before it is first shown.
    m_robots->setCustomIcons(&PeopleState::of(m_app).customIcons());
    m_robots->show();
}

RobotsScreen *ChatScreen::robotsScreen() const
{
    return m_robots.data();
}

// Routes a click on a nick: the user's own nick, in any case, opens the own sheet and another
// opens the options. A blank nick opens nothing.
void ChatScreen::openUserSheet(const QString &nick)
{
    if (nick.trimmed().isEmpty())
        return;
    if (nick.compare(m_app.irc().nick(), Qt::CaseInsensitive) == 0)
        openOwnProfileSheet();
    else
        showUserOptions(nick);
}

// Does nothing for a blank nick, for the user's own nick in any case, or while the own nick is
// still empty. Trimming serves the checks only; the nick is passed on as it came.
void ChatScreen::openPrivateFromList(const QString &nick)
{
    const QString own = m_app.irc().nick();
    if (own.isEmpty() || nick.trimmed().isEmpty() ||
        nick.trimmed().compare(own, Qt::CaseInsensitive) == 0)
        return;
    m_state->openPrivateChat(nick);
}

void ChatScreen::confirmClearPrivateHistory(const QString &nick)
{
    auto *box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Borrar historial del privado"),
        QStringLiteral("¿Estás seguro de que quieres eliminar todos los mensajes guardados de la "
                       "conversación con %1? Esta acción no se puede deshacer.")
            .arg(nick),
        QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("clearPrivateHistory"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    QPushButton *erase = box->addButton(QStringLiteral("Borrar"), QMessageBox::DestructiveRole);
    erase->setStyleSheet(QStringLiteral("QPushButton { color: #F44336; font-weight: 600; }"));
    erase->setAccessibleName(QStringLiteral("Borrar"));
    // Erasing hangs on this one button. The box does not block, so the nick is captured for when
    // the answer comes.
    connect(box, &QMessageBox::buttonClicked, this, [this, erase, nick](QAbstractButton *b) {
        if (b == erase)
            clearPrivateHistory(nick);
    });
    box->open();
}

namespace {

// The parameters are held by value because the coroutine goes on after its caller has returned.
// The screen is a guarded pointer, as it may be destroyed during the wait; the history store is a
// plain one and must outlive the task.
QCoro::Task<> clearPrivateHistoryTask(QPointer<ChatScreen> screen, MessageHistoryStore *history,
                                      QString nick)
{
    QString failure;
    try {
        // The history is keyed by the nick in lower case, while the notice keeps the spelling
        // given.
        QCoro::Task<> clearing = history->clearPrivateHistory(nick.toLower());
        co_await std::move(clearing);
    } catch (const std::exception &e) {
        // Kept until after the block, so that success and failure pass the same check on the
        // screen.
        failure = QString::fromUtf8(e.what());
    }
    // If the screen has gone or is hidden, only the notice is skipped; the deletion has already
    // been tried.
    if (!screen || !screen->isVisible())
        co_return;
    if (failure.isEmpty())
        screen->showNotice(
            QStringLiteral("Historial de la conversación con %1 eliminado correctamente").arg(nick),
            3000, 1);
    else
        screen->showNotice(QStringLiteral("Error al borrar historial: %1").arg(failure), 3000, 2);
}

} // namespace

// Returns at once; the result is told later by the task's notice.
void ChatScreen::clearPrivateHistory(const QString &nick)
{
    StartUp::runDetached(clearPrivateHistoryTask(this, &m_app.history(), nick),
                         QStringLiteral("ChatScreen.clearPrivateHistory"));
}

// Success shows no notice from here; only a failed send does.
void ChatScreen::sendKissTo(const QString &nick)
{
    if (!m_app.irc().sendKiss(nick))
        showNotice(QStringLiteral("No estás conectado al servidor"), 2000);
}

void ChatScreen::sendBuzzTo(const QString &nick)
{
    // May be empty when no conversation is open; it is passed on as it is, so the service learns
    // where the buzz was sent from.
    const std::optional<QString> open = m_state->openTarget();
    if (!m_app.irc().sendPoke(nick, open)) {
        showNotice(QStringLiteral("No estás conectado al servidor"), 2000);
        return;
    }
    showNotice(MemberRowValues::buzzNotice(nick), 2000);
}

RoleIconEditor *ChatScreen::openRoleIcons()
{
    auto *editor = new RoleIconEditor(PeopleState::of(m_app).roleIcons(),
                                      m_app.irc().network().roleIconImageBase, m_colours, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &RoleIconEditor::notice, this,
            [this](const QString &text) { showNotice(text, 2000); });
    editor->open();
    return editor;
}
