// Gifts and the season as a user reaches them on the wired chat screen (AppRoot after login,
// a scripted IRC server, the leaderboard on a local HTTP peer, the session's time on a clock
// the test moves): the gift panel from the user and channel sheets, the confirmation and the
// line that goes out, gifts that arrive (and those that must not count), the season screen
// from Ctrl+Shift+R and from the settings.
#include "app/app_root.h"
#include "screens/channel/channel_dialogs.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/member_panel.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/gift_panel.h"
#include "screens/people/user_options_sheet.h"
#include "screens/settings/season_screen.h"
#include "screens/settings/settings_window.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "state/economy/gp_wallet.h"
#include "state/economy/level_curve.h"
#include "state/economy/season_stats.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/manual_clock.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"
#include "ui/effects/chat_effect_overlay.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_list_view.h"
#include "ui/toast_notice.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// U+200B, the zero-width space. It frames the GIFT text in channel messages, both in the line
// expected from the client and in those the peer sends.
const QChar kZw(0x200B);

// Searches by the gift's exact name and returns null if no cell has it.
GiftCell *cellNamed(GiftPanel *panel, const QString &name)
{
    for (GiftCell *c : panel->cells()) {
        if (c->gift().name == name)
            return c;
    }
    return nullptr;
}

} // namespace

// init() and cleanup() give each test, and each data row, a new IRC peer and a newly opened
// client. The web peer, the clock and the home directory live for the whole run, so time moved by
// one test stays moved for the next; tests therefore rely on elapsed time or set the clock
// themselves.
class TestChatGifts : public QObject
{
    Q_OBJECT

    TempHome m_home;
    LocalHttpPeer m_web;
    // Noon on 20 March 2026 makes the season "2026-03". The few minutes that the gift tests add
    // stay well inside that month.
    ManualClock m_clock{Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 20), QTime(12, 0)))};
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    ScriptedChatClient m_client;

    ChatScreen *chat() const { return m_client.chat(); }
    ComposerArea *composer() const { return m_client.composer(); }
    GiftPanel *giftPanel() const { return chat()->findChild<GiftPanel *>(); }
    // Looked up on each call, because the app behind it is replaced for every test. The setup
    // callback in init() already uses it, so m_client.app must be set by the time that callback
    // runs.
    GpWallet &wallet() const { return SeasonStats::walletOf(*m_client.app); }
    SeasonStats &season() const { return SeasonStats::of(*m_client.app); }

    QString toastText() const
    {
        // No toast on screen gives an empty string, so callers can poll the text without checking
        // for null.
        ToastNotice *t = ToastNotice::current(m_client.root.get());
        return t ? t->text() : QString();
    }

    void joinMember(const QString &nick)
    {
        // The server line alone is not enough: the test goes on only when the client's member list
        // holds the nick.
        m_peer->send(QStringLiteral(":%1!u@peer.test JOIN #sala").arg(nick));
        QTRY_VERIFY(m_client.app->irc().chat(QStringLiteral("#sala"))->listedNick(nick));
    }

    // The bodies of the score posts so far (the web peer hears other endpoints too).
    QList<QJsonObject> leaderboardPosts() const
    {
        QList<QJsonObject> out;
        for (const LocalHttpPeer::Request &r : m_web.requests()) {
            if (r.method == "POST" && r.path == QLatin1String("/leaderboard.php"))
                out.append(QJsonDocument::fromJson(r.body).object());
        }
        return out;
    }
    // The last request wins, and the result is empty if the ranking was never asked for.
    QString leaderboardSeasonAsked() const
    {
        QString season;
        for (const LocalHttpPeer::Request &r : m_web.requests()) {
            if (r.method == "GET" && r.path == QLatin1String("/leaderboard.php"))
                season = r.query.queryItemValue(QStringLiteral("season"));
        }
        return season;
    }

    // One minute of session and the accrual's tick: 50 GP.
    void earnOneMinute()
    {
        // The clock must move before accrue(), which credits by the session time it finds. The
        // exact check for 50 means that this helper fits only a wallet that starts at 0.
        m_clock.advanceMs(60'000);
        wallet().accrue();
        QCOMPARE(wallet().balance(), 50);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_web.listen()); }

    void init()
    {
        // The web peer outlives each test, so old requests are dropped and both answers are set
        // again; one test replaces the ranking with an empty one.
        m_web.clearRequests();
        m_web.setResponse("POST", QStringLiteral("/leaderboard.php"),
                          LocalHttpPeer::Response::of("{}"));
        // Eva's entry has no level on purpose: the season screen has to show her as N1.
        m_web.setResponse(
            "GET", QStringLiteral("/leaderboard.php"),
            LocalHttpPeer::Response::of(
                R"({"entries":[{"nick":"Ana","points":3000,"level":7},{"nick":"Bob","points":900,"level":3},{"nick":"Eva","points":10},{"nick":"Leo","points":5,"level":1}]})"));
        // The peer must be listening before the client options are built from it.
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister(QStringLiteral("peer.test"), true, {});
        m_peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                        {QStringLiteral(":{nick}!u@peer.test JOIN \\1")});
        AppState::Options o = ScriptedChatClient::options(*m_peer, m_home);
        o.irc.network->webApiBase = m_web.baseUrl().toString();
        // The callback runs while the client is being opened, early enough for the session's start
        // to be taken from the test's clock instead of real time.
        QVERIFY(m_client.open(std::move(o), {1100, 760}, [this](AppState &) {
            // Before the chat screen starts the session.
            wallet().setClock(m_clock.clock());
            // The accrual's tick is driven by the test (accrue()), never by a timer.
            wallet().setTimings({3'600'000});
            // Wallet and season share one clock, so earned time and the current month move
            // together.
            season().setClock(m_clock.clock());
        }));
        // login() reports in a string, and an empty one means success; comparing it prints the
        // reason when it fails.
        QCOMPARE(m_client.login(*m_peer, QStringLiteral("Nacho"), {QStringLiteral("#sala")}),
                 QString());
        // Throws away the lines of the login, so that later checks see only what the test itself
        // caused.
        m_peer->takeNewLines();
    }

    void cleanup()
    {
        // The client goes first, while the peer it is connected to still exists.
        m_client.close();
        m_peer.reset();
    }

    // "Enviar Regalo" on Ana: the panel with her nick; after a minute "Mate" is out of reach,
    // "Rosa" is confirmed and goes to the channel; the points, the first achievement and the
    // leaderboard follow.
    void giftFromTheUserSheet()
    {
        joinMember(QStringLiteral("Ana"));
        // Emits the panel's signal directly, which stands for activating Ana's row; the sheet is
        // then expected without a wait.
        Q_EMIT chat()->memberPanel()->memberActivated(QStringLiteral("Ana"));
        UserOptionsSheet *sheet = visibleDialog<UserOptionsSheet>();
        QVERIFY(sheet);
        QPushButton *entry = sheet->entryButton(QStringLiteral("gift"));
        QVERIFY(entry && entry->isEnabled());
        QTest::mouseClick(entry, Qt::LeftButton);
        QTRY_VERIFY(giftPanel() && giftPanel()->isVisible());
        QCOMPARE(giftPanel()->recipientField()->text(), QStringLiteral("Ana"));
        QCOMPARE(giftPanel()->cells().size(), 16);
        QCOMPARE(unnamedControls(giftPanel()), QStringList());
        QCOMPARE(wallet().balance(), 0);

        earnOneMinute();
        // The text is trimmed because only the amount matters here, not any padding of the badge.
        QTRY_COMPARE(giftPanel()->balanceBadge()->text().trimmed(), QStringLiteral("♦ 50 GP"));
        // Mate costs 60 GP and the wallet holds 50. The cell still takes the click, but answers
        // with a toast instead of the confirmation.
        GiftCell *mate = cellNamed(giftPanel(), QStringLiteral("Mate"));
        QVERIFY(mate && !mate->affordable());
        QTest::mouseClick(mate, Qt::LeftButton);
        QTRY_COMPARE(toastText(), QStringLiteral("Necesitas 60 GP para Mate (tienes 50 GP)"));
        QVERIFY(!visibleDialog<GiftConfirmDialog>());

        // The spaces around the nick must be gone both in the confirmation and in the line sent to
        // the channel.
        giftPanel()->recipientField()->setText(QStringLiteral("  Ana  "));
        QTest::mouseClick(cellNamed(giftPanel(), QStringLiteral("Rosa")), Qt::LeftButton);
        GiftConfirmDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = visibleDialog<GiftConfirmDialog>()));
        QCOMPARE(confirm->recipient(), QStringLiteral("Ana"));
        // Rosa costs 50 of the 50 GP, so 0 remain. Spending the whole balance is allowed, hence
        // the enabled button.
        QCOMPARE(confirm->remainingLabel()->text(), QStringLiteral("♦ 0 GP"));
        QVERIFY(confirm->sendButton()->isEnabled());
        QCOMPARE(unnamedControls(confirm), QStringList());
        saveSnapshot(confirm, QStringLiteral("gift_confirm"));
        QTest::mouseClick(confirm->sendButton(), Qt::LeftButton);

        // The fields between the bars are emoji, name, price, sender and recipient. The gift goes
        // to the channel as an ordinary PRIVMSG, and the recipient is named only in the last
        // field.
        const QString expected = QStringLiteral("PRIVMSG #sala :") + kZw +
                                 QStringLiteral("GIFT 🌹|Rosa|50|Nacho|Ana") + kZw;
        QVERIFY(m_peer->waitForLine(expected, 10'000));
        QTRY_VERIFY(!giftPanel()->isVisible());
        QCOMPARE(wallet().balance(), 0);
        QVERIFY(season().achievements().contains(QStringLiteral("first_gift")));
        // Sending a 50 GP gift brings 25 season points; receiving one brings the full 50, as
        // giftsArriving() checks.
        QCOMPARE(season().seasonPoints(), 25);
        // The argument selects the direction: true counts gifts sent, false counts gifts received.
        QCOMPARE(season().giftCount(true), 1);
        QTRY_VERIFY(ChatEffectOverlay::current(chat()));
        // The sender sees the same effect line as a receiver would, with the sender's own nick in
        // it.
        QCOMPARE(ChatEffectOverlay::current(chat())->line(),
                 QStringLiteral("Nacho te ha enviado un regalo!"));
        // The score is posted asynchronously, so the body can be read only after a request has
        // reached the web peer.
        QTRY_VERIFY_WITH_TIMEOUT(!leaderboardPosts().isEmpty(), 10'000);
        const QJsonObject posted = leaderboardPosts().first();
        QCOMPARE(posted.value(QStringLiteral("nick")).toString(), QStringLiteral("Nacho"));
        QCOMPARE(posted.value(QStringLiteral("points")).toInt(), 25);
        QCOMPARE(posted.value(QStringLiteral("season")).toString(), QStringLiteral("2026-03"));
        // The next accrual tick brings the minute's 50 GP back.
        m_clock.advanceMs(30'000);
        // The clock now stands 90 s after the session's start, one full minute and a half. The
        // gift had taken the balance to 0, and this tick is expected to bring it to 50 again.
        wallet().accrue();
        QCOMPARE(wallet().balance(), 50);
    }

    // "Enviar Regalo al Canal": the panel with an empty field; a gift without a nick, or with a
    // nick that is no single nick, goes nowhere; "Cancelar" charges nothing; the close button
    // hides the panel.
    void giftFromTheChannelSheet()
    {
        // With 50 GP, Rosa is affordable, so the refusals below can come only from the nick and
        // not from the balance.
        earnOneMinute();
        Q_EMIT chat()->memberPanel()->settingsRequested();
        ChannelSettingsSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = visibleDialog<ChannelSettingsSheet>()));
        QTest::mouseClick(sheet->entryButton(QStringLiteral("gift")), Qt::LeftButton);
        QTRY_VERIFY(giftPanel() && giftPanel()->isVisible());
        QCOMPARE(giftPanel()->recipientField()->text(), QString());
        saveSnapshot(m_client.root.get(), QStringLiteral("gift_panel"));

        GiftCell *rosa = cellNamed(giftPanel(), QStringLiteral("Rosa"));
        // A field with only spaces counts as empty and gets the "write a nick" notice, not the
        // "not valid" one.
        giftPanel()->recipientField()->setText(QStringLiteral("   "));
        QTest::mouseClick(rosa, Qt::LeftButton);
        QTRY_COMPARE(chat()->noticeText(), QStringLiteral("Escribe el nick del destinatario"));
        // The bar separates the fields of a GIFT line, so a nick containing one would shift the
        // fields for whoever reads it.
        giftPanel()->recipientField()->setText(QStringLiteral("Ana|Bob"));
        QTest::mouseClick(rosa, Qt::LeftButton);
        QTRY_COMPARE(chat()->noticeText(), QStringLiteral("El nick del destinatario no es válido"));
        QVERIFY(!visibleDialog<GiftConfirmDialog>());

        giftPanel()->recipientField()->setText(QStringLiteral("Bob"));
        QTest::mouseClick(rosa, Qt::LeftButton);
        GiftConfirmDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = visibleDialog<GiftConfirmDialog>()));
        // Cancelling closes only the confirmation: the balance stays at 50 and the gift panel
        // stays open for another try.
        QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<GiftConfirmDialog>());
        QCOMPARE(wallet().balance(), 50);
        QVERIFY(giftPanel()->isVisible());

        QTest::mouseClick(giftPanel()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!giftPanel()->isVisible());
        QCOMPARE(wallet().balance(), 50);
        QVERIFY(!pingThrough(*m_peer) ||
                linesStartingWith(m_peer->takeNewLines(), QStringLiteral("PRIVMSG")).isEmpty());
    }

    // A gift line from the network: counted only for us, from the nick that wrote it, once.
    void giftsArriving_data()
    {
        // Columns: the raw server line, the GP it must credit, and the effect text it must show,
        // which is empty when the line has to be ignored.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("credit");
        QTest::addColumn<QString>("shown");
        const QString zw(kZw);
        QTest::newRow("to us") << QStringLiteral(":Ana!u@peer.test PRIVMSG #sala :") + zw +
                                      QStringLiteral("GIFT 🌹|Rosa|50|Ana|Nacho") + zw
                               << 50 << QStringLiteral("Ana te ha enviado un regalo!");
        // An empty recipient field addresses the whole channel, so we are credited as well.
        QTest::newRow("to everybody") << QStringLiteral(":Ana!u@peer.test PRIVMSG #sala :") + zw +
                                             QStringLiteral("GIFT 💣|Bomba|400|Ana|") + zw
                                      << 400 << QStringLiteral("Ana te ha enviado un regalo!");
        // The same fields arrive between \001 marks in a private message. The recipient is written
        // "nacho", so our nick has to match regardless of case.
        QTest::newRow("as CTCP, privately")
            << QStringLiteral(":Ana!u@peer.test PRIVMSG Nacho :\001GIFT 🎁|Regalo|120|Ana|nacho\001")
            << 120 << QStringLiteral("Ana te ha enviado un regalo!");
        // The price comes from the sender and is not taken at its word: 99999999 credits 30 GP,
        // although the effect is still shown.
        QTest::newRow("price beyond any gift")
            << QStringLiteral(":Ana!u@peer.test PRIVMSG #sala :") + zw +
                   QStringLiteral("GIFT 💣|Bomba|99999999|Ana|Nacho") + zw
            << 30 << QStringLiteral("Ana te ha enviado un regalo!");
        // Eve wrote the line, but its sender field says Ana. The two must agree, otherwise neither
        // credit nor effect follows.
        QTest::newRow("in someone else's name")
            << QStringLiteral(":Eve!u@peer.test PRIVMSG #sala :") + zw +
                   QStringLiteral("GIFT 💣|Bomba|400|Ana|Nacho") + zw
            << 0 << QString();
        QTest::newRow("to someone else") << QStringLiteral(":Ana!u@peer.test PRIVMSG #sala :") +
                                                zw + QStringLiteral("GIFT 💣|Bomba|400|Ana|Bob") +
                                                zw
                                         << 0 << QString();
        // The empty recipient would include us if the line came from someone else; our own nick as
        // its author is what rules it out.
        QTest::newRow("our own, echoed") << QStringLiteral(":Nacho!u@peer.test PRIVMSG #sala :") +
                                                zw + QStringLiteral("GIFT 🌹|Rosa|50|Nacho|") + zw
                                         << 0 << QString();
    }
    void giftsArriving()
    {
        QFETCH(QString, line);
        QFETCH(int, credit);
        QFETCH(QString, shown);
        m_peer->send(line);
        // A round trip after the line ensures that the client has processed it. The rows with
        // credit 0 need this, since their balance check would pass even before the line arrived.
        QVERIFY(pingThrough(*m_peer));
        QTRY_COMPARE(wallet().balance(), credit);
        QCOMPARE(season().giftCount(false), credit > 0 ? 1 : 0);
        // A received gift adds its whole credit to the season: 400 GP give 400 points, and an
        // ignored line gives none.
        QCOMPARE(season().seasonPoints(), credit);
        // The own name's badge follows the season's level.
        auto *list = chat()->findChild<MessageListView *>();
        QVERIFY(list);
        // The badge is updated after the credit, so it is polled. A missing level counts as 0 in
        // this comparison.
        QTRY_COMPARE(list->delegate()->rowStyle().context.ownLevel.value_or(0),
                     LevelCurve::levelFor(credit));
        // An ignored line must not create an overlay at all; null then gives the empty text of its
        // row.
        ChatEffectOverlay *overlay = ChatEffectOverlay::current(chat());
        QCOMPARE(overlay ? overlay->line() : QString(), shown);
        if (credit > 0)
            QTRY_VERIFY_WITH_TIMEOUT(!leaderboardPosts().isEmpty(), 10'000);
    }

    // Ctrl+Shift+R opens the season: 1219 points are level 4, one point short of 5; the
    // ranking from the network; the first achievement. A new month starts at level 1.
    void seasonScreenFromTheShortcut()
    {
        // Writes a saved season straight into the preferences. The stored month equals the clock's
        // month; with a different one the points would be dropped, as the second half of the test
        // shows.
        PreferenceStore &prefs = m_client.app->preferences();
        prefs.setString(QStringLiteral("economy_season_v1"), QStringLiteral("2026-03"));
        prefs.setInt(QStringLiteral("economy_rank_v1"), 1219);
        prefs.setInt(QStringLiteral("economy_gifts_sent_v1"), 3);
        prefs.setStringList(QStringLiteral("economy_achievements_v1"),
                            {QStringLiteral("first_gift")});
        // Qt delivers a window shortcut only in the active window, so the chat screen is activated
        // before the key press.
        chat()->activateWindow();
        QTest::keyClick(chat(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        SeasonScreen *screen = nullptr;
        QTRY_VERIFY((screen = visibleDialog<SeasonScreen>()));
        // The ranking comes over HTTP, so its lines may be read only when loading has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), 10'000);
        QCOMPARE(screen->levelText(), QStringLiteral("Nivel 4"));
        QCOMPARE(screen->remainingText(), QStringLiteral("Faltan 1 pts para el nivel 5"));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("seasonSent"))->text(),
                 QStringLiteral("🎁 3"));
        // The first three places get medals and the rest a number. The extra parentheses keep the
        // commas of the list from splitting the macro's arguments.
        QCOMPARE(screen->rankingLines(),
                 (QStringList{QStringLiteral("🥇 Ana  N7 · 3000 pts"),
                              QStringLiteral("🥈 Bob  N3 · 900 pts"),
                              QStringLiteral("🥉 Eva  N1 · 10 pts"),
                              QStringLiteral("4. Leo  N1 · 5 pts")}));
        // value() gives an empty string for an index that does not exist, so a short list fails
        // the comparison instead of crashing.
        QCOMPARE(screen->achievementLines().value(0),
                 QStringLiteral("🎁 Regalo estreno: conseguido"));
        // Level 4 leaves this one locked, even though only a single point is missing.
        QCOMPARE(screen->achievementLines().value(3), QStringLiteral("⭐ Nivel 5: bloqueado"));
        QCOMPARE(leaderboardSeasonAsked(), QStringLiteral("2026-03"));
        QCOMPARE(unnamedControls(screen), QStringList());
        saveSnapshot(screen, QStringLiteral("season_screen"));
        screen->accept();
        QTRY_VERIFY(!visibleDialog<SeasonScreen>());

        // Half an hour into April, with the client still running: the season has to change without
        // a restart.
        m_clock.set(Timestamp::fromDateTime(QDateTime(QDate(2026, 4, 1), QTime(0, 30))));
        // An answer without entries must lead to an empty ranking with its placeholder label, and
        // still end the loading.
        m_web.setResponse("GET", QStringLiteral("/leaderboard.php"),
                          LocalHttpPeer::Response::of("{}"));
        screen = chat()->openSeasonScreen();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), 10'000);
        QCOMPARE(screen->levelText(), QStringLiteral("Nivel 1"));
        QCOMPARE(screen->rankingLines(), QStringList());
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("seasonRankingEmpty")));
        QCOMPARE(screen->achievementLines().value(0),
                 QStringLiteral("🎁 Regalo estreno: bloqueado"));
        // The new month also resets the stored points from 1219 to 0, not just the level on the
        // screen.
        QCOMPARE(prefs.getInt(QStringLiteral("economy_rank_v1")), 0);
        screen->accept();
    }

    // The settings home's "Temporada y logros" opens the same screen.
    void seasonScreenFromTheSettings()
    {
        chat()->openSettings(QStringLiteral("settings"));
        SettingsWindow *settings = nullptr;
        QTRY_VERIFY((settings = visibleDialog<SettingsWindow>()));
        auto *row = settings->findChild<QPushButton *>(QStringLiteral("home_season"));
        QVERIFY(row && row->isEnabled());
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY(visibleDialog<SeasonScreen>());
        // The season screen is closed before the settings window it was opened from, so no dialog
        // stays open for cleanup().
        visibleDialog<SeasonScreen>()->accept();
        settings->reject();
    }
};

QTEST_MAIN(TestChatGifts)
#include "tst_chat_gifts.moc"
