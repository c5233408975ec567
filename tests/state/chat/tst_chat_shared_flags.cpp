// The chat screens' shared truth values: the NickServ prompt never allowed, animations off when
// the setting or the platform asks, and the client's own system lines in a chat.
#include "state/app/app_state.h"
#include "state/chat/chat_shared_flags.h"
#include "state/chat/messages_notifier.h"
#include "state/login/login_session.h"
#include "state/settings/reduce_motion_notifier.h"
#include "support/temp_home.h"

#include <QTest>

class TestChatSharedFlags : public QObject
{
    Q_OBJECT

    TempHome m_home;
    int m_n = 0;

    std::unique_ptr<AppState> makeApp()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/f%1.json").arg(++m_n);
        o.history.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/history%1").arg(m_n);
        return std::make_unique<AppState>(std::move(o));
    }

private Q_SLOTS:
    void startsClosedAndShared()
    {
        auto app = makeApp();
        ChatSharedFlags &flags = ChatSharedFlags::of(*app);
        QCOMPARE(&ChatSharedFlags::of(*app), &flags);
        QVERIFY(!flags.isStaffState.value());
        QVERIFY(!flags.animationsDisabled().value());
        // The NickServ prompt is never allowed, not even before the login screen clears it.
        QVERIFY(!LoginSession::of(*app).nickIdentifyModalAllowed.value());
    }

    void animationsOffWhenEitherAsks_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("platform");
        QTest::addColumn<bool>("off");
        QTest::newRow("neither") << false << false << false;
        QTest::newRow("the setting") << true << false << true;
        QTest::newRow("the platform, setting off") << false << true << true;
        QTest::newRow("both") << true << true << true;
    }
    void animationsOffWhenEitherAsks()
    {
        QFETCH(bool, setting);
        QFETCH(bool, platform);
        QFETCH(bool, off);
        auto app = makeApp();
        ChatSharedFlags &flags = ChatSharedFlags::of(*app);
        // The user turned the setting on and then off again: it is stored as off.
        app->reduceMotion().setReduceMotion(true);
        app->reduceMotion().setReduceMotion(setting);
        flags.platformReducesMotion.set(platform);
        QCOMPARE(flags.animationsDisabled().value(), off);
        // Live: the platform withdrawing its request leaves only the setting.
        flags.platformReducesMotion.set(false);
        QCOMPARE(flags.animationsDisabled().value(), setting);
    }

    void aLocalSystemLine()
    {
        auto app = makeApp();
        MessagesNotifier &messages = app->messages();
        addLocalSystemMessage(messages, QStringLiteral("#sala"),
                              QStringLiteral("🤖 Resumen del canal:\nnada nuevo"));
        QCOMPARE(messages.messages().size(), 1);
        const ChatMessage &m = messages.messages().constFirst();
        QCOMPARE(m.nick, QStringLiteral("*"));
        QCOMPARE(m.channel, QStringLiteral("#sala"));
        QCOMPARE(m.message, QStringLiteral("🤖 Resumen del canal:\nnada nuevo"));
        QVERIFY(m.isSystem);
        // Saved with the history like any other line.
        QVERIFY(messages.savePending());
    }
};

QTEST_GUILESS_MAIN(TestChatSharedFlags)
#include "tst_chat_shared_flags.moc"
