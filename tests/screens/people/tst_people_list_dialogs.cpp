// The /who and /names result dialogs on the chat screen: rows, empty texts, the unknown channel.
#include "screens/chat/chat_screen.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_input_field.h"
#include "screens/people/people_list_dialogs.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>

// Checks the dialogs that list people, feeding them in three ways: entries handed straight to the
// screen, a WHO burst from a scripted server after a typed command, and members added to a channel
// in memory. Most checks read shownRows, which gives each row as one line of text, so they do not
// depend on how a row is painted. Each case builds its own app or client, and cleanup closes
// leftover dialogs because visibleDialog searches by type alone.
class TestPeopleListDialogs : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Numbers the preference files: the first app gets p1.json, the next p2.json, so no app made
    // by makeApp starts with another's settings.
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
        // Bea has no real name, and her column stays in place as an empty one, so the flags do not
        // move to the left.
        QCOMPARE(d->shownRows(), (QStringList{"Ana | au@ah.example | Ana García | H@",
                                              "Bea | bu@bh.example |  | G"}));
        QVERIFY(unnamedControls(d).isEmpty());
        saveSnapshot(d, QStringLiteral("who_list_dialog"));
        d->close();

        // An answer without entries still opens the dialog, with the empty text as its only row.
        screen.showWhoList(QStringLiteral("#vacio"), {});
        QTRY_VERIFY(visibleDialog<WhoListDialog>());
        QCOMPARE(visibleDialog<WhoListDialog>()->shownRows(),
                 QStringList{QStringLiteral("No se encontraron usuarios")});
    }

    // "/who" typed in the composer on a channel with thousands of users: the answer shows every
    // row at once without a widget per row, each row read out whole, and the keyboard walks it.
    void bigWhoAnswer()
    {
        constexpr int kUsers = 8000;
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        peer.replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                     {QStringLiteral(":Ana!u@h JOIN \\1")});
        peer.onLine(QStringLiteral("WHO #sala"), [](ScriptedIrcPeer &p, const QString &) {
            QString burst;
            // Each user is one 352 line. Even numbers get "G@" and odd ones "H", so user 3 reads
            // "H" and user 2 "G@" in the checks below. The 315 line after the loop ends the list.
            for (int i = 0; i < kUsers; ++i)
                burst += QStringLiteral(":peer.test 352 Ana #sala u%1 h%1.example peer.test "
                                        "Nick%1 %2 :0 Nombre %1 🎉\r\n")
                             .arg(i)
                             .arg(i % 2 ? QStringLiteral("H") : QStringLiteral("G@"));
            burst += QStringLiteral(":peer.test 315 Ana #sala :End of /WHO list.");
            p.send(burst);
        });
        ScriptedChatClient client;
        QVERIFY(client.open(ScriptedChatClient::options(peer, m_home)));
        QCOMPARE(client.login(peer, QStringLiteral("Ana"), {QStringLiteral("#sala")}), QString());
        // Drops what the login sent, so that the wait below can only be met by the command typed
        // here.
        peer.clearReceived();
        QTest::keyClicks(client.composer()->input(), QStringLiteral("/who #sala"));
        QTest::keyClick(client.composer()->input(), Qt::Key_Return);
        QVERIFY(peer.waitForLine(QStringLiteral("WHO #sala")));
        WhoListDialog *d = nullptr;
        // The limit is generous because 8000 replies have to be received and parsed before the
        // dialog opens.
        QTRY_VERIFY_WITH_TIMEOUT((d = visibleDialog<WhoListDialog>()), 60000);
        QListWidget *list = d->list();
        QVERIFY(list);
        QCOMPARE(list->count(), kUsers);
        // The few labels allowed are the dialog's own. One label per row would give thousands.
        QVERIFY(d->findChildren<QLabel *>().size() < 10);
        QCOMPARE(d->shownRows().at(3),
                 QStringLiteral("Nick3 | u3@h3.example | Nombre 3 🎉 | H"));
        QVERIFY(unnamedControls(d).isEmpty());

        QVERIFY(QTest::qWaitForWindowExposed(d));
        // The comma expression asks for activation again on each poll, since a single request may
        // be lost while the windows settle. Key handling in the list depends on focus in an active
        // window.
        QTRY_VERIFY((d->activateWindow(), d->isActiveWindow()));
        list->setFocus();
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 2);
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(list->currentRow(), kUsers - 1);
        // Being current is not enough: the last row must also have been scrolled into view.
        QTRY_VERIFY(list->viewport()->rect().intersects(list->visualItemRect(list->currentItem())));
        // A screen reader reads the row it is on.
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list);
        QVERIFY(view && view->tableInterface());
        // Row 2 is where the two Down presses ended, counting from 0. Its accessible name must
        // hold the whole row, emoji included.
        QAccessibleInterface *cell = view->tableInterface()->cellAt(2, 0);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name),
                 QStringLiteral("Nick2 | u2@h2.example | Nombre 2 🎉 | G@"));
        saveSnapshot(d, QStringLiteral("who_list_big"));
    }

    void channelUsers_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("withMembers");
        // An empty rows list means that no dialog may open, and only then is the notice column
        // checked.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("notice");
        // Asked in capitals for a chat kept as "#sala": the lookup must ignore case, while the
        // window title repeats the name as asked.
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
            // The third argument holds the status signs, shown before the nick: "@+" gives "@+
            // Bea". Dani has none, so the row is the bare nick.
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
            // The channel exists with members, but another one was asked for, so the screen must
            // show its notice and open nothing.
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
