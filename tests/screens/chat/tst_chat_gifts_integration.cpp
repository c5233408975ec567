// A gift between two users on the local network of tests/network: each runs the wired chat
// screen (AppRoot after login) with the session's time on a clock the test moves. The sender
// picks the receiver's nick in the member list, "Enviar Regalo", "Rosa" and confirms; the
// receiver gains the price and sees the gift; the sender's own line coming back (echo-message)
// credits nothing.
#include "app/app_root.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/member_panel.h"
#include "screens/composer/gift_panel.h"
#include "screens/people/user_options_sheet.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/economy/gp_wallet.h"
#include "state/economy/season_stats.h"
#include "support/manual_clock.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"
#include "ui/effects/chat_effect_overlay.h"

#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

struct Client
{
    ManualClock clock;
    std::unique_ptr<AppState> app;
    std::unique_ptr<AppRoot> root;
    QString nick;

    ChatScreen *chat() const { return qobject_cast<ChatScreen *>(root->currentScreen()); }
    GpWallet &wallet() const { return SeasonStats::walletOf(*app); }
    SeasonStats &season() const { return SeasonStats::of(*app); }
    GiftPanel *giftPanel() const { return chat()->findChild<GiftPanel *>(); }
};

} // namespace

class TestChatGiftsIntegration : public QObject
{
    Q_OBJECT

    QString m_host;
    int m_port = 0;
    NetworkConfig m_network;
    TempHome m_home;

    std::unique_ptr<Client> client(const QString &nick, const QString &channel)
    {
        auto c = std::make_unique<Client>();
        c->nick = nick;
        AppState::Options o;
        o.irc.network = m_network;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/%1.json").arg(nick);
        o.history.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/history_") + nick;
        c->app = std::make_unique<AppState>(std::move(o));
        c->app->irc().autoJoinDefaultChannel = false;
        c->wallet().setClock(c->clock.clock());
        c->wallet().setTimings({3'600'000}); // the test ticks the accrual itself
        c->season().setClock(c->clock.clock());
        AppRoot::Options ro;
        ro.firstEntry = LoginEntry::AfterLogout;
        ro.login.probeServers = false;
        c->root = std::make_unique<AppRoot>(*c->app, ro);
        IRCService &irc = c->app->irc();
        if (!run(irc.connect(m_host, nick, m_port, false)).isEmpty() ||
            !run(irc.waitForRegistration()).isEmpty())
            return nullptr;
        c->root->showChat();
        c->chat()->screenState().openInitialTarget();
        c->root->resize(1000, 720);
        c->root->show();
        if (!QTest::qWaitForWindowExposed(c->root.get()))
            return nullptr;
        c->chat()->screenState().openChannel(channel);
        if (!QTest::qWaitFor([&] { return irc.isJoined(channel.toLower()); }, 10000))
            return nullptr;
        c->chat()->screenState().showConversation(channel.toLower());
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_host = qEnvironmentVariable("TERTULIX_IRC_HOST");
        m_port = qEnvironmentVariable("TERTULIX_IRC_PLAIN_PORT").toInt();
        if (m_host.isEmpty() || m_port == 0)
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        m_network = NetworkConfig::load();
    }

    void giftBetweenTwoClients()
    {
        const QString channel = QStringLiteral("#regalos") + uniqueNick("g").toLower();
        std::unique_ptr<Client> sender = client(uniqueNick("dona"), channel);
        QVERIFY(sender);
        std::unique_ptr<Client> receiver = client(uniqueNick("reci"), channel);
        QVERIFY(receiver);
        const QString key = channel.toLower();
        QTRY_VERIFY_WITH_TIMEOUT(sender->app->irc().chat(key)->listedNick(receiver->nick), 10000);

        sender->clock.advanceMs(60'000);
        sender->wallet().accrue();
        QCOMPARE(sender->wallet().balance(), 50);

        Q_EMIT sender->chat()->memberPanel()->memberActivated(receiver->nick);
        UserOptionsSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = visibleDialog<UserOptionsSheet>()));
        QTest::mouseClick(sheet->entryButton(QStringLiteral("gift")), Qt::LeftButton);
        QTRY_VERIFY(sender->giftPanel() && sender->giftPanel()->isVisible());
        GiftCell *rosa = sender->giftPanel()->cells().first();
        QCOMPARE(rosa->gift().name, QStringLiteral("Rosa"));
        QTest::mouseClick(rosa, Qt::LeftButton);
        GiftConfirmDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = visibleDialog<GiftConfirmDialog>()));
        QTest::mouseClick(confirm->sendButton(), Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(receiver->wallet().balance(), 50, 15000);
        QCOMPARE(receiver->season().giftCount(false), 1);
        QCOMPARE(receiver->season().seasonPoints(), 50);
        QTRY_VERIFY(ChatEffectOverlay::current(receiver->chat()));
        QCOMPARE(ChatEffectOverlay::current(receiver->chat())->line(),
                 sender->nick + QStringLiteral(" te ha enviado un regalo!"));

        // The receiver answers after the gift: by the time the sender reads the answer, the
        // server has sent it its own copy of the gift, which must credit nothing.
        QVERIFY(receiver->app->irc().sendMessage(key, QStringLiteral("gracias")));
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(sender->app->irc().chat(key)->messages.cbegin(),
                        sender->app->irc().chat(key)->messages.cend(),
                        [&](const ChatMessage &m) {
                            return m.nick == receiver->nick && m.message == "gracias";
                        }),
            10000);
        QCOMPARE(sender->wallet().balance(), 0);
        QCOMPARE(sender->season().giftCount(true), 1);
        QCOMPARE(sender->season().giftCount(false), 0);
        QCOMPARE(sender->season().achievements(), QStringList{QStringLiteral("first_gift")});
    }
};

QTEST_MAIN(TestChatGiftsIntegration)
#include "tst_chat_gifts_integration.moc"
