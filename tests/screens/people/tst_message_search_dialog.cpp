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

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>

class TestMessageSearchDialog : public QObject
{
    Q_OBJECT

    TempHome m_home;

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
        screen.resize(1000, 700);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTest::keySequence(&screen, QKeySequence(Qt::CTRL | Qt::Key_F));
        MessageSearchDialog *d = nullptr;
        QTRY_VERIFY((d = visibleDialog<MessageSearchDialog>()));
        QCOMPARE(d->countText(), QStringLiteral("3 resultados"));
        QVERIFY(unnamedControls(d).isEmpty());

        QTest::keyClicks(d->queryField(), QStringLiteral("HOLA"));
        QCOMPARE(d->countText(), QStringLiteral("2 resultados"));
        // The message's own markup is shown as written.
        auto *first = qobject_cast<QLabel *>(d->results()->itemWidget(d->results()->item(0)));
        QVERIFY(first->text().contains(QStringLiteral("&lt;b&gt;todos&lt;/b&gt;")));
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

        // Enter with nothing found leaves the dialog open.
        screen.openMessageSearch();
        QTRY_VERIFY((d = visibleDialog<MessageSearchDialog>()));
        QTest::keyClicks(d->queryField(), QStringLiteral("nada"));
        QCOMPARE(d->emptyText(), QStringLiteral("No se encontraron resultados"));
        QTest::keyClick(d->queryField(), Qt::Key_Return);
        QVERIFY(visibleDialog<MessageSearchDialog>());
        d->close();
    }
};

QTEST_MAIN(TestMessageSearchDialog)
#include "tst_message_search_dialog.moc"
