// The chat screen against the scripted server: what a user sees of the lines the server sends.
#include "screens/chat/chat_area_view.h"
#include "screens/chat/chat_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "state/history/message_history_store.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"

#include <QTest>
#include <memory>

namespace {

ChatMessage lineAt(const QString &nick, const QString &text, qint64 minutesAgo,
                   const std::optional<QString> &id = std::nullopt)
{
    ChatMessage m(nick, QStringLiteral("#sala"), text,
                  Timestamp::now().addMillis(-minutesAgo * 60'000));
    m.messageId = id;
    return m;
}

} // namespace

class TestChatScreenWire : public QObject
{
    Q_OBJECT

    TempHome m_home;
    int m_n = 0;
    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<AppState> app;
    std::unique_ptr<ChatScreen> screen;

    void startApp()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/wire%1.json").arg(++m_n);
        o.irc.timings.throttleIntervalMs = 20;
        o.irc.network = peerNetwork(peer->port());
        app = std::make_unique<AppState>(std::move(o));
        app->irc().autoJoinDefaultChannel = false;
        QCOMPARE(run(app->irc().connect(QStringLiteral("127.0.0.1"), QStringLiteral("Lola"),
                                        peer->port(), false)),
                 QString());
        QCOMPARE(run(app->irc().waitForRegistration()), QString());
        screen = std::make_unique<ChatScreen>(*app);
        screen->resize(1000, 700);
        screen->show();
    }

    // The chat lines of the open conversation as the list shows them, without system lines.
    QStringList shownTexts() const
    {
        screen->rebuildNow();
        QStringList out;
        for (const ChatMessage &m : screen->shownMessages()) {
            if (!m.isSystem)
                out.append(m.message);
        }
        return out;
    }

private Q_SLOTS:
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        peer->autoRegister();
    }
    void cleanup()
    {
        screen.reset();
        app.reset();
        peer.reset();
    }

    // Logged in again, the channel opened from a search result: the lines kept from the
    // earlier session, the channel's stored file and the new live lines come in time order.
    void rejoinedChannelInTimeOrder()
    {
        startApp();
        app->history().saveMessage(QStringLiteral("127.0.0.1"),
                                   lineAt("Bea", "¿alguien para la radio?", 20, "id-q"));
        app->history().saveMessage(QStringLiteral("127.0.0.1"),
                                   lineAt("Hugo", "yo me apunto", 8, "id-r"));
        app->messages().setMessages(
            {lineAt("Lola", "buenos días", 30), lineAt("Lola", "me voy un rato", 2)});

        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        const QStringList inOrder{"buenos días", "¿alguien para la radio?", "yo me apunto",
                                  "me voy un rato"};
        QTRY_COMPARE(shownTexts(), inOrder);
        // A line the server dates before the newest own one goes where its time puts it.
        peer->send(QStringLiteral("@time=%1;msgid=id-z :Bea!u@peer.test PRIVMSG #sala :vuelvo")
                       .arg(QDateTime::currentDateTimeUtc().addSecs(-180).toString(
                           Qt::ISODateWithMs)));
        QTRY_COMPARE(shownTexts(), (QStringList{"buenos días", "¿alguien para la radio?",
                                                "yo me apunto", "vuelvo", "me voy un rato"}));
        // The list on screen draws them in that order too.
        const QStringList drawn = screen->chatArea()->plainList()->lines();
        QVERIFY(drawn.indexOf(QRegularExpression(".*vuelvo$")) <
                drawn.indexOf(QRegularExpression(".*me voy un rato$")));
    }
};

QTEST_MAIN(TestChatScreenWire)
#include "tst_chat_screen_wire.moc"
