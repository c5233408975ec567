// The wrong-key retry sends the key trimmed; the chat screen's shortcuts for screens not built
// yet say so.
#include "screens/chat/chat_screen.h"
#include "screens/settings/season_screen.h"
#include "screens/chat/chat_screen_dialogs.h"
#include "state/app/app_state.h"
#include "support/temp_home.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Two separate checks, neither of which needs a server: one listens to the dialog's signal, the
// other presses a shortcut on a shown chat screen.
class TestJoinRetryAndShortcuts : public QObject
{
    Q_OBJECT

    TempHome m_home;

private Q_SLOTS:
    void retryTrimsTheKey_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("blanks around") << "  clave  " << QStringList{"clave"};
        // Blanks alone trim to nothing, and then no signal is sent at all: the expected list is
        // empty, not a list with an empty key.
        QTest::newRow("only blanks") << "   " << QStringList{};
    }
    void retryTrimsTheKey()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, sent);
        auto *d = new JoinRefusedDialog(QStringLiteral("#vip"), QStringLiteral("Cannot join"),
                                        QStringLiteral("475"));
        d->show();
        // Gathers the key of every signal, so the comparison below also fails if one Return sends
        // the key twice.
        QStringList keys;
        connect(d, &JoinRefusedDialog::retryWithKey, this,
                [&keys](const QString &, const QString &key) { keys.append(key); });
        auto *field = d->findChild<QLineEdit *>();
        QVERIFY(field);
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(keys, sent);
        d->close();
    }

    // Ctrl+Shift+R on the chat screen alone opens the season screen.
    void seasonShortcut()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/k.json");
        AppState app(std::move(o));
        ChatScreen screen(app);
        screen.resize(900, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTest::keySequence(&screen, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
        // The season screen is searched for among the chat screen's children, and waited for,
        // since it need not exist as soon as the key is handled.
        QTRY_VERIFY(screen.findChild<SeasonScreen *>());
        QVERIFY(screen.findChild<SeasonScreen *>()->isVisible());
        // Opening the screen leaves no notice behind.
        QCOMPARE(screen.noticeText(), QString());
    }
};

QTEST_MAIN(TestJoinRetryAndShortcuts)
#include "tst_join_retry_and_shortcuts.moc"
