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
#include "support/chat_clients.h"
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

struct Client : ChatClient
{
    ManualClock clock;

    GpWallet &wallet() const { return SeasonStats::walletOf(*app); }
    SeasonStats &season() const { return SeasonStats::of(*app); }
    GiftPanel *giftPanel() const { return chat()->findChild<GiftPanel *>(); }
};

} // namespace

class TestChatGiftsIntegration : public QObject
{
    Q_OBJECT

    std::optional<LocalNetwork> m_network;
    TempHome m_home;

    std::unique_ptr<Client> client(const QString &nick, const QString &channel)
    {
        std::unique_ptr<Client> c =
            ChatClient::start<Client>(*m_network, m_home, nick, {}, {1000, 720}, [](Client &made) {
                made.wallet().setClock(made.clock.clock());
                made.wallet().setTimings({3'600'000}); // the test ticks the accrual itself
                made.season().setClock(made.clock.clock());
            });
        if (!c || !c->openChannel(channel))
            return nullptr;
        c->chat()->screenState().showConversation(channel.toLower());
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_network = LocalNetwork::fromEnvironment();
        if (!m_network)
            QFAIL(LocalNetwork::kNotRunning);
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
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(sender->app->irc().chat(key)->messages.cbegin(),
                                             sender->app->irc().chat(key)->messages.cend(),
                                             [&](const ChatMessage &m) {
                                                 return m.nick == receiver->nick &&
                                                        m.message == "gracias";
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
