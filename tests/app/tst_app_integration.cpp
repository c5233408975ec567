// The whole window as a new user meets it, against the local network with a second client as
// the other user: the login form, the chat screen with its conversation list, message list and
// composer, a private chat opened by a command, and leaving through the main menu.
#include "app/app_root.h"
#include "base/app_error.h"
#include "platform/credential_contract.h"
#include "screens/chat/chat_area_view.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/chat_widgets.h"
#include "screens/chat/top_bar.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_input_field.h"
#include "screens/login/login_channel_field.h"
#include "screens/login/login_dialogs.h"
#include "screens/login/login_screen.h"
#include "screens/login/session_dialogs.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Nick and text must both match exactly, case included, so a blocked nick is looked up in the
// spelling its message carried. The rows come from the model, so a line scrolled out of sight
// counts as shown.
bool listShows(const MessageListView *list, const QString &nick, const QString &text)
{
    for (const ChatMessage &m : list->model()->messages()) {
        if (m.nick == nick && m.message == text)
            return true;
    }
    return false;
}

// Opens the menu with a real click and picks the entry by the value in its data, not by its label.
// Returns null when the menu or the entry is not found.
QAction *menuEntry(ChatScreen *screen, const QString &value)
{
    QTest::mouseClick(screen->topBar()->overflowButton(), Qt::LeftButton);
    QMenu *menu = screen->findChild<QMenu *>(QStringLiteral("mainMenu"));
    if (!menu)
        return nullptr;
    for (QAction *a : menu->actions()) {
        if (a->data().toString() == value)
            return a;
    }
    return nullptr;
}

} // namespace

// The slots run in the order they are declared and build on each other: the first creates m_root
// and joins the channel, the second leaves a line there that the third looks for, and the last one
// disconnects the app. None of the later ones can run alone, because chat() reads m_root.
class TestAppIntegration : public QObject
{
    Q_OBJECT

    TempHome m_home;
    NetworkConfig m_network;
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<AppRoot> m_root;
    // The other user is a bare service with no window or state of its own; what it receives is
    // kept by the listeners that initTestCase adds.
    std::unique_ptr<IRCService> m_other;
    QString m_me;
    QString m_them;
    QString m_channel;
    // Holds only what came from m_me, channel and private lines alike; theyGot() tells them apart
    // by target.
    QList<ChatMessage> m_theyGot;
    QStringList m_theySawTyping; // "<chat> <nick> <active>"

    // Null while the login form is the current screen. list() and composer() go through it
    // unchecked, so a slot verifies chat() before it uses them.
    ChatScreen *chat() const { return qobject_cast<ChatScreen *>(m_root->currentScreen()); }
    MessageListView *list() const { return chat()->findChild<MessageListView *>(); }
    ComposerArea *composer() const { return chat()->findChild<ComposerArea *>(); }

    void send(const QString &text)
    {
        composer()->setInputText(text);
        composer()->sendCurrentInput();
    }

    // For a private line the target is the sender's nick as the receiving client files it, hence
    // theyGot(m_me, ...) for what we wrote to them. The target ignores case, the text does not.
    bool theyGot(const QString &target, const QString &text) const
    {
        for (const ChatMessage &m : m_theyGot) {
            if (m.channel.compare(target, Qt::CaseInsensitive) == 0 && m.message == text)
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        if (qEnvironmentVariable("TERTULIX_IRC_HOST").isEmpty() ||
            qEnvironmentVariable("TERTULIX_NETWORK_CONFIG").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        m_network = NetworkConfig::load();
        // Web and geo-IP lookups go to the local machine, so the run depends on no outside
        // service. Both addresses must be replaced before m_network is handed to the two clients
        // below.
        const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        m_network.geoIpBase = nowhere;
        m_network.webApiBase = nowhere;

        AppState::Options o;
        o.irc.network = m_network;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/tertulix/preferences.json");
        o.history.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/chat_history");
        o.platform.credentials = new MemoryCredentialStore;
        o.themes = UiTheme::themeList();
        m_app = std::make_unique<AppState>(std::move(o));

        m_me = uniqueNick("app");
        m_them = uniqueNick("otro");
        m_channel = QStringLiteral("#") + uniqueNick("tertulia");
        IRCService::Options other;
        other.network = m_network;
        m_other = std::make_unique<IRCService>(other);
        // Set before connecting, so that the second client is only in the channel this test names.
        m_other->autoJoinDefaultChannel = false;
        // Both awaited calls report failure as text; an empty string is success.
        QCOMPARE(run(m_other->connect(m_network.mainHost, m_them, m_network.plainPort, false)),
                 QString());
        QCOMPARE(run(m_other->waitForRegistration()), QString());
        // The listeners go in before the join, so nothing said in the channel can be missed.
        m_other->typingListeners.add(
            this, [this](const QString &chat, const QString &nick, bool active) {
                // The flag is written as a number, so an entry ends in 1 for typing and 0 for
                // done, as in "#sala ana 1".
                m_theySawTyping.append(QStringLiteral("%1 %2 %3").arg(chat, nick).arg(active));
            });
        m_other->messageListeners.add(this, [this](const ChatMessage &m) {
            if (m.nick == m_me)
                m_theyGot.append(m);
        });
        m_other->joinChannel(m_channel);
        QTRY_VERIFY_WITH_TIMEOUT(m_other->isJoined(m_channel), 10000);
    }

    // Also runs when initTestCase stopped halfway, hence the null checks. The connections close
    // while their objects still exist, and the window goes before the state it was built on.
    void cleanupTestCase()
    {
        closeOpenDialogs();
        if (m_app && m_app->irc().isConnected())
            run(m_app->irc().disconnect(QStringLiteral("fin")));
        if (m_other)
            run(m_other->disconnect(QStringLiteral("fin")));
        m_root.reset();
        m_other.reset();
        m_app.reset();
    }

    void loginOpensTheChatWithListAndComposer()
    {
        AppRoot::Options o;
        o.firstEntry = LoginEntry::AfterLogout;
        // The lookups lead nowhere here, so short limits keep the form from waiting long for them.
        o.login.geoIpTimeoutMs = 300;
        o.login.directoryTimeoutMs = 300;
        m_root = std::make_unique<AppRoot>(*m_app, o);
        m_root->resize(1280, 800);
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
        LoginScreen *login = m_root->loginScreen();
        QVERIFY(login);
        // What the history holds of the channel shows in the window; a blocked nick's does not.
        const Timestamp yesterday = Timestamp::now().addMicros(-86'400'000'000LL);
        // Blocked as "Pesado" while the line below comes from "pesado": hiding it requires that
        // nicks are matched without regard to case.
        m_app->preferences().setStringList(QStringLiteral("privacy_blocked_users"),
                                           {QStringLiteral("Pesado")});
        m_app->messages().onMessage(
            ChatMessage(m_them, m_channel, QStringLiteral("de ayer"), yesterday));
        m_app->messages().onMessage(ChatMessage(QStringLiteral("pesado"), m_channel,
                                                QStringLiteral("spam de ayer"), yesterday));
        typeInto(login->nickField(), m_me);
        typeInto(login->channelField()->lineEdit(), m_channel);
        QTest::qWait(100);
        // The result only has to be non-empty; the picture is not compared with anything.
        QVERIFY(!saveSnapshot(m_root.get(), QStringLiteral("app_login")).isEmpty());

        QTest::mouseClick(login->connectButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_root->showsChat(), 30000);
        QVERIFY(chat());
        QTRY_VERIFY_WITH_TIMEOUT(m_app->irc().isJoined(m_channel), 10000);
        // With no conversation open the value is an empty string, which keeps the retry going.
        // Only the left side is lowered, so m_channel itself has to be all lower case.
        QTRY_COMPARE(chat()->screenState().openTarget().value_or(QString()).toLower(), m_channel);
        QVERIFY(list());
        QVERIFY(composer());
        QTRY_COMPARE(list()->conversation(), m_channel);
        QCOMPARE(composer()->conversation(), m_channel);
        QTRY_VERIFY(listShows(list(), m_them, QStringLiteral("de ayer")));
        // Checked after the other line of the same day has appeared. Before that, its absence
        // could simply mean that the history was not loaded yet.
        QVERIFY(!listShows(list(), QStringLiteral("pesado"), QStringLiteral("spam de ayer")));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->irc().chat(m_channel)->listedNick(m_them), 10000);
    }

    void bothWaysInTheOpenChannel()
    {
        QVERIFY(chat());
        // Typing is seen on the other side, and theirs here.
        QTest::keyClicks(composer()->input(), QStringLiteral("hola"));
        QTRY_VERIFY_WITH_TIMEOUT(
            m_theySawTyping.contains(QStringLiteral("%1 %2 1").arg(m_channel, m_me)), 10000);
        m_other->sendTypingActive(m_channel);
        QTRY_COMPARE_WITH_TIMEOUT(chat()->chatArea()->typingStrip()->text(),
                                  m_them + QStringLiteral(" está escribiendo..."), 10000);
        m_other->sendTypingDone(m_channel);
        QTRY_VERIFY_WITH_TIMEOUT(!chat()->chatArea()->typingStrip()->isShowing(), 10000);
        // Emptying the field without sending has to report the end of typing too; it also leaves
        // the composer clean for the next line.
        composer()->input()->clear();
        QTRY_VERIFY_WITH_TIMEOUT(
            m_theySawTyping.contains(QStringLiteral("%1 %2 0").arg(m_channel, m_me)), 10000);
        send(QStringLiteral("hola a todos"));
        QTRY_VERIFY_WITH_TIMEOUT(theyGot(m_channel, QStringLiteral("hola a todos")), 10000);
        QTRY_VERIFY(listShows(list(), m_me, QStringLiteral("hola a todos")));
        // Our line shows once, also after its echo has lent it the server's id.
        auto shownTimes = [this](const QString &text) {
            int n = 0;
            for (const ChatMessage &m : list()->model()->messages())
                n += m.nick == m_me && m.message == text;
            return n;
        };
        // An id that is not local shows that the echo has arrived. Counting earlier could find one
        // row just because the duplicate had not come yet.
        QTRY_VERIFY(std::any_of(list()->model()->messages().cbegin(),
                                list()->model()->messages().cend(), [this](const ChatMessage &m) {
                                    return m.nick == m_me && !isLocalMessageId(m.messageId);
                                }));
        QCOMPARE(shownTimes(QStringLiteral("hola a todos")), 1);

        QVERIFY(m_other->sendMessage(m_channel, QStringLiteral("¿qué tal por aquí?")));
        QTRY_VERIFY_WITH_TIMEOUT(listShows(list(), m_them, QStringLiteral("¿qué tal por aquí?")),
                                 10000);
        // queryOpensThePrivateChat looks for this line again after switching back to the channel.
        QVERIFY(m_other->sendMessage(m_channel, QStringLiteral("todo tranquilo")));
        QTRY_VERIFY_WITH_TIMEOUT(listShows(list(), m_them, QStringLiteral("todo tranquilo")),
                                 10000);
        QTest::qWait(200);
        QVERIFY(!saveSnapshot(m_root.get(), QStringLiteral("app_chat_1280x800")).isEmpty());
        m_root->resize(800, 500);
        QTest::qWait(200);
        // A layout with a larger minimum size would stop the window from shrinking this far, so
        // the size is checked as well as the picture.
        QCOMPARE(m_root->size(), QSize(800, 500));
        QVERIFY(!saveSnapshot(m_root.get(), QStringLiteral("app_chat_800x500")).isEmpty());
        m_root->resize(1920, 1080);
        QTest::qWait(200);
        QCOMPARE(m_root->size(), QSize(1920, 1080));
        QVERIFY(!saveSnapshot(m_root.get(), QStringLiteral("app_chat_1920x1080")).isEmpty());
        m_root->resize(1280, 800);
    }

    void queryOpensThePrivateChat()
    {
        send(QStringLiteral("/query ") + m_them);
        // A private conversation is keyed by the nick in lower case, whatever case the command
        // used.
        QTRY_COMPARE(chat()->screenState().openTarget().value_or(QString()), m_them.toLower());
        QTRY_COMPARE(list()->conversation(), m_them.toLower());
        QCOMPARE(composer()->conversation(), m_them.toLower());
        send(QStringLiteral("en privado"));
        QTRY_VERIFY_WITH_TIMEOUT(theyGot(m_me, QStringLiteral("en privado")), 10000);

        // The sidebar row brings the channel back, and the composer with it.
        chat()->screenState().selectConversation(m_channel);
        QTRY_COMPARE(composer()->conversation(), m_channel);
        QTRY_COMPARE(list()->conversation(), m_channel);
        QVERIFY(listShows(list(), m_them, QStringLiteral("todo tranquilo")));
    }

    void exitFromTheMainMenu()
    {
        int quits = 0;
        // Replaces the real quit, which would end the test process, with a counter.
        chat()->setQuitFunction([&quits] { ++quits; });
        QAction *exit = menuEntry(chat(), QStringLiteral("exit"));
        QVERIFY(exit);
        QVERIFY(menuEntry(chat(), QStringLiteral("server")));
        exit->trigger();
        ExitConfirmDialog *dialog = nullptr;
        // The assignment sits inside the retried condition, so the search is repeated until a
        // dialog is found and the pointer is then ready to use.
        QTRY_VERIFY((dialog = visibleDialog<ExitConfirmDialog>()));

        // "Cancelar" leaves the connection as it was.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // The first dialog must be gone before the second exit, or the next search could return it
        // again.
        QTRY_VERIFY(!visibleDialog<ExitConfirmDialog>());
        QVERIFY(m_app->irc().isConnected());
        QCOMPARE(quits, 0);

        bool quitSeen = false;
        // Added before the exit is triggered so the line cannot slip past. The nick is matched
        // between ":" and "!", as in ":ana!u@h QUIT", so a longer nick ending or starting the same
        // way does not count.
        m_other->rawDataListeners.add(this, [&](const QString &line) {
            // Tags may come first; InspIRCd writes the reason as "Quit: Goodbye".
            if (line.contains(u':' + m_me + u'!') && line.contains(QLatin1String(" QUIT ")) &&
                line.contains(QLatin1String("Goodbye")))
                quitSeen = true;
        });
        menuEntry(chat(), QStringLiteral("exit"))->trigger();
        QTRY_VERIFY((dialog = visibleDialog<ExitConfirmDialog>()));
        QTest::mouseClick(dialog->exitButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->irc().isConnected(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(quitSeen, 10000);
        // The listener refers to the local quitSeen, so it has to go before the slot returns.
        m_other->rawDataListeners.removeAll(this);
    }
};

QTEST_MAIN(TestAppIntegration)
#include "tst_app_integration.moc"
