// The /who and /names result dialogs on the chat screen: rows, empty texts, the unknown channel.
#include "screens/chat/chat_screen.h"
#include "screens/people/people_list_dialogs.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"

#include <QApplication>
#include <QTest>

class TestPeopleListDialogs : public QObject
{
    Q_OBJECT

    TempHome m_home;
    int m_n = 0;

    std::unique_ptr<AppState> makeApp()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/p%1.json").arg(++m_n);
        return std::make_unique<AppState>(std::move(o));
    }

private Q_SLOTS:
    void cleanup()
    {
        closeOpenDialogs();
    }

    void whoAnswerRows()
    {
        auto app = makeApp();
        ChatScreen screen(*app);
        screen.show();
        WhoEntry a{"#sala", "au", "ah.example", "peer.test", "Ana", "H@", "Ana García"};
        WhoEntry b{"#sala", "bu", "bh.example", "peer.test", "Bea", "G", ""};
        screen.showWhoList(QStringLiteral("#sala"), {a, b});
        auto *d = visibleDialog<WhoListDialog>();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Usuarios en #sala"));
        QCOMPARE(d->shownRows(), (QStringList{"Ana | au@ah.example | Ana García | H@",
                                              "Bea | bu@bh.example |  | G"}));
        QVERIFY(unnamedControls(d).isEmpty());
        saveSnapshot(d, QStringLiteral("who_list_dialog"));
        d->close();

        screen.showWhoList(QStringLiteral("#vacio"), {});
        QTRY_VERIFY(visibleDialog<WhoListDialog>());
        QCOMPARE(visibleDialog<WhoListDialog>()->shownRows(),
                 QStringList{QStringLiteral("No se encontraron usuarios")});
    }

    void channelUsers_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("withMembers");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("notice");
        QTest::newRow("members") << "#SALA" << true << QStringList{"~ Zoe", "@+ Bea", "Dani"}
                                 << QString();
        QTest::newRow("no members")
            << "#sala" << false << QStringList{"No hay usuarios en este canal"} << QString();
        QTest::newRow("unknown channel")
            << "#otra" << true << QStringList{} << QStringLiteral("Canal no encontrado");
    }
    void channelUsers()
    {
        QFETCH(QString, asked);
        QFETCH(bool, withMembers);
        QFETCH(QStringList, rows);
        QFETCH(QString, notice);
        auto app = makeApp();
        ChatChannel &c = app->irc().ensureChat(QStringLiteral("#sala"));
        if (withMembers) {
            c.addUser(QStringLiteral("Zoe"), std::nullopt, QStringLiteral("~"));
            c.addUser(QStringLiteral("Bea"), std::nullopt, QStringLiteral("@+"));
            c.addUser(QStringLiteral("Dani"));
        }
        ChatScreen screen(*app);
        screen.resize(900, 600);
        screen.show();
        screen.showChannelUsers(asked);
        auto *d = visibleDialog<ChannelUsersDialog>();
        if (rows.isEmpty()) {
            QVERIFY(!d);
            QCOMPARE(screen.noticeText(), notice);
            return;
        }
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Usuarios en ") + asked);
        QCOMPARE(d->shownRows(), rows);
        QVERIFY(unnamedControls(d).isEmpty());
        if (withMembers)
            saveSnapshot(d, QStringLiteral("channel_users_dialog"));
    }
};

QTEST_MAIN(TestPeopleListDialogs)
#include "tst_people_list_dialogs.moc"
