// The network's festive theme from a scripted IRC peer: the channel's metadata sets it (with
// the overlay), the administrators' flow sends the change and reads the server's answer, and a
// stored "Ignorar todos los privados" refuses a private message right after a restart.
#include "screens/settings/festive_admin_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/messages_notifier.h"
#include "state/settings/appearance_state.h"
#include "state/settings/festive_admin.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"
#include "ui/festive_overlay.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// Runs a whole AppState against a scripted IRC peer listening on a local port, so each test
// decides word for word what the server says. init() makes a fresh home, start() builds peer and
// app inside it and waits until the connection is registered, and cleanup() takes them down again.
// The tests then push METADATA or PRIVMSG lines from the peer, or act on the admin dialog and read
// what the app sent. Replies travel through the event loop, so effects of a line are polled for
// rather than checked at once.
class TestFestiveNetwork : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    // Kept between home and app: implicit destruction runs in reverse, which gives the same app,
    // peer, home order as cleanup().
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    std::unique_ptr<AppState> m_app;
    int m_n = 0;

    // Used both to seed the store and to configure the app, so the two must agree. Needs m_home,
    // so it is valid only between init() and cleanup().
    QString prefsPath() const
    {
        return m_home->configPath() + QStringLiteral("/tertulix/preferences.json");
    }

    // The default admin "ana" matches the nick "Ana" used below because admin nicks compare
    // without regard to case.
    void start(bool ignoreAll = false, QStringList admins = {QStringLiteral("ana")})
    {
        if (ignoreAll) {
            // A separate store, gone before the app is built: the app can learn the value only by
            // reading the file, as after a restart.
            PreferenceStore prefs(prefsPath());
            prefs.load();
            prefs.setBool(QLatin1String(IgnoreAllPrivatesNotifier::kKey), true);
        }
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister(QStringLiteral("peer.test"), true, {"draft/metadata-2"});
        AppState::Options o;
        NetworkConfig n = peerNetwork(m_peer->port());
        n.festiveAdminNicks = admins;
        o.irc.network = n;
        o.irc.timings.throttleIntervalMs = 20;
        o.preferencesPath = prefsPath();
        o.themes = UiTheme::themeList();
        m_app = std::make_unique<AppState>(std::move(o));
        // Set before connecting, so that no automatic join mixes with the scripted lines.
        m_app->irc().autoJoinDefaultChannel = false;
        AppearanceState::of(*m_app);
        // run() yields an empty string on success, so comparing with QString() prints the reason
        // when a step fails.
        QCOMPARE(run(m_app->irc().connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"),
                                          m_peer->port(), false)),
                 QString());
        QCOMPARE(run(m_app->irc().waitForRegistration()), QString());
        QTRY_VERIFY(m_app->irc().hasCapability(QStringLiteral("draft/metadata-2")));
    }

private Q_SLOTS:
    void init() { m_home = std::make_unique<TempHome>(); }

    // Dialogs go first, while the app they work on still exists. The home goes last because the
    // app's preferences file lives in it.
    void cleanup()
    {
        closeOpenDialogs();
        m_app.reset();
        m_peer.reset();
        m_home.reset();
    }

    void metadataBringsTheFestiveTheme()
    {
        start();
        QWidget area;
        area.resize(800, 600);
        FestiveOverlay *overlay = FestiveOverlay::attach(*m_app, &area);
        area.show();
        // The capital and the spaces around the value are deliberate: " Navidad " must still
        // select the theme.
        m_peer->send(QStringLiteral(":peer.test METADATA #parlanet parlanet.theme * : Navidad "));
        QTRY_COMPARE(m_app->theme().value().name, QStringLiteral("Navidad"));
        QCOMPARE(m_app->theme().value().primary, 0xFFC62828u);
        QTRY_VERIFY(overlay->isActive());
        QCOMPARE(overlay->glyphs().size(), 16);

        // A value naming no festivity, then the key removed: the user's own theme again.
        m_peer->send(QStringLiteral(":peer.test METADATA #parlanet parlanet.theme * :desconocido"));
        QTRY_COMPARE(m_app->theme().value().name, QStringLiteral("Oscuro"));
        // Checked without polling: once the theme has changed back, the overlay must already be
        // off.
        QVERIFY(!overlay->isActive());
        // A valid theme is set again first; otherwise "Oscuro" would already be showing and the
        // removal below would prove nothing.
        m_peer->send(QStringLiteral(":peer.test METADATA #parlanet parlanet.theme * :verano"));
        QTRY_COMPARE(m_app->theme().value().name, QStringLiteral("Verano"));
        m_peer->send(QStringLiteral(":peer.test METADATA #parlanet parlanet.theme *"));
        QTRY_COMPARE(m_app->theme().value().name, QStringLiteral("Oscuro"));
    }

    void adminChangeTakenOrRefused_data()
    {
        QTest::addColumn<int>("card"); // 0: "Ninguno"
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("answer"); // empty: the server says nothing
        QTest::addColumn<QString>("notice");
        QTest::newRow("carnaval taken")
            << 5 << "METADATA #parlanet SET parlanet.theme :carnaval"
            << ":peer.test METADATA #parlanet parlanet.theme * :carnaval"
            << "Tema festivo de la red: Carnaval";
        // Clearing is a SET with no value at all, and the server confirms it with a line that also
        // ends after the "*".
        QTest::newRow("none taken") << 0 << "METADATA #parlanet SET parlanet.theme"
                                    << ":peer.test METADATA #parlanet parlanet.theme *"
                                    << "Tema festivo de la red: Ninguno";
        QTest::newRow("refused") << 1 << "METADATA #parlanet SET parlanet.theme :navidad" << ""
                                 << "";
    }

    void adminChangeTakenOrRefused()
    {
        QFETCH(int, card);
        QFETCH(QString, sent);
        QFETCH(QString, answer);
        QFETCH(QString, notice);
        start();
        // With "reyes" in force, the server's empty answer is a real change from "reyes" to none.
        if (card == 0) { // something to clear first
            m_peer->send(QStringLiteral(":peer.test METADATA #parlanet parlanet.theme * :reyes"));
            QTRY_COMPARE(FestiveAdmin::networkThemeId(m_app->irc()), QStringLiteral("reyes"));
        }
        QWidget screen;
        screen.resize(600, 400);
        screen.show();
        FestiveAdmin::Timings fast;
        fast.pollMs = 20;
        // Detached, because the flow waits for the user: the test has to carry on and click in the
        // dialog itself.
        StartUp::runDetached(runFestiveAdmin(*m_app, &screen, fast), QStringLiteral("test"));
        auto *dialog = visibleDialog<FestiveAdminDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->cards().size(), 9);
        QVERIFY(unnamedControls(dialog).isEmpty());
        dialog->cards().at(card)->click();
        dialog->findChild<QPushButton *>("applyFestive")->click();
        // A timeout becomes an empty string, which fails the comparison and shows the line that
        // was expected.
        QCOMPARE(m_peer->waitForLine(QStringLiteral("METADATA #parlanet SET")).value_or(QString()),
                 sent);
        if (!answer.isEmpty()) {
            // Sent only after the SET line arrived, so the notice reflects the server's
            // confirmation and not the click.
            m_peer->send(answer);
            QTRY_VERIFY(ToastNotice::current(&screen));
            QCOMPARE(ToastNotice::current(&screen)->text(), notice);
        } else {
            // The peer stays silent here: the flow must give up polling by itself and report the
            // change as refused.
            QTRY_VERIFY(screen.findChild<QMessageBox *>("festiveRefused"));
            auto *box = screen.findChild<QMessageBox *>("festiveRefused");
            QCOMPARE(box->windowTitle(), QStringLiteral("El servidor no aceptó el cambio"));
            QVERIFY(box->text().contains(QStringLiteral("operador (@) del canal o IRCop")));
        }
    }

    void notAnAdminNeverSeesThePicker()
    {
        // The only admin is "bob" while the app signs on as "Ana".
        start(false, {QStringLiteral("bob")});
        QVERIFY(!FestiveAdmin::isAdmin(QStringLiteral("Ana"), m_app->irc().network()));
        QVERIFY(FestiveAdmin::isAdmin(QStringLiteral("BOB"), m_app->irc().network()));
        QVERIFY(!FestiveAdmin::isAdmin(QString(), m_app->irc().network()));
        QWidget screen;
        screen.show();
        // It ends before any wait: nothing opens.
        StartUp::runDetached(runFestiveAdmin(*m_app, &screen), QStringLiteral("test"));
        QVERIFY(!screen.findChild<FestiveAdminDialog *>());
    }

    void ignoreAllPrivatesAfterARestart()
    {
        start(true);
        QVERIFY(m_app->irc().ignoreAllPrivateMessages);
        m_peer->send(QStringLiteral(":Bob!b@host.test PRIVMSG Ana :hola, ¿estás?"));
        // The automatic reply shows that the private line was handled, so its absence from the
        // messages below means it was refused, not that it is still on its way.
        QVERIFY(m_peer->waitForLine(QStringLiteral("NOTICE Bob :Este usuario tiene protegido")));
        for (const ChatMessage &m : m_app->messages().messages())
            QVERIFY(m.message != QStringLiteral("hola, ¿estás?"));
    }
};

QTEST_MAIN(TestFestiveNetwork)
#include "tst_festive_network.moc"
