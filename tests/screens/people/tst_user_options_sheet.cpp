// "Opciones de usuario" from a member row, with the scripted server: the entries, the kiss in a
// channel and in a private chat, the private chat, WHOIS of a robot, ignoring.
#include "screens/chat/chat_screen.h"
#include "screens/chat/member_panel.h"
#include "screens/people/user_options_sheet.h"
#include "screens/people/whois_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

class TestUserOptionsSheet : public QObject
{
    Q_OBJECT

    TempHome m_home;
    int m_n = 0;
    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<AppState> app;
    std::unique_ptr<ChatScreen> screen;

    void start()
    {
        peer->autoRegister();
        peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                      {QStringLiteral(":{nick}!u@peer.test JOIN \\1"),
                       QStringLiteral(":peer.test 353 {nick} = \\1 :{nick} Ana RadioBot"),
                       QStringLiteral(":peer.test 366 {nick} \\1 :End of /NAMES list.")});
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/u%1.json").arg(++m_n);
        o.irc.timings.throttleIntervalMs = 20;
        o.irc.network = peerNetwork(peer->port());
        app = std::make_unique<AppState>(std::move(o));
        app->irc().autoJoinDefaultChannel = false;
        app->preferences().setString(QStringLiteral("notification_custom_actions_v1"),
                                     QStringLiteral(R"([{"emoji":"🌹","label":"rosa"}])"));
        QCOMPARE(run(app->irc().connect(QStringLiteral("127.0.0.1"), QStringLiteral("Nacho"),
                                        peer->port(), false)),
                 QString());
        QCOMPARE(run(app->irc().waitForRegistration()), QString());
        screen = std::make_unique<ChatScreen>(*app);
        screen->resize(1100, 750);
        screen->show();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QTRY_VERIFY(app->irc().isJoined(QStringLiteral("#sala")));
        QTRY_VERIFY(app->irc().chat(QStringLiteral("#sala"))->listedNick(QStringLiteral("Ana")));
    }

    UserOptionsSheet *openFor(const QString &nick)
    {
        Q_EMIT screen->memberPanel()->memberActivated(nick);
        return visibleDialog<UserOptionsSheet>();
    }

private Q_SLOTS:
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
    }
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(w))
                w->close();
        }
        screen.reset();
        app.reset();
        peer.reset();
    }

    void kissInAChannel()
    {
        start();
        UserOptionsSheet *sheet = openFor(QStringLiteral("Ana"));
        QVERIFY(sheet);
        QCOMPARE(sheet->entryTitles().mid(0, 2), (QStringList{"Mensaje privado", "Susurrar"}));
        QVERIFY(!sheet->entryButton(QStringLiteral("gift"))->isEnabled());
        QVERIFY(!sheet->entryButton(QStringLiteral("gift"))->toolTip().isEmpty());
        QVERIFY(unnamedControls(sheet).isEmpty());
        QTest::mouseClick(sheet->entryButton(QStringLiteral("actions")), Qt::LeftButton);
        QVERIFY(sheet->actionButton(QStringLiteral("🌹")));
        QVERIFY(sheet->actionButton(QStringLiteral("💋"))->isVisible());
        QApplication::processEvents();
        saveSnapshot(sheet, QStringLiteral("user_options_sheet"));
        QTest::mouseClick(sheet->actionButton(QStringLiteral("💋")), Qt::LeftButton);
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG #sala :\x01"
                                                 "ACTION 💋 Ana\x01")));
        QTRY_VERIFY(!visibleDialog<UserOptionsSheet>());
        QCOMPARE(screen->noticeText(), QStringLiteral("kiss enviado a Ana 💋"));
    }

    void privateChatOpensUnderTheLowerCasedNick()
    {
        start();
        QTest::mouseClick(openFor(QStringLiteral("Ana"))->entryButton(QStringLiteral("private")),
                          Qt::LeftButton);
        QCOMPARE(screen->screenState().openTarget(), std::optional<QString>(QStringLiteral("ana")));
        QVERIFY(app->irc().chat(QStringLiteral("ana")));
        // In the private chat the custom action goes out alone, without the nick.
        UserOptionsSheet *sheet = openFor(QStringLiteral("Ana"));
        QVERIFY(!sheet->entryButton(QStringLiteral("whisper")));
        sheet->entryButton(QStringLiteral("actions"))->click();
        QTest::mouseClick(sheet->actionButton(QStringLiteral("🌹")), Qt::LeftButton);
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG ana :\x01"
                                                 "ACTION 🌹\x01")));
        QCOMPARE(screen->noticeText(), QStringLiteral("rosa enviado a Ana 🌹"));
    }

    void whoisAndIgnore()
    {
        start();
        QTest::mouseClick(openFor(QStringLiteral("RadioBot"))->entryButton(QStringLiteral("whois")),
                          Qt::LeftButton);
        QCOMPARE(screen->noticeText(),
                 QStringLiteral("Los bots no responden a WHOIS. No se realizará la consulta para "
                                "RadioBot."));
        QTest::mouseClick(openFor(QStringLiteral("Ana"))->entryButton(QStringLiteral("whois")),
                          Qt::LeftButton);
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Ana")));
        QVERIFY(visibleDialog<WhoisWaitingDialog>());
        QCOMPARE(screen->noticeText(), QStringLiteral("Solicitando información de Ana..."));
        visibleDialog<WhoisWaitingDialog>()->close();

        QTest::mouseClick(openFor(QStringLiteral("Ana"))->entryButton(QStringLiteral("ignore")),
                          Qt::LeftButton);
        QVERIFY(app->irc().isIgnored(QStringLiteral("Ana")));
        QCOMPARE(screen->noticeText(), QStringLiteral("Ignorando mensajes de Ana..."));
        QTest::mouseClick(openFor(QStringLiteral("Ana"))->entryButton(QStringLiteral("unignore")),
                          Qt::LeftButton);
        QVERIFY(!app->irc().isIgnored(QStringLiteral("Ana")));
        QCOMPARE(screen->noticeText(), QStringLiteral("Dejando de ignorar mensajes de Ana..."));
    }
};

QTEST_MAIN(TestUserOptionsSheet)
#include "tst_user_options_sheet.moc"
