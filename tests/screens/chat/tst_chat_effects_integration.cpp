// Gestures and GIFs between two users on the local network of tests/network: the wired chat
// screen (AppRoot after login) plays what a second client sends it, a buzz, a kiss and a
// hug, and sends the second client a GIF picked from the composer's panel, the search
// answered by a local web peer.
#include "app/app_root.h"
#include "screens/chat/chat_screen.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_toolbar.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "support/gif_maker.h"
#include "support/chat_clients.h"
#include "support/local_http_peer.h"
#include "ui/effects/chat_effect_overlay.h"
#include "ui/effects/effect_runner.h"
#include "ui/emoji/gif_picker.h"
#include "ui/gif/animated_gif_player.h"
#include "ui/theme.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <memory>

class TestChatEffectsIntegration : public QObject
{
    Q_OBJECT

    std::optional<LocalNetwork> m_network;
    TempHome m_home;
    LocalHttpPeer m_web;

private Q_SLOTS:
    void initTestCase()
    {
        m_network = LocalNetwork::fromEnvironment();
        if (!m_network)
            QFAIL(LocalNetwork::kNotRunning);
        QVERIFY(m_web.listen());
    }

    void gesturesInAndAGifOut()
    {
        const QString base = m_web.baseUrl().toString();
        const QString original = serveOneGifResult(m_web);

        const QString nick = uniqueNick("tx");
        const QString channel = QStringLiteral("#") + uniqueNick("sala");
        std::unique_ptr<ChatClient> me =
            ChatClient::start(*m_network, m_home, nick, [&](AppState::Options &o) {
                o.irc.network->defaultChannel = channel;
                o.irc.network->pointWebEndpointsAt(base);
                o.themes = UiTheme::themeList();
            });
        QVERIFY(me);
        ChatScreen *chat = me->chat();
        QVERIFY(chat);
        IRCService &irc = me->irc();
        QTRY_VERIFY_WITH_TIMEOUT(irc.isJoined(channel.toLower()), 10000);

        const QString otherNick = uniqueNick("otra");
        std::unique_ptr<IRCService> other = m_network->bareClient(otherNick);
        QVERIFY(other);
        other->joinChannel(channel);
        QTRY_VERIFY_WITH_TIMEOUT(other->isJoined(channel.toLower()), 10000);
        QStringList heard; // what the other user receives from us
        other->messageListeners.add([&](const ChatMessage &m) {
            if (m.nick == nick)
                heard.append(m.channel + u' ' + m.message);
        });

        // A buzz in the channel, aimed at us: it shakes.
        QVERIFY(other->sendPoke(nick, channel.toLower()));
        QTRY_VERIFY_WITH_TIMEOUT(ChatEffectOverlay::current(chat), 10000);
        ChatEffectOverlay *buzz = ChatEffectOverlay::current(chat);
        QCOMPARE(buzz->line(), otherNick + QStringLiteral(" te ha dado un zumbido"));
        QCOMPARE(buzz->runner().kind(), EffectRunner::Kind::buzz);
        QVERIFY(buzz->runner().animation(QStringLiteral("shake")));
        QVERIFY(!buzz->hasFocus());

        // A kiss in private takes its place: one overlay at a time.
        QPointer<ChatEffectOverlay> old(buzz);
        QVERIFY(other->sendKiss(nick));
        QTRY_VERIFY_WITH_TIMEOUT(!old, 10000);
        QTRY_VERIFY(ChatEffectOverlay::current(chat));
        QCOMPARE(ChatEffectOverlay::current(chat)->line(),
                 otherNick + QStringLiteral(" te ha dado un beso"));
        QTest::mouseClick(ChatEffectOverlay::current(chat), Qt::LeftButton);
        QTRY_VERIFY(!ChatEffectOverlay::current(chat));

        // A hug as a private action.
        QVERIFY(other->sendAction(nick, QStringLiteral("🤗")));
        QTRY_VERIFY_WITH_TIMEOUT(ChatEffectOverlay::current(chat), 10000);
        QCOMPARE(ChatEffectOverlay::current(chat)->line(),
                 otherNick + QStringLiteral(" te ha dado un abrazo"));

        // A GIF from the composer reaches the other user as its address.
        chat->screenState().showConversation(channel.toLower());
        ComposerArea *composer = nullptr;
        QTRY_VERIFY((composer = chat->findChild<ComposerArea *>()) &&
                    composer->conversation() == channel.toLower());
        QTest::mouseClick(composer->toolbar()->gifButton(), Qt::LeftButton);
        GifPicker *panel = composer->gifPanel();
        QTRY_VERIFY(panel->isVisible());
        QTest::keyClicks(panel->searchField(), QStringLiteral("hola"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->cells().size(), 1, 10000);
        QTRY_VERIFY(panel->cells().first()->isVisible());
        QTest::mouseClick(panel->cells().first(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(heard, QStringList{channel.toLower() + u' ' + original}, 10000);
        QVERIFY(!panel->isVisible());

        QCOMPARE(run(other->disconnect(QStringLiteral("adiós"))), QString());
        QCOMPARE(run(irc.disconnect(QStringLiteral("adiós"))), QString());
    }
};

QTEST_MAIN(TestChatEffectsIntegration)
#include "tst_chat_effects_integration.moc"
