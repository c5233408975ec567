// "Buscar mensajes" on the chat screen: Ctrl+F opens it over the messages in memory, typing
// filters, Ctrl+G and Ctrl+Shift+G wrap, Enter opens the message's conversation; markup in a
// message stays text.
#include "screens/chat/chat_screen.h"
#include "screens/people/message_search_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolButton>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QInputMethodEvent>
#include <algorithm>

class TestMessageSearchDialog : public QObject
{
    Q_OBJECT

    TempHome m_home;

    // Shows the chat screen and opens the search as a user does, with Ctrl+F.
    static MessageSearchDialog *openSearch(ChatScreen &screen)
    {
        screen.resize(1000, 700);
        screen.show();
        if (!QTest::qWaitForWindowExposed(&screen))
            return nullptr;
        QTest::keySequence(&screen, QKeySequence(Qt::CTRL | Qt::Key_F));
        MessageSearchDialog *d = nullptr;
        QTest::qWaitFor([&d] { return (d = visibleDialog<MessageSearchDialog>()); }, 10000);
        return d;
    }

private Q_SLOTS:
    void searchesAndOpens()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/m.json");
        AppState app(std::move(o));
        app.irc().ensureChat(QStringLiteral("#sala"));
        const Timestamp now = Timestamp::now();
        app.messages().setMessages({
            ChatMessage(QStringLiteral("Ana"), QStringLiteral("#sala"),
                        QStringLiteral("Hola a <b>todos</b>"), now.addMillis(-60000)),
            ChatMessage(QStringLiteral("Bea"), QStringLiteral("Bea"),
                        QStringLiteral("hola, ¿vienes?"), now.addMillis(-30000)),
            ChatMessage(QStringLiteral("Carla"), QStringLiteral("#sala"), QStringLiteral("adiós"),
                        now),
        });
        ChatScreen screen(app);
        MessageSearchDialog *d = openSearch(screen);
        QVERIFY(d);
        QCOMPARE(d->countText(), QStringLiteral("3 resultados"));
        QVERIFY(unnamedControls(d).isEmpty());

        QTest::keyClicks(d->queryField(), QStringLiteral("HOLA"));
        QCOMPARE(d->countText(), QStringLiteral("2 resultados"));
        // The message's own markup is shown as written.
        QVERIFY(d->rowHtml(0).contains(QStringLiteral("&lt;b&gt;todos&lt;/b&gt;")));
        QApplication::processEvents();
        saveSnapshot(d, QStringLiteral("message_search"));

        QCOMPARE(d->session().selected(), 0);
        QTest::keySequence(d, QKeySequence(Qt::CTRL | Qt::Key_G));
        QCOMPARE(d->session().selected(), 1);
        QTest::keySequence(d, QKeySequence(Qt::CTRL | Qt::Key_G));
        QCOMPARE(d->session().selected(), 0);
        QTest::keySequence(d, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
        QCOMPARE(d->session().selected(), 1);
        QTest::keyClick(d->queryField(), Qt::Key_Return);
        QTRY_VERIFY(!visibleDialog<MessageSearchDialog>());
        QCOMPARE(screen.screenState().openTarget(), std::optional<QString>(QStringLiteral("bea")));
        // The private chat keeps the sender's spelling; only its key is lower case.
        QVERIFY(app.irc().chat(QStringLiteral("bea")));
        QCOMPARE(app.irc().chat(QStringLiteral("bea"))->name, QStringLiteral("Bea"));

        // A line kept under the chat's lower-case key still opens the chat under the
        // sender's spelling.
        app.messages().setMessages({ChatMessage(QStringLiteral("Vexaria-7"),
                                                QStringLiteral("vexaria-7"),
                                                QStringLiteral("de antes"), now)});
        screen.openMessageSearch();
        QTRY_VERIFY((d = visibleDialog<MessageSearchDialog>()));
        QTest::keyClicks(d->queryField(), QStringLiteral("antes"));
        QTest::keyClick(d->queryField(), Qt::Key_Return);
        QTRY_VERIFY(!visibleDialog<MessageSearchDialog>());
        QVERIFY(app.irc().chat(QStringLiteral("vexaria-7")));
        QCOMPARE(app.irc().chat(QStringLiteral("vexaria-7"))->name, QStringLiteral("Vexaria-7"));

        // "Desde" opens a calendar that names its months in Spanish; the day picked shows on
        // the button in the Spanish short form.
        screen.openMessageSearch();
        QTRY_VERIFY((d = visibleDialog<MessageSearchDialog>()));
        const QList<QPushButton *> buttons = d->findChildren<QPushButton *>();
        QPushButton *from = *std::find_if(buttons.begin(), buttons.end(), [](QPushButton *b) {
            return b->accessibleName() == QStringLiteral("Desde");
        });
        QTest::mouseClick(from, Qt::LeftButton);
        QCalendarWidget *calendar = nullptr;
        QTRY_VERIFY((calendar = d->findChild<QCalendarWidget *>()) && calendar->isVisible());
        const QDate day(2026, 3, 7);
        calendar->setSelectedDate(day);
        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QTRY_COMPARE(month->text().toLower(), QStringLiteral("marzo"));
        const QList<QAbstractButton *> pick =
            calendar->parentWidget()->findChild<QDialogButtonBox *>()->buttons();
        QTest::mouseClick(*std::find_if(pick.begin(), pick.end(),
                                        [](QAbstractButton *b) {
                                            return b->text() == QStringLiteral("Aceptar");
                                        }),
                          Qt::LeftButton);
        QTRY_COMPARE(from->text(), QStringLiteral("📅 Desde 7/3/26"));
        // From the keyboard: an arrow moves the day, Enter takes it.
        QTest::mouseClick(from, Qt::LeftButton);
        QTRY_VERIFY((calendar = d->findChild<QCalendarWidget *>()) && calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), day);
        QWidget *days = calendar->findChild<QAbstractItemView *>();
        days->setFocus();
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
        QTRY_COMPARE(from->text(), QStringLiteral("📅 Desde 8/3/26"));
        d->close();

        // Enter with nothing found leaves the dialog open.
        screen.openMessageSearch();
        QTRY_VERIFY((d = visibleDialog<MessageSearchDialog>()));
        QTest::keyClicks(d->queryField(), QStringLiteral("nada"));
        QCOMPARE(d->emptyText(), QStringLiteral("No se encontraron resultados"));
        QTest::keyClick(d->queryField(), Qt::Key_Return);
        QVERIFY(visibleDialog<MessageSearchDialog>());
        d->close();
    }

    // A full history in memory: the window opens and filters it without building a widget per
    // result, a screen reader still reads each row, and a colour emoji in a message is painted
    // only inside its row.
    void fullHistory()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/full.json");
        AppState app(std::move(o));
        app.irc().ensureChat(QStringLiteral("#sala"));
        const Timestamp start = Timestamp::now().addMillis(-3600 * 1000);
        QList<ChatMessage> all;
        for (int i = 0; i < MessagesNotifier::kMaxMessages; ++i)
            all.append(ChatMessage(QStringLiteral("Ana%1").arg(i % 7), QStringLiteral("#sala"),
                                   QStringLiteral("mensaje %1 del café 🎉").arg(i),
                                   start.addMillis(i * 1000)));
        app.messages().setMessages(all);
        ChatScreen screen(app);
        MessageSearchDialog *d = openSearch(screen);
        QVERIFY(d);
        QCOMPARE(d->countText(), QStringLiteral("%1 resultados").arg(all.size()));
        QCOMPARE(d->results()->count(), all.size());
        QVERIFY(d->findChildren<QLabel *>().size() < 20);

        // Accents and emoji arrive committed by the input method.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("CAFÉ 🎉"));
        QApplication::sendEvent(d->queryField(), &commit);
        QCOMPARE(d->countText(), QStringLiteral("%1 resultados").arg(all.size()));
        QTest::keyClicks(d->userField(), QStringLiteral("ana3"));
        const int ana3 = int(std::count_if(all.cbegin(), all.cend(), [](const ChatMessage &m) {
            return m.nick == QStringLiteral("Ana3");
        }));
        QCOMPARE(d->countText(), QStringLiteral("%1 resultados").arg(ana3));
        QVERIFY(d->findChildren<QLabel *>().size() < 20);
        QListWidgetItem *row = d->results()->item(1);
        QVERIFY(row->text().isEmpty());
        QVERIFY(row->data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("Ana3")));
        QVERIFY(d->rowHtml(1).contains(QStringLiteral("café 🎉</b>")));

        // Shortcuts go to the active window; the chat screen may take it back once it settles.
        QTRY_VERIFY((d->activateWindow(), d->isActiveWindow()));
        QTest::keySequence(d->userField(), QKeySequence(Qt::CTRL | Qt::Key_G));
        QTest::keySequence(d->userField(), QKeySequence(Qt::CTRL | Qt::Key_G));
        QCOMPARE(d->session().selected(), 2);
        // From the keyboard in the list: an arrow moves the selection, Enter opens it.
        d->results()->setFocus();
        QTest::keyClick(d->results(), Qt::Key_Down);
        QCOMPARE(d->session().selected(), 3);
        const ChatMessage chosen = d->session().results().at(3);
        QTest::keyClick(d->results(), Qt::Key_Return);
        QTRY_VERIFY(!visibleDialog<MessageSearchDialog>());
        QCOMPARE(screen.screenState().openTarget(), std::optional<QString>(QStringLiteral("#sala")));
        QCOMPARE(chosen.nick, QStringLiteral("Ana3"));
    }
};

QTEST_MAIN(TestMessageSearchDialog)
#include "tst_message_search_dialog.moc"
