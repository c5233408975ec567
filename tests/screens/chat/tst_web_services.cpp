// The network's web services as a user reaches them from the wired chat screen (AppRoot after
// login, a scripted IRC server, the web endpoints on a local HTTP peer): the translator's
// commands and the automatic translation, the connection debug window, the channel summary,
// the help centre with remote support and the error report, the credits, the update offer.
#include "app/app_root.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/connection_debug_window.h"
#include "screens/chat/top_bar.h"
#include "screens/chat/update_banner.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_input_field.h"
#include "screens/composer/composer_toolbar.h"
#include "screens/composer/translator_status_dialog.h"
#include "screens/help/error_report_dialog.h"
#include "screens/help/help_center_sheet.h"
#include "screens/help/remote_support_dialog.h"
#include "screens/login/login_dialogs.h"
#include "screens/people/quick_action_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/connection_log.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/chat_view_state.h"
#include "state/chat/messages_notifier.h"
#include "state/composer/composer_panels.h"
#include "state/web/web_services_state.h"
#include "support/gif_maker.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/url_recorder.h"
#include "support/widget_test_kit.h"
#include "ui/effects/chat_effect_overlay.h"
#include "ui/emoji/gif_picker.h"
#include "ui/gif/animated_gif_player.h"
#include "ui/message/message_list_view.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QApplication>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <memory>

using Reply = LocalHttpPeer::Response;

// Drives the wired chat screen with key and mouse events while a scripted IRC peer plays the
// server and a local HTTP peer plays the web endpoints. init() makes a new IRC peer, a new
// preferences path and default timings for a test; the test may change timings, repository owner
// or replies, and startChat() then builds the client from them, so such settings must come first.
// Results are read from three places: the lines the IRC peer received, the requests the HTTP peer
// recorded and the texts on screen. cleanup() takes down dialogs, client and peer in that order.
class TestWebServices : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Listens once for the whole run. init() empties its replies and recorded requests, so a count
    // such as requestsTo(path).size() starts from zero in a test.
    LocalHttpPeer m_web;
    // Exists from init() to cleanup(); options() dereferences it, so it may only be called between
    // the two.
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    ScriptedChatClient m_client;
    QString m_prefsPath;
    // Raised before use, giving run1, run2 and so on as preference folders, so settings saved by
    // one test are not read by the next.
    int m_run = 0;
    // Set to defaults with short delays by init() and handed to the app by startChat(); a test
    // that wants others must change them between the two.
    WebServicesTimings m_webTimings;
    // Empty after init(). Tests that expect an update check set it before startChat(), because
    // options() reads it there.
    QString m_repoOwner;

    ChatScreen *chat() const { return m_client.chat(); }
    ComposerArea *composer() const { return m_client.composer(); }

    // Reads the members as they stand at the call, so the peer must be listening already. The 30
    // ms translation spacing keeps ordinary tests quick; the burst test passes 500 to make
    // requests pile up.
    AppState::Options options(int translationSpacingMs = 30) const
    {
        AppState::Options o = ScriptedChatClient::options(*m_peer, m_home);
        // Sends the web requests to the local peer, where tests can script the answers and count
        // what was asked.
        o.irc.network->pointWebEndpointsAt(m_web.baseUrl().toString());
        o.irc.network->updateRepoOwner = m_repoOwner;
        // Short delays let the three reconnections of summaryAfterAReconnection() fit well inside
        // its timeouts.
        o.irc.timings.reconnectFirstDelayMs = 100;
        o.irc.timings.reconnectMinDelayMs = 100;
        o.preferencesPath = m_prefsPath;
        o.themes = UiTheme::themeList();
        o.translator.spacingMs = translationSpacingMs;
        o.translator.requestTimeoutMs = 1500;
        return o;
    }

    // Logged in to the scripted server, in #sala and #otra, the chat screen showing #sala.
    void startChat(int translationSpacingMs = 30)
    {
        // The timings go in from the callback that receives the new AppState, ahead of the login
        // below, so the summary and update checks that follow the login run on the short delays.
        QVERIFY(m_client.open(options(translationSpacingMs), {1100, 720}, [this](AppState &app) {
            WebServicesState::of(app).setTimings(m_webTimings);
        }));
        // An empty string stands for success; anything else is printed by QCOMPARE as the reason
        // of the failure.
        QCOMPARE(m_client.login(*m_peer, QStringLiteral("Nacho"),
                                {QStringLiteral("#sala"), QStringLiteral("#otra")}),
                 QString());
        // Takes the login's lines off the list of new ones. received() still holds the whole
        // history, which the help centre test relies on when it counts JOIN lines.
        m_peer->takeNewLines();
    }

    // Typed into the composer and sent with Enter.
    void type(const QString &text)
    {
        // The field is not emptied first. After a command that fails and is put back in the field,
        // another type() would add to that text.
        ComposerInputField *field = composer()->input();
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // "Atención al usuario" from the main menu.
    HelpCenterSheet *openHelp()
    {
        // This method returns a pointer, so it cannot use QVERIFY, which expands to a bare return.
        // It reports failure as null instead, and its callers check the sheet before using it.
        chooseMenuEntry(QStringLiteral("cau"));
        HelpCenterSheet *sheet = nullptr;
        // The lookup sits inside the polled condition because the sheet may be created some turns
        // of the event loop after the menu entry is triggered.
        if (!QTest::qWaitFor([&] {
                return (sheet = chat()->findChild<HelpCenterSheet *>()) && sheet->isVisible();
            }))
            return nullptr;
        return sheet;
    }

    // Opens the main menu and picks the entry.
    void chooseMenuEntry(const QString &value)
    {
        QTest::mouseClick(chat()->topBar()->overflowButton(), Qt::LeftButton);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = chat()->findChild<QMenu *>(QStringLiteral("mainMenu"))));
        QAction *entry = nullptr;
        // Entries are told apart by the value stored in the action's data, not by the visible
        // label, so a reworded menu does not break callers. If two entries had the same value, the
        // last would win.
        for (QAction *a : menu->actions()) {
            if (a->data().toString() == value)
                entry = a;
        }
        QVERIFY2(entry && entry->isEnabled(), qPrintable(value));
        // trigger() runs the action without closing the popup as a click would, so the menu is
        // closed by hand first and does not lie over what the entry opens.
        menu->close();
        entry->trigger();
    }

    // "Ajustes Avanzados" from the main menu, then the row with that label.
    void chooseAdvancedRow(const QString &label)
    {
        // The main menu entry opens the settings dialog, which is then found by object name and
        // must be visible before its rows are searched.
        chooseMenuEntry(QStringLiteral("advanced"));
        QDialog *advanced = nullptr;
        QTRY_VERIFY((advanced = chat()->findChild<QDialog *>(QStringLiteral("advancedSettings"))) &&
                    advanced->isVisible());
        QPushButton *row = nullptr;
        for (QPushButton *b : advanced->findChildren<QPushButton *>()) {
            // Rows are matched by accessible name, so the label given must be the exact text a
            // screen reader gets.
            if (b->accessibleName() == label)
                row = b;
        }
        QVERIFY2(row && row->isEnabled(), qPrintable(label));
        QTest::mouseClick(row, Qt::LeftButton);
        // Choosing a row must also dismiss the settings. Waiting for that here lets callers look
        // for the row's result without this dialog in front.
        QTRY_VERIFY(!advanced->isVisible());
    }

    // Gives an empty string while no toast shows, so it can be polled with QTRY_COMPARE until the
    // expected text appears.
    QString toastText() const
    {
        ToastNotice *t = ToastNotice::current(m_client.root.get());
        return t ? t->text() : QString();
    }

    // Keeps arrival order and compares the path alone, without query or method. GET and POST
    // requests to /ai_proxy.php therefore come back together, and callers that care must look at
    // the method.
    QList<LocalHttpPeer::Request> requestsTo(const QString &path) const
    {
        QList<LocalHttpPeer::Request> out;
        for (const LocalHttpPeer::Request &r : m_web.requests()) {
            if (r.path == path)
                out.append(r);
        }
        return out;
    }

    // The local lines of the open channel that begin so.
    QStringList localLines(const QString &start) const
    {
        QStringList out;
        for (const ChatMessage &m : m_client.app->messages().messages()) {
            // A line made by the app itself is a system message whose nick is "*"; the other two
            // conditions keep out system lines with a nick and unrelated notices.
            if (m.isSystem && m.nick == QLatin1String("*") && m.message.startsWith(start))
                out.append(m.message);
        }
        return out;
    }

    // Sends phrases numbered from `from` to from + n - 1. talkInSala(7) sends 0 to 6, and
    // talkInSala(1, 7) goes on with number 7, the eighth phrase.
    void talkInSala(int n, int from = 0)
    {
        for (int i = from; i < from + n; ++i)
            m_peer->send(QStringLiteral(":Ana!a@peer.test PRIVMSG #sala :frase %1").arg(i));
        // Lines are handled in order, so once the ping has come back the app has taken in the
        // phrases sent before it.
        QVERIFY(pingThrough(*m_peer));
    }

    // The same path serves two purposes: GET answers whether the assistant is available, POST
    // returns the given reply. Both must be set for a summary to be made.
    void serveAssistant(const LocalHttpPeer::Response &post)
    {
        m_web.setResponse("GET", QStringLiteral("/ai_proxy.php"),
                          Reply::of(R"({"available": true})"));
        m_web.setResponse("POST", QStringLiteral("/ai_proxy.php"), post);
    }

    // Counts requests for one language pair, such as "en|es". The value is decoded before
    // comparing because the bar may travel percent-encoded.
    int translationRequests(const QString &pair) const
    {
        int n = 0;
        for (const LocalHttpPeer::Request &r : m_web.requests()) {
            if (r.path == QLatin1String("/get") &&
                r.query.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded) == pair)
                ++n;
        }
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Must come before the first options() call, which takes the endpoints' address from
        // baseUrl().
        QVERIFY(m_web.listen());
    }

    // Also called by hand in the middle of automaticTranslationAndItsStatus(), after cleanup(), to
    // stand for a restart. It must therefore set anew whatever belongs to a single test.
    void init()
    {
        m_webTimings = {};
        // The waits of 800 ms in summaryAfterAReconnection() rest on this value: they must stay
        // longer than it, or the absence of a summary would prove nothing.
        m_webTimings.summary.afterReconnectMs = 300;
        // noOwnerNoUpdateRequest() waits 500 ms for a request that must not come, so this delay
        // has to stay below that.
        m_webTimings.firstUpdateCheckMs = 200;
        m_repoOwner.clear();
        m_web.clearResponses();
        m_web.clearRequests();
        m_prefsPath = m_home.configPath() + QStringLiteral("/run%1/preferences.json").arg(++m_run);
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister();
        m_peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                        {QStringLiteral(":{nick}!u@peer.test JOIN \\1")});
    }

    // Qt Test runs this after failed tests too, so dialogs left open are closed here. The client
    // goes before the peer; the other way round it would see a lost connection and could start
    // reconnecting.
    void cleanup()
    {
        closeOpenDialogs();
        m_client.close();
        m_peer.reset();
    }

    // Gestures aimed at us from another client play over the chat screen, one at a time, and a
    // click closes them.
    void effectsFromAnotherClient()
    {
        startChat();
        // The literal is split after \x01 because a hex escape takes in as many hex digits as
        // follow: "\x01ACTION" would read as the single character 0x1AC and then "TION". The same
        // split is used for the other actions below.
        m_peer->send(QStringLiteral(":Ana!a@h PRIVMSG #sala :\x01"
                                    "ACTION 👊 Nacho\x01"));
        QTRY_VERIFY(ChatEffectOverlay::current(chat()));
        ChatEffectOverlay *buzz = ChatEffectOverlay::current(chat());
        QCOMPARE(buzz->line(), QStringLiteral("Ana te ha dado un zumbido"));
        QCOMPARE(buzz->runner().kind(), EffectRunner::Kind::buzz);
        QVERIFY(buzz->runner().animation(QStringLiteral("shake")));
        QVERIFY(buzz->runner().isRunning());
        // The overlay must leave the keyboard focus where it was, so that a gesture from someone
        // else does not interrupt typing.
        QVERIFY(!buzz->hasFocus());
        // A bare kiss in the channel: rising hearts, and the buzz goes.
        QPointer<ChatEffectOverlay> old(buzz);
        m_peer->send(QStringLiteral(":Bea!b@h PRIVMSG #sala :\x01"
                                    "ACTION 💋\x01"));
        // The buzz may still be the current overlay when the kiss arrives, so the wait is for a
        // line that begins with the new sender and not just for an overlay.
        QTRY_VERIFY(ChatEffectOverlay::current(chat()) &&
                    ChatEffectOverlay::current(chat())->line().startsWith(u"Bea"));
        // A QPointer turns null when its object is destroyed, so this shows that the first overlay
        // was deleted and not merely hidden.
        QTRY_VERIFY(!old);
        ChatEffectOverlay *kiss = ChatEffectOverlay::current(chat());
        QCOMPARE(kiss->line(), QStringLiteral("Bea te ha dado un beso"));
        QVERIFY(kiss->runner().animation(QStringLiteral("float")));
        // A nick with markup stays text.
        QTest::mouseClick(kiss, Qt::LeftButton);
        QTRY_VERIFY(!ChatEffectOverlay::current(chat()));
        // Sent to Nacho directly, so the action names no target after the emoji, unlike the buzz
        // in the channel. The nick holds tags to check that they appear as typed.
        m_peer->send(QStringLiteral(":<b>x</b>!b@h PRIVMSG Nacho :\x01"
                                    "ACTION 🔥\x01"));
        QTRY_VERIFY(ChatEffectOverlay::current(chat()));
        QCOMPARE(ChatEffectOverlay::current(chat())->line(),
                 QStringLiteral("<b>x</b> te ha lanzado fuego"));
        QVERIFY(chat()->findChild<ParticleBurst *>());
    }

    // "Personalizada..." on another user's sheet: the action is stored as {"emoji","label"}
    // and sent to the open channel at once.
    void customQuickActionFromTheUserSheet()
    {
        startChat();
        chat()->openUserSheet(QStringLiteral("Ana"));
        auto *custom = chat()->findChild<QPushButton *>(QStringLiteral("customAction"));
        QVERIFY(custom);
        custom->click();
        QuickActionDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = chat()->findChild<QuickActionDialog *>()));
        dialog->labelField()->setText(QStringLiteral("Fiesta"));
        dialog->saveButton()->click(); // no emoji: it stays open
        QVERIFY(dialog->isVisible());
        // The spaces around the emoji must be dropped: both the line sent and the stored object
        // below hold the bare emoji.
        dialog->emojiField()->setText(QStringLiteral(" 🎉 "));
        dialog->saveButton()->click();
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG #sala :\x01"
                                                   "ACTION 🎉 Ana\x01")));
        const QString stored =
            m_client.app->preferences().getString(QStringLiteral("notification_custom_actions_v1"));
        // New actions are added at the end of the stored array, so the last element is the one
        // just saved. Comparing the whole object also rules out extra keys.
        QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()).array().last().toObject(),
                 (QJsonObject{{"emoji", "🎉"}, {"label", "Fiesta"}}));
        QTRY_COMPARE(chat()->noticeText(), QStringLiteral("Fiesta enviado a Ana 🎉"));
    }

    // The composer's "GIFs": the panel opens with the focus in its search field; the words
    // typed go to the network's GIF search once; a click on a found picture sends its
    // original address to the open channel and closes the panel.
    void gifFromTheComposer()
    {
        // Sets up the search reply and gives back the address of the full picture, which is what
        // must reach the channel later.
        const QString original = serveOneGifResult(m_web);
        startChat();
        QToolButton *gifs = composer()->toolbar()->gifButton();
        QVERIFY(gifs->isEnabled());
        QCOMPARE(gifs->accessibleName(), QStringLiteral("GIFs"));
        QTest::mouseClick(gifs, Qt::LeftButton);
        GifPicker *panel = composer()->gifPanel();
        QTRY_VERIFY(panel->isVisible());
        QTRY_VERIFY(panel->searchField()->hasFocus());
        QVERIFY(panel->hint()->isVisible());

        QTest::keyClicks(panel->searchField(), QStringLiteral("gato negro"));
        QTRY_COMPARE(panel->cells().size(), 1);
        const QList<LocalHttpPeer::Request> asked = requestsTo("/api/giphy_search.php");
        // Ten characters were typed but one request is allowed, so the search has to wait for the
        // typing to settle and not ask at each key.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().query.queryItemValue("q", QUrl::FullyDecoded),
                 QStringLiteral("gato negro"));
        GifCell *cell = panel->cells().first();
        // The picture is fetched and decoded after the cell appears. Waiting for a frame makes the
        // click fall on a loaded result.
        QTRY_VERIFY(!cell->player().frame().isNull());
        QTRY_VERIFY(cell->isVisible());
        QTest::mouseClick(cell, Qt::LeftButton);
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG #sala :") + original));
        QTRY_VERIFY(!panel->isVisible());
        QVERIFY(!composer()->panels().gifPanelOpen());
        // Opening the emoji panel closes the GIF one and back.
        QTest::mouseClick(gifs, Qt::LeftButton);
        QTRY_VERIFY(panel->isVisible());
        QTest::mouseClick(composer()->toolbar()->emojiButton(), Qt::LeftButton);
        QTRY_VERIFY(!panel->isVisible());
    }

    // The translation belongs to the channel where the command was typed. #sala must get it even
    // though #otra is open when the answer arrives, and the failed command typed afterwards in
    // #otra must send nothing there.
    void translateAndSendFromTheComposer()
    {
        startChat();
        m_web.setResponse(
            QStringLiteral("/get"),
            Reply::of(R"({"responseData":{"translatedText":"hello world"}})", 200, 400));
        type(QStringLiteral("/t hola mundo"));
        // Another chat is opened while the service thinks.
        chat()->screenState().showConversation(QStringLiteral("#otra"));
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG #sala :hello world")));
        QTRY_COMPARE(toastText(), QStringLiteral("Enviado: hello world"));
        const LocalHttpPeer::Request asked = requestsTo(QStringLiteral("/get")).first();
        // Looks at the encoded query on purpose: the space has to travel as %20 and not as a plus
        // sign, a difference that the decoded value would hide.
        QCOMPARE(asked.query.query(QUrl::FullyEncoded).section(u'&', 0, 0),
                 QStringLiteral("q=hola%20mundo"));
        QCOMPARE(asked.query.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded),
                 QStringLiteral("es|en"));

        m_web.setResponse(QStringLiteral("/get"), Reply::of("<html>502</html>", 502));
        type(QStringLiteral("/t otra vez"));
        QTRY_COMPARE(toastText(), QStringLiteral("[Traductor] No se pudo traducir. Tu texto sigue "
                                                 "en el cuadro de mensaje."));
        // Nothing typed is lost: the command is back in the field, ready for another try.
        QCOMPARE(composer()->input()->text(), QStringLiteral("/t otra vez"));
        // The ping makes sure that a line wrongly sent to #otra would have reached the peer before
        // the check that there is none.
        QVERIFY(pingThrough(*m_peer));
        QVERIFY(linesStartingWith(m_peer->received(), QStringLiteral("PRIVMSG #otra")).isEmpty());
    }

    void automaticTranslationAndItsStatus()
    {
        startChat();
        m_web.setResponse(QStringLiteral("/get"),
                          Reply::of(R"({"responseData":{"translatedText":"buenos días"}})"));
        type(QStringLiteral("/traducir"));
        // Compared without waiting, so the command must switch the setting and show its toast in
        // the same turn of the event loop.
        QCOMPARE(toastText(),
                 QStringLiteral("[Traductor] Traducción automática ACTIVADA en #sala"));
        // Another nick's line: asked once; the same text again costs nothing.
        m_peer->send(QStringLiteral(":Ana!a@peer.test PRIVMSG #sala :good morning"));
        QTRY_COMPARE(translationRequests(QStringLiteral("en|es")), 1);
        m_peer->send(QStringLiteral(":Luis!l@peer.test PRIVMSG #sala :good morning"));
        m_peer->send(QStringLiteral(":Luis!l@peer.test PRIVMSG #sala :ok"));
        QVERIFY(pingThrough(*m_peer));
        // Ten times the 30 ms spacing, so a request queued for the repeated text or for the short
        // "ok" would have gone out by now. Three lines arrived and the count must still be one.
        QTest::qWait(300);
        QCOMPARE(translationRequests(QStringLiteral("en|es")), 1);

        type(QStringLiteral("/tradstatus"));
        TranslatorStatusDialog *status = nullptr;
        QTRY_VERIFY((status = chat()->findChild<TranslatorStatusDialog *>()) &&
                    status->isVisible());
        QVERIFY(status->shownLines().contains(QStringLiteral("Mensajes en caché: 1")));
        QVERIFY(status->shownLines().contains(QStringLiteral("  • #sala (actual)")));
        QVERIFY(unnamedControls(status).isEmpty());
        saveSnapshot(status, QStringLiteral("translator_status"));
        QTest::mouseClick(status->findChild<QPushButton *>(), Qt::LeftButton);
        QTRY_VERIFY(!chat()->findChild<TranslatorStatusDialog *>());

        type(QStringLiteral("/tradtest good evening"));
        QTRY_COMPARE(toastText(), QStringLiteral("[Test] Traducido:\nbuenos días"));
        type(QStringLiteral("/tradeclear"));
        QCOMPARE(toastText(), QStringLiteral("Caché del traductor limpiado"));
        QCOMPARE(m_client.app->translator().cacheSize(), 0);

        // The set is there at the next start.
        m_client.app->preferences().flush();
        // init() will choose a new path, so the old one is kept and put back after it. The flush
        // above has to come before cleanup(), so that the setting is in the file when it is read
        // again.
        const QString prefs = m_prefsPath;
        cleanup();
        init();
        m_prefsPath = prefs;
        // A second AppState on the same file stands for the next start. options() needs a living
        // peer, which is why init() had to run after cleanup(). Asking for "#SALA" also checks
        // that letter case does not matter.
        AppState again(options());
        QVERIFY(again.autoTranslateChannels().isEnabled(QStringLiteral("#SALA")));
    }

    void aBurstWaitsInABoundedQueue()
    {
        // The service's own pace: a burst arrives far faster than requests may start.
        startChat(500);
        m_web.setResponse(QStringLiteral("/get"),
                          Reply::of(R"({"responseData":{"translatedText":"hola"}})"));
        m_client.app->autoTranslateChannels().setEnabled(QStringLiteral("#sala"), true);
        // A tall window shows many rows at once; each asks for its line.
        m_client.root->resize(1100, 3000);
        for (int i = 0; i < 100; ++i)
            m_peer->send(QStringLiteral(":Ana!a@peer.test PRIVMSG #sala :line number %1").arg(i));
        QVERIFY(pingThrough(*m_peer));
        QTest::qWait(300); // the rows drawn
        // Adds the requests already made to those still waiting. A line that moves from the queue
        // to the wire leaves the sum unchanged, so growth means that more lines were accepted.
        auto asked = [this] {
            return translationRequests(QStringLiteral("en|es")) +
                   m_client.app->translator().waiting();
        };
        // At 500 ms spacing only the first request can have left after this short wait. With 100
        // lines offered, the sum may reach 21: one sent and 20 waiting. The lower bound below
        // shows that the queue really filled.
        QVERIFY2(asked() <= 21, qPrintable(QString::number(asked())));
        QVERIFY(asked() >= 20);
        // Redrawn as answers come, the lines dropped from the queue are not asked again.
        QTest::qWait(1200);
        // About a second later a few more requests have left the queue. If the dropped lines were
        // asked for again on redraw, they would take the freed places and push the sum over 21.
        QVERIFY2(asked() <= 21, qPrintable(QString::number(asked())));
    }

    void connectionDebugWindow()
    {
        startChat();
        ConnectionLog &log = ConnectionLog::of(*m_client.app);
        QVERIFY(!log.lines().isEmpty()); // registration and the joins were logged
        // Tints: a names reply, the end of names and a join, among plain lines.
        m_peer->send(QStringLiteral(":peer.test 353 Nacho = #sala :@Nacho Ana"));
        m_peer->send(QStringLiteral(":peer.test 366 Nacho #sala :End of list"));
        m_peer->send(QStringLiteral(":peer.test 404 Nacho #sala :ERROR de envío"));
        m_peer->send(QStringLiteral(":Luis!l@peer.test PRIVMSG #sala :no es conexión"));
        QVERIFY(pingThrough(*m_peer));
        chooseAdvancedRow(QStringLiteral("Debug (Conexión)"));
        ConnectionDebugWindow *window = nullptr;
        QTRY_VERIFY((window = chat()->findChild<ConnectionDebugWindow *>()) && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Ventana de Debug - Mensajes de Conexión"));
        // The lines were sent before the window was opened, so it must also show what the log had
        // gathered earlier. The ordinary channel message sent last must be in neither the count
        // nor the list.
        QCOMPARE(window->totalText(), QStringLiteral("Total: %1 mensajes").arg(log.lines().size()));
        QVERIFY2(window->shownLines().last().endsWith(QStringLiteral("ERROR de envío")),
                 qPrintable(window->shownLines().join(u'\n')));
        for (const QString &line : window->shownLines())
            QVERIFY(!line.contains(QStringLiteral("no es conexión")));
        QVERIFY(unnamedControls(window).isEmpty());
        QCOMPARE(window->autoScrollButton()->toolTip(), QStringLiteral("Desactivar auto-scroll"));
        saveSnapshot(window, QStringLiteral("connection_debug_window"));

        // Enough lines to scroll: followed at the bottom while auto-scroll is on.
        QScrollBar *bar = window->list()->verticalScrollBar();
        // The log keeps 1000 lines. Sending 1001, numbered 0 to 1000, pushes out everything older
        // and number 0 as well, which leaves "linea 1" first.
        for (int i = 0; i < 1001; ++i)
            m_peer->send(QStringLiteral(":peer.test 372 Nacho :- linea %1").arg(i));
        QVERIFY(pingThrough(*m_peer));
        QTRY_COMPARE(window->totalText(), QStringLiteral("Total: 1000 mensajes"));
        QVERIFY(window->shownLines().first().endsWith(QLatin1String(":- linea 1")));
        // The check for a maximum above zero matters: without a scrollable range, 0 == 0 would
        // pass and say nothing about following the bottom.
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());

        // Off: the view stays where the user put it.
        QTest::mouseClick(window->autoScrollButton(), Qt::LeftButton);
        QCOMPARE(window->autoScrollButton()->toolTip(), QStringLiteral("Activar auto-scroll"));
        bar->setValue(0);
        m_peer->send(QStringLiteral(":peer.test 372 Nacho :- otra"));
        QVERIFY(pingThrough(*m_peer));
        QTRY_VERIFY(window->shownLines().last().endsWith(QLatin1String("- otra")));
        // Gives a delayed scroll time to happen. The line is already in the list, so a value still
        // at 0 shows that the view was left alone.
        QTest::qWait(300);
        QCOMPARE(bar->value(), 0);
        // Back on: nothing moves until the next line.
        QTest::mouseClick(window->autoScrollButton(), Qt::LeftButton);
        QTest::qWait(300);
        QCOMPARE(bar->value(), 0);
        m_peer->send(QStringLiteral(":peer.test 372 Nacho :- una más"));
        QTRY_VERIFY(bar->value() == bar->maximum());
        window->close();
    }

    void debugWindowWithNothingLogged()
    {
        // A service that was never connected gives an empty log. The window must then show a zero
        // total and hide the list.
        IRCService irc;
        ConnectionLog log(irc);
        ConnectionDebugWindow window(log);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.totalText(), QStringLiteral("Total: 0 mensajes"));
        QVERIFY(!window.list()->isVisible());
    }

    // Checks that row heights are worked out for the width left beside the scroll bar. Heights
    // taken from the wider view would cut off the last line of texts that wrap only in the
    // narrower one.
    void rowsFollowTheListsWidth()
    {
        IRCService irc;
        ConnectionLog log(irc);
        QWidget screen;
        // Both windows open over this one parent of fixed size, so the width measured in the first
        // can be compared with that of the second.
        screen.resize(1100, 750);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // The rows' width while no scroll bar shows.
        const QString head = QStringLiteral(":irc.test 372 Ana :");
        irc.rawDataListeners.notify(head + QStringLiteral("corta"));
        auto *first = new ConnectionDebugWindow(log, &screen);
        first->open();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QVERIFY(!first->list()->verticalScrollBar()->isVisible());
        const int wide = first->list()->viewport()->width();
        delete first;

        // Must match the font the list draws with, or the line lengths and heights computed from
        // it below would miss the critical width.
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setFamily(QStringLiteral("monospace"));
        mono.setPixelSize(12);
        const QFontMetrics fm(mono);
        // Lines around the length that just fills such a row, then enough for a scroll bar,
        // which narrows the rows: all there before the window opens.
        const int fits = (wide - 16) / fm.horizontalAdvance(u'w');
        const int stamp = QStringLiteral("[00:00:00] ").size();
        // n is the length of the whole shown line, so the 11 characters of the time stamp and the
        // 19 of the head are taken off. If fits is 100, the seven lines have 97 to 103 characters
        // and hold 67 to 73 letters.
        for (int n = fits - 3; n <= fits + 3; ++n)
            irc.rawDataListeners.notify(head + QString(n - stamp - head.size(), u'w'));
        for (int i = 0; i < 60; ++i)
            irc.rawDataListeners.notify(head + QStringLiteral("corta"));
        auto *window = new ConnectionDebugWindow(log, &screen);
        window->open();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QListView *list = window->list();
        QTRY_VERIFY(list->verticalScrollBar()->isVisible());
        // Without this narrowing the rows would have the same width as before and the height
        // checks below would prove nothing.
        QVERIFY(list->viewport()->width() < wide);
        // Row 0 is the short line logged for the first window; the seven lines around the critical
        // length follow it as rows 1 to 7.
        for (int row = 1; row <= 7; ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            const QRect rect = list->visualRect(index);
            // Lays the text out again at the row's real width, less the padding, in a rectangle
            // tall enough not to limit it. The row must hold that height plus 16 pixels of
            // padding.
            const QRect text = fm.boundingRect(QRect(0, 0, rect.width() - 16, 100000),
                                               Qt::TextWrapAnywhere, index.data().toString());
            QVERIFY2(rect.height() >= text.height() + 16, qPrintable(QString::number(row)));
        }
        delete window;
    }

    void summaryOnRequest()
    {
        startChat();
        serveAssistant(Reply::of(R"({"answer": "- Ana repasa frases"})"));
        // Five phrases, numbered 0 to 4, are enough when the user asks. The summary made after a
        // reconnection needs more.
        talkInSala(5);
        type(QStringLiteral("/resumen"));
        QCOMPARE(chat()->noticeText(), QStringLiteral("Generando resumen IA…"));
        const QString expected = QStringLiteral("🤖 Resumen del canal:\n- Ana repasa frases");
        QTRY_COMPARE(localLines(QStringLiteral("🤖")), QStringList{expected});
        // Only on this device: nothing went to the server.
        QVERIFY(pingThrough(*m_peer));
        QVERIFY(linesStartingWith(m_peer->received(), QStringLiteral("PRIVMSG")).isEmpty());
        QTRY_VERIFY(std::any_of(chat()->shownMessages().cbegin(), chat()->shownMessages().cend(),
                                [&](const ChatMessage &m) { return m.message == expected; }));
        // The availability GET goes to the same path, so the request with the question is taken as
        // the last one and its method is checked.
        const QList<LocalHttpPeer::Request> posts = requestsTo(QStringLiteral("/ai_proxy.php"));
        QCOMPARE(posts.last().method, QByteArray("POST"));
        const QString question =
            QJsonDocument::fromJson(posts.last().body).object().value(u"question").toString();
        QVERIFY(question.startsWith(
            QStringLiteral("Resume en español lo que ha pasado en el canal #sala.")));
        QVERIFY(question.endsWith(QStringLiteral("Ana: frase 3\nAna: frase 4")));

        m_web.setResponse("POST", QStringLiteral("/ai_proxy.php"), Reply::of("{}", 429));
        type(QStringLiteral("/resumen"));
        QTRY_COMPARE(chat()->noticeText(),
                     QStringLiteral("No se pudo generar el resumen (rate-limit o sin red)"));
        // Creates the private conversation first so that there is something to switch to that is
        // not a channel.
        m_client.app->irc().ensureChat(QStringLiteral("luis"));
        chat()->screenState().showConversation(QStringLiteral("luis"));
        // The composer follows the open conversation with some delay. Typing sooner could run the
        // command for #sala and ask for a real summary.
        QTRY_COMPARE(composer()->conversation(), QStringLiteral("luis"));
        type(QStringLiteral("/resumen"));
        QCOMPARE(chat()->noticeText(), QStringLiteral("Entra a un canal para pedir un resumen"));
    }

    void summaryAfterAReconnection()
    {
        startChat();
        serveAssistant(Reply::of(R"({"answer": "- Hubo charla"})"));
        // Counts POST requests only, since the availability check uses GET on the same path. The
        // comparison adds 1 when true and 0 when false.
        auto posts = [this] {
            int n = 0;
            for (const LocalHttpPeer::Request &r : requestsTo(QStringLiteral("/ai_proxy.php")))
                n += r.method == "POST";
            return n;
        };
        // Starts at 1 for the login's connection. Each reconnect() raises it and waits for the
        // peer to have accepted that many, so the old connection cannot be mistaken for the new
        // one.
        int connections = 1;
        auto reconnect = [&] {
            m_peer->disconnectClient();
            QVERIFY(m_peer->waitForConnectionCount(++connections, 10000));
            QTRY_VERIFY_WITH_TIMEOUT(m_client.app->irc().isConnected(), 10000);
        };
        // Seven lines are too few to summarise by itself.
        talkInSala(7);
        reconnect();
        // Longer than the 300 ms delay set in init(), so a summary for the seven phrases would
        // have been requested by now.
        QTest::qWait(800);
        QCOMPARE(posts(), 0);
        // Brings the unread talk to eight phrases, the number at which the next reconnection does
        // lead to a summary.
        talkInSala(1, 7);
        reconnect();
        const QString missed = QStringLiteral("🤖 Resumen de lo que te perdiste:\n- Hubo charla");
        QTRY_COMPARE_WITH_TIMEOUT(localLines(QStringLiteral("🤖")), QStringList{missed}, 5000);
        QCOMPARE(posts(), 1);
        // Within ten minutes of the summary shown: no other one.
        reconnect();
        QTest::qWait(800);
        QCOMPARE(localLines(QStringLiteral("🤖")), QStringList{missed});
        QCOMPARE(posts(), 1);
    }

    void helpCentreChannelTicketAndRemoteSupport()
    {
        startChat();
        // Collects the addresses handed to the browser so that the test can compare them; it has
        // to exist before the first button that opens one.
        UrlRecorder browser;
        HelpCenterSheet *sheet = openHelp();
        QVERIFY(sheet);
        QVERIFY(unnamedControls(sheet).isEmpty());
        saveSnapshot(sheet, QStringLiteral("help_centre"));
        // The ticket page opens in the browser; the sheet stays.
        QTest::mouseClick(sheet->ticketButton(), Qt::LeftButton);
        QCOMPARE(browser.opened,
                 QList<QUrl>{QUrl(m_web.baseUrl().toString() + QStringLiteral("/"))});
        QVERIFY(sheet->isVisible());
        QTest::mouseClick(sheet->helpChannelButton(), Qt::LeftButton);
        QVERIFY(m_peer->waitForLine(QStringLiteral("JOIN #ayuda")));
        QTRY_COMPARE(chat()->screenState().openTarget().value_or(QString()),
                     QStringLiteral("#ayuda"));
        QCOMPARE(chat()->noticeText(), QStringLiteral("Uniéndote al canal #Ayuda..."));
        // The join must be complete before leaving the channel, otherwise the second visit would
        // not test the case of a user who is already there.
        QTRY_VERIFY(m_client.app->irc().isJoined(QStringLiteral("#ayuda")));
        // Already there: only opened, the notice again.
        chat()->screenState().showConversation(QStringLiteral("#sala"));
        sheet = openHelp();
        QVERIFY(sheet);
        m_peer->takeNewLines();
        QTest::mouseClick(sheet->helpChannelButton(), Qt::LeftButton);
        QTRY_COMPARE(chat()->screenState().openTarget().value_or(QString()),
                     QStringLiteral("#ayuda"));
        QCOMPARE(chat()->noticeText(), QStringLiteral("Uniéndote al canal #Ayuda..."));
        QVERIFY(pingThrough(*m_peer));
        // received() covers the whole test, so the single JOIN is the one from the first press and
        // the second press sent none. The ping before it lets a late one arrive.
        QVERIFY(linesStartingWith(m_peer->received(), QStringLiteral("JOIN #ayuda")).size() == 1);

        sheet = openHelp();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->remoteSupportButton(), Qt::LeftButton);
        RemoteSupportDialog *remote = nullptr;
        QTRY_VERIFY((remote = chat()->findChild<RemoteSupportDialog *>()) && remote->isVisible());
        QVERIFY(unnamedControls(remote).isEmpty());
        saveSnapshot(remote, QStringLiteral("remote_support"));
        QTest::mouseClick(remote->openButton(), Qt::LeftButton);
        QCOMPARE(browser.opened.last(),
                 QUrl(m_web.baseUrl().toString() + QStringLiteral("/support")));
        QTest::mouseClick(remote->goToHelpButton(), Qt::LeftButton);
        // The dialog may be deleted or merely hidden after the click; either counts as closed.
        QTRY_VERIFY(!chat()->findChild<RemoteSupportDialog *>() ||
                    !chat()->findChild<RemoteSupportDialog *>()->isVisible());
        QCOMPARE(
            chat()->noticeText(),
            QStringLiteral("Puedes unirte manualmente a #Ayuda o #cau desde la lista de canales"));
    }

    void remoteSupportThatCannotOpen()
    {
        // A page the browser may not open (not http or https) says so with its address.
        RemoteSupportDialog dialog(QStringLiteral("file:///tmp"), {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.openButton(), Qt::LeftButton);
        QTRY_VERIFY(ToastNotice::current(&dialog));
        QCOMPARE(ToastNotice::current(&dialog)->text(),
                 QStringLiteral("No se pudo abrir: file:///tmp/support"));
        QCOMPARE(ToastNotice::current(&dialog)->durationMs(), 3000);
    }

    void errorReportFromTheHelpCentre()
    {
        startChat();
        HelpCenterSheet *sheet = openHelp();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->errorReportButton(), Qt::LeftButton);
        ErrorReportDialog *form = nullptr;
        QTRY_VERIFY((form = chat()->findChild<ErrorReportDialog *>()) && form->isVisible());
        // Polled because the system details may be filled in after the form is already visible.
        QTRY_VERIFY(form->infoRows().first().endsWith(QStringLiteral("Plataforma: Linux")));
        QVERIFY(unnamedControls(form).isEmpty());
        QVERIFY(form->severityButton(QStringLiteral("medio"))->isChecked());
        QVERIFY(form->reproducibleButton(QStringLiteral("a_veces"))->isChecked());

        // Too short, a bad address: shown, nothing sent.
        QTest::keyClicks(form->descriptionField(), QStringLiteral("  corto  "));
        QTest::keyClicks(form->emailField(), QStringLiteral("ana@"));
        QTest::mouseClick(form->sendButton(), Qt::LeftButton);
        QCOMPARE(form->descriptionProblem(),
                 QStringLiteral("Describe el problema con al menos 10 caracteres"));
        QCOMPARE(form->emailProblem(), QStringLiteral("Introduce un email válido"));
        // Leaves time for a request that should not have been sent to reach the peer, so that the
        // empty list means something.
        QTest::qWait(100);
        QVERIFY(requestsTo(QStringLiteral("/api/report_error.php")).isEmpty());

        // A gateway's HTML page: the connection error, everything kept.
        m_web.setResponse(QStringLiteral("/api/report_error.php"),
                          Reply::of("<html>502 Bad Gateway</html>", 502, 300));
        form->descriptionField()->setPlainText(QStringLiteral("No se envían los mensajes"));
        form->emailField()->clear();
        QTest::mouseClick(form->severityButton(QStringLiteral("alto")), Qt::LeftButton);
        QTest::mouseClick(form->reproducibleButton(QStringLiteral("siempre")), Qt::LeftButton);
        QTest::mouseClick(form->sendButton(), Qt::LeftButton);
        QVERIFY(!form->sendButton()->isEnabled());
        saveSnapshot(form, QStringLiteral("error_report_sending"));
        // A second press while it is on its way sends nothing more.
        form->submit();
        QTRY_COMPARE(form->errorText(),
                     QStringLiteral("Error de conexión. Comprueba tu red e inténtalo de nuevo."));
        QVERIFY(form->sendButton()->isEnabled());
        QCOMPARE(requestsTo(QStringLiteral("/api/report_error.php")).size(), 1);
        QCOMPARE(form->descriptionField()->toPlainText(),
                 QStringLiteral("No se envían los mensajes"));
        saveSnapshot(form, QStringLiteral("error_report_failed"));

        m_web.setResponse(QStringLiteral("/api/report_error.php"),
                          Reply::of(R"({"success": true})"));
        QTest::mouseClick(form->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(!chat()->findChild<ErrorReportDialog *>() || !form->isVisible());
        QCOMPARE(chat()->noticeText(), QStringLiteral("Reporte enviado. ¡Gracias por tu ayuda!"));
        const QList<LocalHttpPeer::Request> sent =
            requestsTo(QStringLiteral("/api/report_error.php"));
        // The failed attempt and the successful one; the doubled press in between added nothing.
        QCOMPARE(sent.size(), 2);
        const QByteArray body = sent.last().body;
        const QJsonObject report = QJsonDocument::fromJson(body).object();
        QStringList order;
        // The order is read from the raw body because QJsonObject sorts its keys and would lose
        // it. A key that is missing gives -1, which breaks the rising order, except for the first,
        // whose value is checked below.
        for (const char *key : {"\"nick\"", "\"email\"", "\"description\"", "\"steps\"",
                                "\"severity\"", "\"reproducible\"", "\"page\"", "\"platform\"",
                                "\"version\"", "\"device\"", "\"os\"", "\"screen\""})
            order.append(QString::number(body.indexOf(key)));
        for (int i = 1; i < order.size(); ++i)
            QVERIFY2(order.at(i - 1).toInt() < order.at(i).toInt(), body.constData());
        QCOMPARE(report.value(u"nick").toString(), QStringLiteral("Nacho"));
        QCOMPARE(report.value(u"severity").toString(), QStringLiteral("alto"));
        QCOMPARE(report.value(u"reproducible").toString(), QStringLiteral("siempre"));
        QCOMPARE(report.value(u"description").toString(),
                 QStringLiteral("No se envían los mensajes"));
        // The reported screen is the size of the app's main window, not that of the monitor.
        QCOMPARE(report.value(u"screen").toString(),
                 QStringLiteral("%1x%2").arg(m_client.root->width()).arg(m_client.root->height()));
    }

    void creditsFromTheMainMenu()
    {
        startChat();
        chooseMenuEntry(QStringLiteral("credits"));
        CreditsDialog *credits = nullptr;
        QTRY_VERIFY((credits = chat()->findChild<CreditsDialog *>()) && credits->isVisible());
        QCOMPARE(credits->windowTitle(), QStringLiteral("Créditos y Apoyos"));
        QVERIFY(credits->width() <= 500);
        QVERIFY(unnamedControls(credits).isEmpty());
        saveSnapshot(credits, QStringLiteral("credits"));
        QPushButton *close = nullptr;
        for (QPushButton *b : credits->findChildren<QPushButton *>()) {
            if (b->text() == QLatin1String("Cerrar"))
                close = b;
        }
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        // Waits for the dialog to be deleted, since findChild also finds widgets that are only
        // hidden.
        QTRY_VERIFY(!chat()->findChild<CreditsDialog *>());
    }

    void updateOfferedAtStart()
    {
        const QString path = QStringLiteral("/repos/parlanet/tertulix/releases/latest");
        // Taken from the current time, so the text "Hace 3 días" holds on whatever day the test
        // runs.
        const QDateTime published = QDateTime::currentDateTimeUtc().addDays(-3);
        QJsonObject release{
            {"tag_name", "v8.1.10"},
            {"html_url", "https://example.test/releases/v8.1.10"},
            {"body", "- Traducción al inglés\n- Ventana de depuración"},
            {"published_at", published.toString(Qt::ISODate)},
            {"assets",
             QJsonArray{QJsonObject{
                 {"name", "tertulix-8.1.10-linux.tar.gz"},
                 {"browser_download_url", "https://example.test/tertulix-8.1.10-linux.tar.gz"}}}}};
        m_web.setResponse(path, Reply::of(QJsonDocument(release).toJson()));
        // Without an owner no update request is made, so this has to be set before startChat()
        // builds the options.
        m_repoOwner = QStringLiteral("parlanet");
        UrlRecorder browser;
        startChat();
        UpdateBanner *banner = chat()->findChild<UpdateBanner *>();
        QVERIFY(banner);
        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible(), 5000);
        // The tag "v8.1.10" is shown without its leading v, and the date as an age.
        QCOMPARE(banner->subtitle(), QStringLiteral("Versión 8.1.10 • Hace 3 días"));
        QCOMPARE(requestsTo(path).size(), 1);
        QVERIFY(unnamedControls(banner).isEmpty());
        saveSnapshot(m_client.root.get(), QStringLiteral("update_banner"));

        QTest::mouseClick(banner->detailsButton(), Qt::LeftButton);
        UpdateDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_client.root->findChild<UpdateDialog *>()) && dialog->isVisible());
        QCOMPARE(dialog->publishedText(), QStringLiteral("📅  Publicado Hace 3 días"));
        QVERIFY(unnamedControls(dialog).isEmpty());
        saveSnapshot(dialog, QStringLiteral("update_dialog"));
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        // The download opens the address of the Linux archive among the assets, not the release
        // page given in html_url.
        QCOMPARE(
            browser.opened,
            QList<QUrl>{QUrl(QStringLiteral("https://example.test/tertulix-8.1.10-linux.tar.gz"))});
        QTRY_VERIFY(!m_client.root->findChild<UpdateDialog *>());

        QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
        QVERIFY(!banner->isVisible());
        // The advanced settings' row always asks, and offers it again.
        chooseAdvancedRow(QStringLiteral("Caché (comprobar actualizaciones)"));
        QCOMPARE(chat()->noticeText(), QStringLiteral("Comprobando actualizaciones..."));
        // The second request shows that a check asked for by hand is made even though the one at
        // the start already ran, and the banner returns although the user had closed it.
        QTRY_COMPARE(requestsTo(path).size(), 2);
        QTRY_VERIFY(banner->isVisible());
        QTest::mouseClick(banner->updateButton(), Qt::LeftButton);
        QCOMPARE(browser.opened.size(), 2);
    }

    void noOwnerNoUpdateRequest()
    {
        startChat();
        // Outlasts the 200 ms set for the first check, so a request would already be recorded.
        QTest::qWait(500);
        for (const LocalHttpPeer::Request &r : m_web.requests())
            QVERIFY2(!r.path.startsWith(QLatin1String("/repos/")), qPrintable(r.path));
        // The banner widget exists from the start and is shown when there is an offer, so its
        // visibility is checked and not its presence.
        QVERIFY(!chat()->findChild<UpdateBanner *>()->isVisible());
    }
};

// Supplies main() with a QApplication and runs the private slots as tests, with init() and
// cleanup() around each. The .moc include after it is needed because a class with Q_OBJECT is
// defined in this source file.
QTEST_MAIN(TestWebServices)
#include "tst_web_services.moc"
