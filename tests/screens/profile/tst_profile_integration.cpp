// The profile screen against the local network: another user over TLS, away and IRC operator,
// with their channel; no METADATA there, so no card; a nick nobody holds ends in the error view.
#include "screens/chat/chat_screen.h"
#include "screens/profile/profile_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "support/away_operator_scene.h"
#include "support/irc_test_kit.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"

#include <QApplication>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

// Starts one shared scene for the whole class, opens profiles through the chat screen and finds
// the resulting dialog among the visible ones. Both cases use the same connection, so they depend
// on initTestCase() having succeeded and on cleanup() removing the dialog of the case before.
// Replies come at network speed, so the final states are polled with their own limits.
class TestProfileIntegration : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Must stay above the references below: members are initialised in declaration order, and
    // these bind to parts of the scene. They refer to the pointers themselves, so they see what
    // start() fills in later.
    AwayOperatorScene scene;
    // The scene's parts under the names the cases use.
    std::unique_ptr<AppState> &app = scene.app;
    std::unique_ptr<ChatScreen> &screen = scene.screen;
    QString &bobNick = scene.bobNick;
    QString &channel = scene.channel;

private Q_SLOTS:
    void initTestCase()
    {
        const QString failed =
            scene.start(m_home.configPath() + QStringLiteral("/profile.json"), "fa", "fb", "#fq");
        if (!failed.isEmpty())
            QFAIL(qPrintable(failed));
    }
    void cleanupTestCase() { scene.stop(); }
    void cleanup()
    {
        // A profile left open would be found by visibleDialog() in the next case.
        closeOpenDialogs();
    }

    void profileOfASecureAwayOperator()
    {
        QVERIFY(!app->irc().supportsMetadata());
        screen->openProfile(bobNick);
        ProfileScreen *s = nullptr;
        // The assignment is repeated on each poll until a dialog is found.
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
        // filter() matches part of a string, so the operator title after the dot is left open.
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
