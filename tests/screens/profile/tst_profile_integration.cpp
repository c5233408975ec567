// The profile screen against the local network: another user over TLS, away and IRC operator,
// with their channel; no METADATA there, so no card; a nick nobody holds ends in the error view.
#include "screens/chat/chat_screen.h"
#include "screens/profile/profile_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "support/irc_test_kit.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"

#include <QApplication>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

class TestProfileIntegration : public QObject
{
    Q_OBJECT

    TempHome m_home;
    NetworkConfig network;
    std::unique_ptr<AppState> app;
    std::unique_ptr<ChatScreen> screen;
    std::unique_ptr<IRCService> bob;
    QString anaNick, bobNick, channel;

private Q_SLOTS:
    void initTestCase()
    {
        const QString host = env("TERTULIX_IRC_HOST");
        const int plainPort = env("TERTULIX_IRC_PLAIN_PORT").toInt();
        const int tlsPort = env("TERTULIX_IRC_TLS_PORT").toInt();
        if (host.isEmpty() || plainPort == 0 || env("TERTULIX_NETWORK_CONFIG").isEmpty() ||
            env("TERTULIX_OPER_NAME").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        network = NetworkConfig::load();
        anaNick = uniqueNick("fa");
        bobNick = uniqueNick("fb");
        channel = uniqueNick("#fq");

        IRCService::Options bo;
        bo.network = network;
        bob = std::make_unique<IRCService>(bo);
        bob->autoJoinDefaultChannel = false;
        QCOMPARE(run(bob->connect(host, bobNick, tlsPort, true)), QString());
        QCOMPARE(run(bob->waitForRegistration()), QString());
        bob->joinChannel(channel);
        QTRY_VERIFY(bob->isJoined(IRCService::normalizeChannel(channel)));
        QVERIFY(operUp(*bob));
        QVERIFY(bob->sendRaw(QStringLiteral("AWAY :en la radio")));

        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/profile.json");
        o.irc.network = network;
        app = std::make_unique<AppState>(std::move(o));
        app->irc().autoJoinDefaultChannel = false;
        QCOMPARE(run(app->irc().connect(host, anaNick, plainPort, false)), QString());
        QCOMPARE(run(app->irc().waitForRegistration()), QString());
        screen = std::make_unique<ChatScreen>(*app);
        screen->resize(1100, 750);
        screen->show();
    }
    void cleanupTestCase()
    {
        screen.reset();
        if (app)
            run(app->irc().disconnect(QStringLiteral("adiós")));
        if (bob)
            run(bob->disconnect(QStringLiteral("adiós")));
        app.reset();
        bob.reset();
    }
    void cleanup()
    {
        closeOpenDialogs();
    }

    void profileOfASecureAwayOperator()
    {
        QVERIFY(!app->irc().supportsMetadata());
        screen->openProfile(bobNick);
        ProfileScreen *s = nullptr;
        QTRY_VERIFY((s = visibleDialog<ProfileScreen>()));
        QTRY_COMPARE_WITH_TIMEOUT(s->shownState(), QStringLiteral("content"), 8000);
        const QStringList texts = s->shownTexts();
        QVERIFY2(texts.contains(QStringLiteral("Conexión: Segura (SSL/TLS)")),
                 qPrintable(texts.join('|')));
        QVERIFY(s->sectionTitles().contains(QStringLiteral("Canales (1)")));
        QVERIFY(s->sectionTitles().contains(QStringLiteral("Estado")));
        QVERIFY(texts.contains(QStringLiteral("Mensaje de Ausencia: en la radio")));
        QVERIFY(!s->sectionTitles().contains(QStringLiteral("Ficha")));
        QVERIFY(s->badges().contains(QStringLiteral("Ausente")));
        QVERIFY(!s->badges().filter(QStringLiteral("Staff Parlanet · ")).isEmpty());
        QVERIFY(unnamedControls(s).isEmpty());
        saveSnapshot(s, QStringLiteral("profile_screen_network"));
    }

    void nobodyEndsInTheErrorView()
    {
        screen->openProfile(uniqueNick("nadie"));
        ProfileScreen *s = nullptr;
        QTRY_VERIFY((s = visibleDialog<ProfileScreen>()));
        QCOMPARE(s->shownState(), QStringLiteral("loading"));
        QTRY_COMPARE_WITH_TIMEOUT(s->shownState(), QStringLiteral("error"), 5000);
    }
};

QTEST_MAIN(TestProfileIntegration)
#include "tst_profile_integration.moc"
