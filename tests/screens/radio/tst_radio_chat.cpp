// The radio in the wired chat screen: the bot's lines in the radio channel drawn as cards, song
// requests from the composer's button, the sidebar and the profiles, sharing the song that plays
// from the own profile, and the app's QR code from the settings.
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/chat/chat_screen.h"
#include "screens/profile/profile_screen.h"
#include "screens/radio/now_playing_share_card.h"
#include "screens/radio/radio_controls_bar.h"
#include "screens/radio/song_request_dialog.h"
#include "screens/settings/app_share_dialog.h"
#include "screens/settings/settings_widgets.h"
#include "services/irc/irc_line.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/main_menu.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"
#include "ui/qr_code_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <memory>

// Drives the whole chat screen with clicks and keys against a scripted IRC server and a local HTTP
// server, then checks both the widgets and the lines the server received. Each test function, and
// each data row of one, gets its own servers, home and logged-in client from init, and cleanup
// takes them down again. The helpers bring the client to a known state: a joined channel with its
// traffic already taken, or a profile whose WHOIS has been answered. Checks that nothing was sent
// first ping through the connection and then look at the new lines. The metatype declaration lets
// the card kind travel as a column of a data table.
Q_DECLARE_METATYPE(RadioBotLines::CardKind)

class TestRadioChat : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    // Held by pointer because one test object lives through all runs, while init needs new servers
    // and a new home for each.
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    std::unique_ptr<LocalHttpPeer> m_web;
    ScriptedChatClient m_client;

    ChatScreen *chat() const { return m_client.chat(); }
    MessageListView *list() const { return chat()->findChild<MessageListView *>(); }

    // Opens the channel; the server confirms the JOIN.
    void join(const QString &channel)
    {
        chat()->screenState().openChannel(channel);
        // Case is ignored because the client sends the channel lower-cased: "#VexariaRadio" goes
        // out as "JOIN #vexariaradio". Escaping keeps the characters of the name literal in the
        // pattern.
        QVERIFY(m_peer->waitForLine(QRegularExpression(
            QStringLiteral("^JOIN ") + QRegularExpression::escape(channel),
            QRegularExpression::CaseInsensitiveOption)));
        // The ping goes through before the lines are taken, so the traffic caused by joining is
        // dropped here and later checks on new lines see only what the test itself did.
        QVERIFY(pingThrough(*m_peer));
        m_peer->takeNewLines();
    }

    // Finds hidden buttons too, which the composer test needs: it fetches the button in a channel
    // where it must not show and later watches the same pointer become visible. Returns null when
    // there is none.
    QToolButton *composerRequestButton() const
    {
        for (auto *b : chat()->findChildren<QToolButton *>()) {
            if (b->accessibleName() == QStringLiteral("Pedir canción"))
                return b;
        }
        return nullptr;
    }
    // Compares only the end of the text, so an icon or other lead-in before the word does not
    // matter.
    QPushButton *sidebarRequests() const
    {
        for (auto *b : chat()->findChildren<QPushButton *>()) {
            if (b->text().endsWith(QStringLiteral("Peticiones")))
                return b;
        }
        return nullptr;
    }
    // Returns the full text of the first visible label that contains `part`, or an empty string.
    // Hidden labels are skipped, so callers can use an empty result as "no notice is showing".
    QString noticeText(const QString &part = QStringLiteral("Petición enviada")) const
    {
        for (auto *l : chat()->findChildren<QLabel *>()) {
            if (l->isVisible() && l->text().contains(part))
                return l->text();
        }
        return {};
    }
    // Unlike the composer lookup this one wants a visible button, since its result is clicked.
    // Searching below `root` keeps buttons of the same name elsewhere in the screen out of the
    // result.
    QPushButton *buttonIn(QWidget *root, const QString &name) const
    {
        for (auto *b : root->findChildren<QPushButton *>()) {
            if (b->accessibleName() == name && b->isVisible())
                return b;
        }
        return nullptr;
    }
    // Opens the profile of `nick` (the own one through the top bar, as a user does) and answers
    // its WHOIS.
    ProfileScreen *openProfile(const QString &nick)
    {
        // "Ana" is the nick the client is logged in with, the same one the WHOIS replies below are
        // addressed to. Any other nick takes the direct call in the else branch.
        if (nick == QStringLiteral("Ana")) {
            QToolButton *mine = nullptr;
            for (auto *b : chat()->topBar()->findChildren<QToolButton *>()) {
                if (b->accessibleName() == QStringLiteral("Mi perfil"))
                    mine = b;
            }
            if (!mine)
                return nullptr;
            QTest::mouseClick(mine, Qt::LeftButton);
            // Looked up straight after the click with no wait, so the sheet has to exist by the
            // time the click has been handled.
            QWidget *sheet = chat()->findChild<QWidget *>(QStringLiteral("ownProfileSheet"));
            if (!sheet)
                return nullptr;
            auto *entry = sheet->findChild<QPushButton *>(QStringLiteral("profile"));
            if (!entry)
                return nullptr;
            QTest::mouseClick(entry, Qt::LeftButton);
        } else {
            chat()->openProfile(nick);
        }
        // The replies go out only after the query has arrived, so the profile is already waiting
        // for them. A missing query ends in null, which the callers check.
        if (!m_peer->waitForLine(QStringLiteral("WHOIS ") + nick))
            return nullptr;
        // 311 carries the user's data and 318 ends the reply. Each %1 becomes the nick asked
        // about, so "lucero" gives ":peer.test 311 Ana lucero u host.test * :lucero", while "Ana"
        // stays as the receiver.
        m_peer->send(QStringLiteral(":peer.test 311 Ana %1 u host.test * :%1").arg(nick));
        m_peer->send(QStringLiteral(":peer.test 318 Ana %1 :End of /WHOIS list.").arg(nick));
        ProfileScreen *screen = nullptr;
        QTest::qWaitFor(
            [&] {
                // The dialog is looked up anew on each try, because it may not be there yet on the
                // first ones, and it counts only once it shows its content.
                return (screen = visibleDialog<ProfileScreen>())
                       && screen->shownState() == QStringLiteral("content");
            },
            10000);
        // The result of the wait is not kept, so the state is tested again: after a timeout this
        // gives null rather than a profile that is still loading.
        return screen && screen->shownState() == QStringLiteral("content") ? screen : nullptr;
    }
    // Has to run before play is clicked. The body of 200000 bytes is set to go out in pieces of
    // 3200 every 100 ms, which is 62.5 pieces or a little over six seconds, so it behaves like a
    // running stream and not like a short download.
    void serveStream()
    {
        LocalHttpPeer::Response r;
        r.contentType = "audio/mpeg";
        r.body = QByteArray(200000, '\x55');
        r.stream.chunkBytes = 3200;
        r.stream.intervalMs = 100;
        m_web->setResponse(QStringLiteral("/listen/vexaria_radio/radio.mp3"), r);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no row sees
    // joins, notices or dialogs of the one before.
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
        // Both servers must be listening by now, as the options take their addresses. Everything
        // is filled in before open, which receives the options by move; a later change to `o`
        // would not reach the client.
        AppStateOptions o = ScriptedChatClient::options(*m_peer, *m_home);
        o.irc.network->pointWebEndpointsAt(m_web->baseUrl().toString());
        o.platform.credentials = new MemoryCredentialStore;
        // Short playback times keep the rows that play the radio from waiting long.
        o.radioPlayback.startCheckMs = 300;
        o.radioPlayback.confirmMs = 200;
        o.radio.playSettleMs = 10;
        QVERIFY(m_client.open(std::move(o), {1200, 800}));
        // Compared with an empty string instead of tested as a bool, so a failed login prints the
        // text it returned.
        QCOMPARE(m_client.login(*m_peer), QString());
    }
    // Runs after failed and early-returning tests too, some of which leave a profile open. Dialogs
    // go first, while the chat screen still exists, then the client, and only then the servers it
    // talks to and the home it uses.
    void cleanup()
    {
        closeOpenDialogs();
        m_client.close();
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
        // The mixed case is deliberate input: the tests elsewhere expect the client to key this
        // channel as "#vexariaradio".
        const QString radio = QStringLiteral("#VexariaRadio");
        // The literal is split after \x03 because a hex escape takes in all hex digits that
        // follow, and "04A" would become part of it. The row also covers a capitalised nick,
        // colour codes and a double space: the card must still appear, with artist and title
        // parted at " - ".
        QTest::newRow("now playing") << "Lucero" << radio
                                     << "\x03" "04Ahora  sonando\x03: Nacha Pop - Chica de ayer"
                                     << K::nowPlaying
                                     << QStringList{"EN VIVO", "AHORA SONANDO", "Nacha Pop",
                                                    "Chica de ayer"};
        // The "DJ " before the name belongs to the announcement, so the card is expected to show
        // "Mara" alone.
        QTest::newRow("dj live") << "lucero" << radio << "🔴 EN VIVO: DJ Mara está al aire"
                                 << K::djLive
                                 << QStringList{"DJ AL AIRE", "Mara",
                                                "¡Está en directo en Vexaria Radio!"};
        // Here the "dj" follows the name and is dropped as well: "Invitado dj se desconectó" is
        // shown as "Invitado se desconectó".
        QTest::newRow("automated") << "lucero" << radio
                                   << "Invitado dj se desconectó, ahora música automatizada"
                                   << K::automated
                                   << QStringList{"VEXARIA RADIO", "Invitado se desconectó",
                                                  "Ahora suena música automatizada."};
        QTest::newRow("welcome") << "lucero" << radio << "¡Bienvenida al universo musical!"
                                 << K::welcome
                                 << QStringList{"📻 VEXARIA RADIO",
                                                "¡Bienvenida al universo musical!"};
        // One extra character in the nick is enough to make it another sender, so a prefix match
        // on the bot's name would fail this row.
        QTest::newRow("look-alike sender") << "lucero_" << radio << "Ahora sonando: A - B"
                                           << K::none << QStringList{"Ahora sonando: A - B"};
        // Right sender and a text that would make a card, so only the channel decides here.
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
        // The lambda runs again until the line has arrived. It keeps the last row from this
        // sender, and -1 means none so far. Rows without an item are passed over.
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
        // Brings the row into the viewport, which the snapshot further down captures.
        view->rowsView()->scrollTo(index);
        const MessageRowLayout *layout = view->delegate()->layoutFor(index);
        QVERIFY(layout);
        const QStringList texts = layout->texts();
        // The list is searched for whole strings, not parts: "Mara" is found only if the card
        // draws it as a text of its own, and "DJ Mara" would not do.
        for (const QString &s : shown)
            QVERIFY2(texts.contains(s), qPrintable(s + QStringLiteral(" in ") + texts.join('|')));
        // A card has no sender name above it.
        QCOMPARE(texts.contains(from), kind == RadioBotLines::CardKind::none);
        if (kind == RadioBotLines::CardKind::djLive)
            QVERIFY(!saveSnapshot(view->rowsView()->viewport(), QStringLiteral("radio_card_dj")).isEmpty());
        if (kind == RadioBotLines::CardKind::none)
            return;
        // The bot's next plain line names its sender again: the card above it did not.
        m_peer->send(QStringLiteral(":%1!bot@peer.test PRIVMSG %2 :Hoy hay DJ invitado")
                         .arg(from, channel));
        // The count is tested first, so the last row is read only once something has been added
        // after the card.
        QTRY_VERIFY(view->model()->rowCount() > row + 1
                    && view->model()->item(view->model()->rowCount() - 1)->message.message
                           == QStringLiteral("Hoy hay DJ invitado"));
        const QModelIndex next = view->model()->index(view->model()->rowCount() - 1);
        QCOMPARE(view->model()->item(next.row())->values.radioCard, RadioBotLines::CardKind::none);
        view->rowsView()->scrollTo(next);
        QVERIFY(view->delegate()->layoutFor(next));
        QVERIFY(view->delegate()->layoutFor(next)->texts().contains(from));
    }

    // "Pedir canción" shows only in the radio channel; its dialog sends ".pedir <texto>" trimmed
    // to the open conversation and confirms it.
    void composerButtonRequestsASong()
    {
        join(QStringLiteral("#parlanet"));
        // Fetched while the button is still hidden, so the same widget can be followed through the
        // change of channel.
        QToolButton *button = composerRequestButton();
        QVERIFY(button);
        QVERIFY(!button->isVisible());
        join(QStringLiteral("#VexariaRadio"));
        QTRY_VERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        SongRequestDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<SongRequestDialog>()));
        // The composer hands over the open conversation as the screen keys it, in lower case. The
        // sidebar and the bot's profile use the fixed name "#VexariaRadio" instead.
        QCOMPARE(dialog->target(), QStringLiteral("#vexariaradio"));
        QVERIFY(unnamedControls(dialog).isEmpty());
        // A blank entry sends nothing and keeps the dialog; its button is off and says why.
        QVERIFY(!dialog->sendButton()->isEnabled());
        QTest::keyClicks(dialog->field(), QStringLiteral("   "));
        QVERIFY(!dialog->sendButton()->isEnabled());
        QCOMPARE(dialog->sendButton()->toolTip(),
                 QStringLiteral("Escribe el título o el artista de la canción"));
        // Return is a second way to send besides the button, so it has to refuse a blank entry by
        // itself.
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        dialog->field()->clear();
        QTest::keyClicks(dialog->field(), QStringLiteral("  Nacha Pop - Chica de ayer  "));
        QVERIFY(dialog->sendButton()->isEnabled());
        QVERIFY(!saveSnapshot(dialog, QStringLiteral("song_request_dialog")).isEmpty());
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        QVERIFY(m_peer->waitForLine(
            QStringLiteral("PRIVMSG #vexariaradio :.pedir Nacha Pop - Chica de ayer")));
        QTRY_VERIFY(!visibleDialog<SongRequestDialog>());
        QTRY_VERIFY(noticeText().endsWith(QStringLiteral("¡Petición enviada al DJ!")));
        // The request matched by waitForLine above no longer counts as new, so an empty list after
        // the ping shows that it was not sent twice.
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
        // For cancel and close this is the actual check. The ping makes a wrongly sent request
        // arrive before the lines are read, where an immediate look could pass too early.
        QVERIFY(pingThrough(*m_peer));
        QCOMPARE(m_peer->takeNewLines().filter(QStringLiteral(":.pedir ")), QStringList{});
        // Ties the notice to the sending in both directions: it shows after Enter and stays away
        // after cancel or close.
        QCOMPARE(noticeText().isEmpty(), !sends);
    }

    // The own profile's "Radio" section: off while nothing plays; playing, it sends the song to
    // the open conversation (a channel or a private chat) in three lines, confirms and closes.
    void ownProfileSharesTheSong_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("open");
        QTest::newRow("radio off") << false << "#parlanet";
        QTest::newRow("playing, a channel open") << true << "#parlanet";
        QTest::newRow("playing, a private chat open") << true << "Bob";
    }
    void ownProfileSharesTheSong()
    {
        QFETCH(bool, playing);
        QFETCH(QString, open);
        serveStream();
        // The leading # tells a channel from a nick. A private chat has no JOIN to wait for, so it
        // is opened directly.
        if (open.startsWith(u'#'))
            join(open);
        else
            chat()->screenState().openPrivateChat(open);
        if (playing) {
            RadioControlsBar *bar = chat()->radioBar();
            QTRY_VERIFY(bar->isVisible());
            // Play is clicked only once a station is loaded; before that there is nothing to
            // start.
            QTRY_VERIFY(!m_client.app->radio().value().stations.isEmpty());
            QTest::mouseClick(bar->playButton(), Qt::LeftButton);
            // Starting includes the connection and the playback checks, so it gets 15 seconds
            // instead of the default wait of QTRY_VERIFY.
            QTRY_VERIFY_WITH_TIMEOUT(m_client.app->radio().value().isPlaying, 15000);
        }
        ProfileScreen *profile = openProfile(QStringLiteral("Ana"));
        QVERIFY(profile);
        QVERIFY(profile->sectionTitles().contains(QStringLiteral("Radio")));
        QVERIFY(profile->sectionTitles().contains(QStringLiteral("Vexaria Radio")));
        auto *card = profile->findChild<NowPlayingShareCard *>();
        QVERIFY(card);
        QCOMPARE(card->showsPlaying(), playing);
        QVERIFY(unnamedControls(profile).isEmpty());
        // Nothing can be shared while the radio is off, so this row ends here and leaves the open
        // profile to cleanup.
        if (!playing) {
            QCOMPARE(card->accessibleName(), QStringLiteral("Radio apagada"));
            return;
        }
        // The web server was given a response for the stream only and none that names a song, so
        // the card falls back to this text, and the same text must appear in the second message
        // below.
        QCOMPARE(card->songText(), QStringLiteral("Sin información"));
        QPushButton *send = card->sendButton();
        // The open conversation as the screen keys it (nicks lower-cased).
        QCOMPARE(send->text(), QStringLiteral("Enviar canción a ") + open.toLower());
        if (open.startsWith(u'#'))
            QVERIFY(!saveSnapshot(profile, QStringLiteral("profile_radio_section")).isEmpty());
        m_peer->takeNewLines();
        QTest::mouseClick(send, Qt::LeftButton);
        // The card's three lines arrive as three messages, in order.
        const QString privmsg = QStringLiteral("PRIVMSG ") + open.toLower() + QStringLiteral(" :");
        QStringList sent;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Each try reads the full list of received lines again, so the matches of the try
                // before must be cleared or they would be counted twice. Only the text after the
                // prefix is kept: "PRIVMSG #parlanet :" or "PRIVMSG bob :" is cut off.
                sent.clear();
                for (const QString &l : m_peer->received()) {
                    if (l.startsWith(privmsg))
                        sent.append(l.mid(privmsg.size()));
                }
                return sent.size() >= 3;
            }(),
            10000);
        // The wait accepts three or more messages, but this comparison is exact, so an extra one
        // or a changed order fails.
        QCOMPARE(sent, QStringList({QStringLiteral("🎵 🎶 ¡Escuchando ahora en Vexaria_Radio! 🎶 🎵"),
                                    QStringLiteral("▶️ Sin información"),
                                    QStringLiteral("📻 ¡Únete a escuchar en #VexariaRadio! 🎧")}));
        QTRY_VERIFY(!visibleDialog<ProfileScreen>());
        QTRY_VERIFY(noticeText(QStringLiteral("Canción enviada a")).endsWith(
            QStringLiteral("Canción enviada a ") + open.toLower()));
    }

    // The radio bot's profile offers song requests but not the own "Radio" section; its
    // "Pedir canción" asks the radio channel.
    void botProfileRequestsASong()
    {
        join(QStringLiteral("#parlanet"));
        // This nick is not the own one, so the helper opens the profile directly and answers the
        // WHOIS for "lucero".
        ProfileScreen *profile = openProfile(QStringLiteral("lucero"));
        QVERIFY(profile);
        QVERIFY(!profile->sectionTitles().contains(QStringLiteral("Radio")));
        QVERIFY(profile->sectionTitles().contains(QStringLiteral("Vexaria Radio")));
        QPushButton *ask = buttonIn(profile, QStringLiteral("Pedir canción"));
        QVERIFY(ask);
        QTest::mouseClick(ask, Qt::LeftButton);
        SongRequestDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<SongRequestDialog>()));
        // "#parlanet" is the open conversation here, which shows that the target does not follow
        // it.
        QCOMPARE(dialog->target(), QStringLiteral("#VexariaRadio"));
        QTest::keyClicks(dialog->field(), QStringLiteral("Tema"));
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG #vexariaradio :.pedir Tema")));
    }

    // "Compartir app" in the settings shows the web chat's address as text and as the QR code
    // drawn on screen.
    void shareAppShowsTheWebChatAddress()
    {
        QVERIFY(chooseMainMenuEntry(chat(), QStringLiteral("settings")));
        QWidget *settings = nullptr;
        QTRY_VERIFY((settings = chat()->findChild<QWidget *>(QStringLiteral("home_share"))));
        auto *row = qobject_cast<QPushButton *>(settings);
        // The cast gives null if the widget found by name is not a push button, so the pointer is
        // tested before it is used.
        QVERIFY(row && row->isEnabled());
        QTest::mouseClick(row, Qt::LeftButton);
        AppShareDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<AppShareDialog>()));
        // Read from the running network settings and not written out, so the check holds whatever
        // address they carry.
        const QString url = m_client.app->irc().network().webChatBaseUrl;
        QCOMPARE(dialog->address()->text(), url);
        QCOMPARE(dialog->code()->accessibleName(), QStringLiteral("qr code"));
        // Every module painted as the URL's code has it.
        const QrCodeView::Modules expected = QrCodeView::encode(url);
        // The smallest QR code has 21 modules a side. The check also stops an empty result, with
        // which the loops below would pass without comparing anything.
        QVERIFY(expected.size() >= 21);
        const QImage shot = dialog->code()->grab().toImage();
        // The grabbed image is in device pixels while moduleRect gives widget coordinates, so each
        // point is scaled: at a ratio of 2, a centre at (10.5, 4.5) is read at pixel (21, 9).
        const qreal ratio = shot.devicePixelRatio();
        for (int y = 0; y < expected.size(); ++y) {
            for (int x = 0; x < expected.size(); ++x) {
                // The row comes first, both here and in expected[y][x]. Sampling the centre keeps
                // clear of blended edges between modules.
                const QPointF c = dialog->code()->moduleRect(y, x).center() * ratio;
                // Judged by opacity and not by colour: a dark module has to be painted and a light
                // one left transparent, whatever colour the theme uses.
                const bool dark = qAlpha(shot.pixel(c.toPoint())) > 128;
                QVERIFY2(dark == expected[y][x], qPrintable(QStringLiteral("%1,%2").arg(y).arg(x)));
            }
        }
        QVERIFY(!saveSnapshot(dialog, QStringLiteral("app_share_dialog")).isEmpty());
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<AppShareDialog>());
    }
};

// The test class is declared in this .cpp file, so the output of moc must be included below it,
// under a name that follows the file's own.
QTEST_MAIN(TestRadioChat)
#include "tst_radio_chat.moc"
