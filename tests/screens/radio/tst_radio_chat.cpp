// The radio in the wired chat screen: the bot's lines in the radio channel drawn as cards, and
// song requests from the composer's button and the sidebar.
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/chat/chat_screen.h"
#include "screens/radio/song_request_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <memory>

Q_DECLARE_METATYPE(RadioBotLines::CardKind)

class TestRadioChat : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    std::unique_ptr<LocalHttpPeer> m_web;
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<AppRoot> m_root;

    ChatScreen *chat() const { return qobject_cast<ChatScreen *>(m_root->currentScreen()); }
    MessageListView *list() const { return chat()->findChild<MessageListView *>(); }

    // Opens the channel; the server confirms the JOIN.
    void join(const QString &channel)
    {
        chat()->screenState().openChannel(channel);
        QVERIFY(m_peer->waitForLine(QRegularExpression(
            QStringLiteral("^JOIN ") + QRegularExpression::escape(channel),
            QRegularExpression::CaseInsensitiveOption)));
        QVERIFY(pingThrough(*m_peer));
        m_peer->takeNewLines();
    }

    QToolButton *composerRequestButton() const
    {
        for (auto *b : chat()->findChildren<QToolButton *>()) {
            if (b->accessibleName() == QStringLiteral("Pedir canción"))
                return b;
        }
        return nullptr;
    }
    QPushButton *sidebarRequests() const
    {
        for (auto *b : chat()->findChildren<QPushButton *>()) {
            if (b->text().endsWith(QStringLiteral("Peticiones")))
                return b;
        }
        return nullptr;
    }
    QString noticeText() const
    {
        for (auto *l : chat()->findChildren<QLabel *>()) {
            if (l->isVisible() && l->text().contains(QStringLiteral("Petición enviada")))
                return l->text();
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister();
        // The server confirms every JOIN.
        m_peer->onLine(QStringLiteral("JOIN "), [](ScriptedIrcPeer &peer, const QString &line) {
            peer.send(QStringLiteral(":%1!u@peer.test %2").arg(peer.lastNick(), line));
        });
        m_web = std::make_unique<LocalHttpPeer>();
        QVERIFY(m_web->listen());
        AppStateOptions o;
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/preferences.json");
        o.history.chatHistoryDirectory = m_home->dataPath() + QStringLiteral("/chat_history");
        NetworkConfig network = peerNetwork(m_peer->port());
        network.pointWebEndpointsAt(m_web->baseUrl().toString());
        o.irc.network = network;
        o.irc.timings.throttleIntervalMs = 20;
        o.platform.credentials = new MemoryCredentialStore;
        m_app = std::make_unique<AppState>(std::move(o));
        m_app->irc().autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(m_app->irc(), *m_peer, QStringLiteral("Ana")), QString());
        AppRoot::Options ro;
        ro.firstEntry = LoginEntry::AfterLogout;
        ro.login.probeServers = false; // the probe would take the scripted server's one line
        m_root = std::make_unique<AppRoot>(*m_app, ro);
        m_root->resize(1200, 800);
        m_root->show();
        m_root->showChat();
        QVERIFY(chat());
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
    }
    void cleanup()
    {
        closeOpenDialogs();
        m_root.reset();
        m_app.reset();
        m_web.reset();
        m_peer.reset();
        m_home.reset();
    }

    // The bot's lines in the radio channel become their cards; other senders' lines, and the
    // bot elsewhere, stay message rows.
    void botLinesBecomeCards_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<RadioBotLines::CardKind>("kind");
        QTest::addColumn<QStringList>("shown");
        using K = RadioBotLines::CardKind;
        const QString radio = QStringLiteral("#VexariaRadio");
        QTest::newRow("now playing") << "Lucero" << radio
                                     << "\x03" "04Ahora  sonando\x03: Nacha Pop - Chica de ayer"
                                     << K::nowPlaying
                                     << QStringList{"EN VIVO", "AHORA SONANDO", "Nacha Pop",
                                                    "Chica de ayer"};
        QTest::newRow("dj live") << "lucero" << radio << "🔴 EN VIVO: DJ Mara está al aire"
                                 << K::djLive
                                 << QStringList{"DJ AL AIRE", "Mara",
                                                "¡Está en directo en Vexaria Radio!"};
        QTest::newRow("automated") << "lucero" << radio
                                   << "Invitado dj se desconectó, ahora música automatizada"
                                   << K::automated
                                   << QStringList{"VEXARIA RADIO", "Invitado se desconectó",
                                                  "Ahora suena música automatizada."};
        QTest::newRow("welcome") << "lucero" << radio << "¡Bienvenida al universo musical!"
                                 << K::welcome
                                 << QStringList{"📻 VEXARIA RADIO",
                                                "¡Bienvenida al universo musical!"};
        QTest::newRow("look-alike sender") << "lucero_" << radio << "Ahora sonando: A - B"
                                           << K::none << QStringList{"Ahora sonando: A - B"};
        QTest::newRow("bot in another channel") << "lucero" << "#parlanet"
                                                << "Ahora sonando: A - B" << K::none
                                                << QStringList{"Ahora sonando: A - B"};
    }
    void botLinesBecomeCards()
    {
        QFETCH(QString, from);
        QFETCH(QString, channel);
        QFETCH(QString, text);
        QFETCH(RadioBotLines::CardKind, kind);
        QFETCH(QStringList, shown);
        join(channel);
        m_peer->send(QStringLiteral(":%1!bot@peer.test PRIVMSG %2 :%3").arg(from, channel, text));
        QVERIFY(pingThrough(*m_peer));
        MessageListView *view = list();
        QVERIFY(view);
        int row = -1;
        QTRY_VERIFY([&] {
            for (int i = 0; i < view->model()->rowCount(); ++i) {
                const MessageRowItem *it = view->model()->item(i);
                if (it && it->message.nick == from)
                    row = i;
            }
            return row >= 0;
        }());
        QCOMPARE(view->model()->item(row)->values.radioCard, kind);
        const QModelIndex index = view->model()->index(row);
        view->rowsView()->scrollTo(index);
        const MessageRowLayout *layout = view->delegate()->layoutFor(index);
        QVERIFY(layout);
        const QStringList texts = layout->texts();
        for (const QString &s : shown)
            QVERIFY2(texts.contains(s), qPrintable(s + QStringLiteral(" in ") + texts.join('|')));
        // A card has no sender name above it.
        QCOMPARE(texts.contains(from), kind == RadioBotLines::CardKind::none);
        if (kind == RadioBotLines::CardKind::djLive)
            QVERIFY(!saveSnapshot(view->rowsView()->viewport(), QStringLiteral("radio_card_dj")).isEmpty());
    }

    // "Pedir canción" shows only in the radio channel; its dialog sends ".pedir <texto>" trimmed
    // to the open conversation and confirms it.
    void composerButtonRequestsASong()
    {
        join(QStringLiteral("#parlanet"));
        QToolButton *button = composerRequestButton();
        QVERIFY(button);
        QVERIFY(!button->isVisible());
        join(QStringLiteral("#VexariaRadio"));
        QTRY_VERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        SongRequestDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<SongRequestDialog>()));
        QCOMPARE(dialog->target(), QStringLiteral("#vexariaradio"));
        QVERIFY(unnamedControls(dialog).isEmpty());
        // A blank entry sends nothing and keeps the dialog.
        QTest::keyClicks(dialog->field(), QStringLiteral("   "));
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        dialog->field()->clear();
        QTest::keyClicks(dialog->field(), QStringLiteral("  Nacha Pop - Chica de ayer  "));
        QVERIFY(!saveSnapshot(dialog, QStringLiteral("song_request_dialog")).isEmpty());
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        QVERIFY(m_peer->waitForLine(
            QStringLiteral("PRIVMSG #vexariaradio :.pedir Nacha Pop - Chica de ayer")));
        QTRY_VERIFY(!visibleDialog<SongRequestDialog>());
        QTRY_VERIFY(noticeText().endsWith(QStringLiteral("¡Petición enviada al DJ!")));
        QVERIFY(pingThrough(*m_peer));
        QCOMPARE(m_peer->takeNewLines().filter(QStringLiteral(":.pedir ")), QStringList{});
    }

    // The sidebar's "Peticiones" asks the radio channel whatever is open; Enter sends; Cancel
    // and the close button send nothing.
    void sidebarRequestsAndClosing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("sends");
        QTest::newRow("enter") << "enter" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("close") << "close" << false;
    }
    void sidebarRequestsAndClosing()
    {
        QFETCH(QString, how);
        QFETCH(bool, sends);
        join(QStringLiteral("#parlanet"));
        QPushButton *requests = sidebarRequests();
        QVERIFY(requests);
        QTest::mouseClick(requests, Qt::LeftButton);
        SongRequestDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<SongRequestDialog>()));
        QCOMPARE(dialog->target(), QStringLiteral("#VexariaRadio"));
        QTest::keyClicks(dialog->field(), QStringLiteral("Tema"));
        if (how == QStringLiteral("enter"))
            QTest::keyClick(dialog->field(), Qt::Key_Return);
        else if (how == QStringLiteral("cancel"))
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<SongRequestDialog>());
        if (sends) {
            // Not joined yet: the service joins first and sends once the server confirms.
            QVERIFY(m_peer->waitForLine(QStringLiteral("JOIN #vexariaradio")));
            QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG #vexariaradio :.pedir Tema")));
        }
        QVERIFY(pingThrough(*m_peer));
        QCOMPARE(m_peer->takeNewLines().filter(QStringLiteral(":.pedir ")), QStringList{});
        QCOMPARE(noticeText().isEmpty(), !sends);
    }
};

QTEST_MAIN(TestRadioChat)
#include "tst_radio_chat.moc"
