// Channel games as a user reaches them on the wired chat screen (AppRoot after login, a
// scripted IRC server with message-tags): dice thrown from the composer and the games menu,
// the games commands' notices, and what a peer's game data may and may not change.
#include "app/app_root.h"
#include "screens/chat/chat_screen.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_input_field.h"
#include "screens/composer/composer_toolbar.h"
#include "screens/games/game_panel.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "ui/toast_notice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <memory>

class TestChatGames : public QObject
{
    Q_OBJECT

    TempHome m_home;
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<AppRoot> m_root;

    ChatScreen *chat() const { return qobject_cast<ChatScreen *>(m_root->currentScreen()); }
    ComposerArea *composer() const { return chat()->findChild<ComposerArea *>(); }
    GamePanel *panel() const { return chat()->gamePanel(); }

    void startChat()
    {
        AppState::Options o;
        o.irc.network = peerNetwork(m_peer->port());
        o.irc.timings.throttleIntervalMs = 20;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/preferences.json");
        o.history.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/chat_history");
        m_app = std::make_unique<AppState>(std::move(o));
        m_app->irc().autoJoinDefaultChannel = false;
        AppRoot::Options ro;
        ro.firstEntry = LoginEntry::AfterLogout;
        ro.login.probeServers = false;
        m_root = std::make_unique<AppRoot>(*m_app, ro);
        IRCService &irc = m_app->irc();
        QCOMPARE(connectRegistered(irc, *m_peer, QStringLiteral("Nacho")), QString());
        irc.joinChannel(QStringLiteral("#sala"));
        QTRY_VERIFY(irc.isJoined(QStringLiteral("#sala")));
        m_root->showChat();
        chat()->screenState().openInitialTarget();
        m_root->resize(1100, 720);
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
        chat()->screenState().showConversation(QStringLiteral("#sala"));
        QTRY_COMPARE(composer()->conversation(), QStringLiteral("#sala"));
        m_peer->takeNewLines();
    }

    void type(const QString &text)
    {
        ComposerInputField *field = composer()->input();
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    QString toastText() const
    {
        ToastNotice *t = ToastNotice::current(m_root.get());
        return t ? t->text() : QString();
    }

    // The "d" of the next game state the client sends to the channel.
    QJsonObject nextSentState()
    {
        const std::optional<QString> line =
            m_peer->waitForLine(QRegularExpression(QStringLiteral("^@\\+data=\\S+ TAGMSG #sala$")));
        if (!line)
            return {};
        const QString value = line->section(u' ', 0, 0).mid(int(qstrlen("@+data=")));
        const QJsonObject data = QJsonDocument::fromJson(value.toUtf8()).object();
        return data.value(QStringLiteral("gc")) == QLatin1String("g")
                   ? data.value(QStringLiteral("d")).toObject()
                   : QJsonObject();
    }

    void peerState(const QString &sender, const QString &id, const QJsonArray &vals)
    {
        QJsonObject st{{QStringLiteral("vals"), vals}, {QStringLiteral("end"), true}};
        QJsonObject d{{QStringLiteral("id"), id},
                      {QStringLiteral("h"), sender},
                      {QStringLiteral("k"), QStringLiteral("dice")},
                      {QStringLiteral("st"), st}};
        QJsonObject data{{QStringLiteral("gc"), QStringLiteral("g")}, {QStringLiteral("d"), d}};
        m_peer->send(QStringLiteral("@+data=%1 :%2!u@peer.test TAGMSG #sala")
                         .arg(IRCService::escapeTagValue(QString::fromUtf8(
                                  QJsonDocument(data).toJson(QJsonDocument::Compact))),
                              sender));
    }

    static QString faces(const QJsonArray &vals)
    {
        QList<int> values;
        for (const QJsonValue &v : vals)
            values << v.toInt();
        return diceFaces(values);
    }

private Q_SLOTS:
    void init()
    {
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister(QStringLiteral("peer.test"), true, {QStringLiteral("message-tags")});
        m_peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                        {QStringLiteral(":{nick}!u@peer.test JOIN \\1")});
        startChat();
    }

    void cleanup()
    {
        m_root.reset();
        m_app.reset();
        m_peer.reset();
    }

    void diceFromTheComposer_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("count");
        QTest::newRow("two by default") << QStringLiteral("/dados") << 2;
        QTest::newRow("clamped to five") << QStringLiteral("/juego dados 9") << 5;
        QTest::newRow("one, no sum") << QStringLiteral("/juego dados 1") << 1;
        QTest::newRow("not a number") << QStringLiteral("/dados muchos") << 2;
    }
    void diceFromTheComposer()
    {
        QFETCH(QString, command);
        QFETCH(int, count);
        type(command);
        const QJsonObject d = nextSentState();
        QCOMPARE(d.value(QStringLiteral("k")).toString(), QStringLiteral("dice"));
        QCOMPARE(d.value(QStringLiteral("h")).toString(), QStringLiteral("Nacho"));
        const QString id = d.value(QStringLiteral("id")).toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-z]{6}$")).match(id).hasMatch(),
                 qPrintable(id));
        const QJsonObject st = d.value(QStringLiteral("st")).toObject();
        QVERIFY(st.value(QStringLiteral("end")).toBool());
        const QJsonArray vals = st.value(QStringLiteral("vals")).toArray();
        QCOMPARE(vals.size(), count);
        int sum = 0;
        for (const QJsonValue &v : vals) {
            QVERIFY(v.toInt() >= 1 && v.toInt() <= 6);
            sum += v.toInt();
        }
        // The thrower sees the same throw the channel got.
        QTRY_VERIFY(panel()->isVisible());
        QCOMPARE(panel()->facesText(), faces(vals));
        QCOMPARE(panel()->sumText(), count >= 2 ? QStringLiteral("= %1").arg(sum) : QString());
        QVERIFY(composer()->input()->toPlainText().isEmpty());
    }

    void commandNotices_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("notice");
        QTest::newRow("stop without a game")
            << QStringLiteral("#sala") << QStringLiteral("/juego parar")
            << QStringLiteral("No diriges ninguna partida en este canal");
        QTest::newRow("dice in private") << QStringLiteral("bob") << QStringLiteral("/dados")
                                         << QStringLiteral("Los juegos se lanzan desde un canal");
    }
    void commandNotices()
    {
        QFETCH(QString, where);
        QFETCH(QString, command);
        QFETCH(QString, notice);
        if (where != QLatin1String("#sala")) {
            chat()->screenState().showConversation(where);
            QTRY_COMPARE(composer()->conversation(), where);
        }
        type(command);
        QTRY_COMPARE(toastText(), notice);
        QVERIFY(!panel()->isVisible());
        QVERIFY(!m_peer->waitForLine(QStringLiteral("@+data"), 300));
    }

    void gamesMenuThrowsDice()
    {
        QToolButton *button = composer()->toolbar()->gamesButton();
        QTRY_VERIFY(button->isVisible());
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = chat()->findChild<QMenu *>(QStringLiteral("gamesMenu"))) &&
                    menu->isVisible());
        QAction *dice = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->text().contains(QStringLiteral("dados")))
                dice = a;
            else
                QVERIFY2(!a->isEnabled() && !a->toolTip().isEmpty(), qPrintable(a->text()));
        }
        QVERIFY(dice && dice->isEnabled());
        dice->trigger();
        const QJsonArray vals = nextSentState()
                                    .value(QStringLiteral("st"))
                                    .toObject()
                                    .value(QStringLiteral("vals"))
                                    .toArray();
        QCOMPARE(vals.size(), 2);
        QTRY_COMPARE(panel()->facesText(), faces(vals));
    }

    // A peer's throw shows; data out of bounds, an over-long id or another nick reusing the
    // shown game's id change nothing; closing hides the game until a new one arrives.
    void peerDataIsBounded()
    {
        peerState(QStringLiteral("Bob"), QStringLiteral("b1"), {3, 4, 6});
        QTRY_COMPARE(panel()->facesText(), faces({3, 4, 6}));
        QCOMPARE(panel()->sumText(), QStringLiteral("= 13"));

        peerState(QStringLiteral("Bob"), QStringLiteral("b2"), {1, 1, 1, 1, 1, 1});
        peerState(QStringLiteral("Bob"), QString(17, u'x'), {2, 2});
        peerState(QStringLiteral("Eva"), QStringLiteral("b1"), {5, 5});
        peerState(QStringLiteral("Bob"), QStringLiteral("b3"), {});
        // A line after them all: once it shows, the others were handled.
        peerState(QStringLiteral("Bob"), QString(16, u'y'), {6});
        QTRY_COMPARE(panel()->facesText(), faces({6}));
        QCOMPARE(panel()->sumText(), QString());

        QToolButton *close = panel()->findChild<QToolButton *>();
        QVERIFY(close && !close->accessibleName().isEmpty());
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!panel()->isVisible());
        peerState(QStringLiteral("Bob"), QString(16, u'y'), {2});
        peerState(QStringLiteral("Bob"), QStringLiteral("b4"), {2, 5});
        QTRY_COMPARE(panel()->facesText(), faces({2, 5}));
        // Peer data never reaches another channel's panel.
        chat()->screenState().showConversation(QStringLiteral("bob"));
        QTRY_VERIFY(!panel()->isVisible());
    }
};

QTEST_MAIN(TestChatGames)
#include "tst_chat_games.moc"
