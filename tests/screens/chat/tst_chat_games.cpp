// Channel games as a user reaches them on the wired chat screen (AppRoot after login, a
// scripted IRC server with message-tags): dice thrown from the composer and the games menu,
// trivia and hangman hosted here and played by peers, the games commands' notices, and what
// a peer's game data and actions may and may not change.
#include "app/app_root.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/member_panel.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_input_field.h"
#include "screens/composer/composer_toolbar.h"
#include "screens/games/game_panel.h"
#include "screens/games/tic_tac_toe_dialog.h"
#include "screens/games/werewolf_dialogs.h"
#include "screens/people/user_options_sheet.h"
#include "screens/profile/own_profile_sheet.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/games/game_data.h"
#include "state/games/game_service.h"
#include "support/irc_test_kit.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/url_recorder.h"
#include "support/widget_test_kit.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QAbstractButton>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <memory>

// Drives the chat widgets with synthetic keys and clicks and checks both ends of each exchange:
// what the panel, toasts and dialogs show, and which lines the scripted server got from the
// client. init() makes a new server and logs in as Nacho in #sala before every test row, and
// cleanup() takes both down again. The helpers starting with "peer" write lines as other users
// would, while nextSentState() and nextTtt() decode what the client sent. Those reads move forward
// through the server's queue of unread lines, so a test must read states in the order they go out,
// or drop old ones with takeNewLines() before it waits for new ones.
class TestChatGames : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Held by pointer because init() replaces it for every row. The members around it are plain
    // values, which live as long as the test object and are reused from row to row.
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    ScriptedChatClient m_client;

    ChatScreen *chat() const { return m_client.chat(); }
    ComposerArea *composer() const { return m_client.composer(); }
    GamePanel *panel() const { return chat()->gamePanel(); }

    // Needs a peer that is already listening and has its replies set up, since the options are
    // built from it and the login talks to it. A failed check here returns from this helper alone,
    // so nothing that depends on the login should follow the call in init().
    void startChat()
    {
        AppState::Options o = ScriptedChatClient::options(*m_peer, m_home);
        // werewolfHelp() compares the opened address with this same text, so the two have to be
        // changed together.
        o.irc.network->werewolfRulesUrl = QStringLiteral("http://127.0.0.1:9/reglas");
        QVERIFY(m_client.open(std::move(o)));
        QCOMPARE(m_client.login(*m_peer, QStringLiteral("Nacho"), {QStringLiteral("#sala")}),
                 QString());
        // Drops what the login and the first join sent, so the first wait in a test sees lines the
        // test itself caused.
        m_peer->takeNewLines();
    }

    // Goes through real key events, so the composer's own key handling runs as it does for a user.
    // The text goes to whatever conversation the composer shows at that moment, so a test for
    // another channel has to switch to it first.
    void type(const QString &text)
    {
        ComposerInputField *field = composer()->input();
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Gives an empty text while no toast is up, which lets QTRY_COMPARE poll from before the toast
    // appears.
    QString toastText() const
    {
        ToastNotice *t = ToastNotice::current(m_client.root.get());
        return t ? t->text() : QString();
    }

    // The "d" of the next game state the client sends to the channel.
    QJsonObject nextSentState(const QString &channel = QStringLiteral("#sala"),
                              int timeoutMs = 5000)
    {
        // The anchors make this match a line whose one tag is +data and whose target is exactly
        // this channel: a wait for "#juegos" doesn't take a line for "#juegos2". The name goes
        // into the pattern unescaped, so it must hold no characters special to regular
        // expressions.
        const std::optional<QString> line = m_peer->waitForLine(
            QRegularExpression(QStringLiteral("^@\\+data=\\S+ TAGMSG %1$").arg(channel)),
            timeoutMs);
        // An empty object stands for a timeout and also for a data line that is not a game state,
        // such as an action. Callers either check a key they expect or treat empty as the end of
        // the stream.
        if (!line)
            return {};
        // The tag is the first space-separated word. That holds for any JSON, because a space
        // inside a tag value travels escaped and comes back only with unescapeTagValue(). The
        // mid() cuts the seven characters of "@+data=".
        const QString value =
            IRCService::unescapeTagValue(line->section(u' ', 0, 0).mid(int(qstrlen("@+data="))));
        const QJsonObject data = QJsonDocument::fromJson(value.toUtf8()).object();
        return data.value(QStringLiteral("gc")) == QLatin1String("g")
                   ? data.value(QStringLiteral("d")).toObject()
                   : QJsonObject();
    }

    // Wraps a payload in the envelope the client reads: "gc" names the kind ("g" for a state, "ga"
    // for an action) and "d" holds the content. Nothing is checked here, so tests can also send
    // malformed data through it.
    void peerData(const QString &sender, const QString &channel, const QString &gc,
                  const QJsonObject &d)
    {
        QJsonObject data{{QStringLiteral("gc"), gc}, {QStringLiteral("d"), d}};
        // All three values go into one arg() call, which fills the places in a single pass. With
        // chained calls, a "%2" inside the JSON payload would be taken for a place and replaced by
        // the sender.
        m_peer->send(QStringLiteral("@+data=%1 :%2!u@peer.test TAGMSG %3")
                         .arg(IRCService::escapeTagValue(QString::fromUtf8(
                                  QJsonDocument(data).toJson(QJsonDocument::Compact))),
                              sender, channel));
    }

    // Sends a throw as one finished state: "end" is true from the start and the host "h" is the
    // sender. The values go out as given, so a caller can send six dice, or none, to test the
    // limits.
    void peerState(const QString &sender, const QString &id, const QJsonArray &vals,
                   const QString &channel = QStringLiteral("#sala"))
    {
        QJsonObject st{{QStringLiteral("vals"), vals}, {QStringLiteral("end"), true}};
        peerData(sender, channel, QStringLiteral("g"),
                 {{QStringLiteral("id"), id},
                  {QStringLiteral("h"), sender},
                  {QStringLiteral("k"), QStringLiteral("dice")},
                  {QStringLiteral("st"), st}});
    }

    // A peer's hangman, just started, in the channel.
    void peerHangman(const QString &sender, const QString &channel, const QString &id)
    {
        // "m" is the masked word, with an underscore per hidden letter, so this one has five. "l"
        // counts the lives left and "mi" collects the wrong letters: after one miss
        // hangmanPlayedByPeers() reads 5 and "q" from them.
        const QJsonObject st{{QStringLiteral("m"), QStringLiteral("_____")},
                             {QStringLiteral("hits"), QString()},
                             {QStringLiteral("mi"), QString()},
                             {QStringLiteral("l"), 6},
                             {QStringLiteral("ml"), 6},
                             {QStringLiteral("last"), QString()}};
        peerData(sender, channel, QStringLiteral("g"),
                 {{QStringLiteral("id"), id},
                  {QStringLiteral("h"), sender},
                  {QStringLiteral("k"), QStringLiteral("hang")},
                  {QStringLiteral("st"), st}});
    }

    // A player's move in a game someone hosts. The action is taken by value, so adding the id
    // changes a copy, and it replaces any "id" the caller had put there.
    void peerAction(const QString &sender, const QString &channel, const QString &id,
                    QJsonObject action)
    {
        action.insert(QStringLiteral("id"), id);
        peerData(sender, channel, QStringLiteral("ga"), action);
    }

    // Settings made through this, such as timings, the clock or the word picker, belong before the
    // step they should affect: the tests set them ahead of the command that starts the game.
    GameService &games() const { return GameService::of(*m_client.app); }

    // Reads as empty for a label that is missing, hidden or blank alike. Missing has to be
    // harmless because the card's controls don't exist until the first game is shown, and QTRY
    // checks start polling before that.
    QString label(const QString &name) const
    {
        auto *l = panel()->findChild<QLabel *>(name);
        return l && l->isVisible() ? l->text() : QString();
    }

    // Leaves the client joined, with the channel open in the composer and the queue of unread
    // lines empty. Pass the name in lower case: it is compared as given with the composer's
    // conversation, and a join to "#WereWolf" is later looked up as "#werewolf".
    void openChannel(const QString &channel)
    {
        m_client.app->irc().joinChannel(channel);
        QTRY_VERIFY(m_client.app->irc().isJoined(channel));
        chat()->screenState().showConversation(channel);
        QTRY_COMPARE(composer()->conversation(), channel);
        m_peer->takeNewLines();
    }

    // Finds the right option of a sent state by looking its question up in the bank, since peers
    // aren't told the answer. The bank's index is used directly as the index of the option, which
    // counts on options going out in the bank's order. An unknown question gives -1.
    static int rightIndex(const QJsonObject &st)
    {
        const QString q = st.value(QStringLiteral("q")).toString();
        for (const TriviaQuestion &t : triviaQuestionBank()) {
            if (t.text == q)
                return t.correct;
        }
        return -1;
    }

    // How many separate runs of drawn columns a widget shows, left to right.
    static int inkRuns(QWidget *w)
    {
        const QImage image = w->grab().toImage();
        // The top left pixel is taken as the background, so the widget must draw nothing in that
        // corner.
        const QColor ground = image.pixelColor(0, 0);
        int runs = 0;
        bool inRun = false;
        for (int x = 0; x < image.width(); ++x) {
            bool ink = false;
            for (int y = 0; y < image.height() && !ink; ++y) {
                const QColor c = image.pixelColor(x, y);
                // Lightness runs from 0 to 255. A difference above 96 counts as drawn, which
                // leaves out the faint pixels at smoothed edges that could join two shapes or add
                // a false one.
                ink = std::abs(c.lightness() - ground.lightness()) > 96;
            }
            // Adds one only in the first column of a run. Columns reading blank, ink, ink, blank,
            // ink give 2. Shapes that touch, or overlap in the same columns, count as one run.
            runs += ink && !inRun;
            inRun = ink;
        }
        return runs;
    }

    // Builds the expected text with the application's own diceFaces(), so these comparisons check
    // which values are shown and not which symbols stand for them. throwDuringAGame() spells the
    // symbols out for a 3 and a 4.
    static QString faces(const QJsonArray &vals)
    {
        QList<int> values;
        for (const QJsonValue &v : vals)
            values << v.toInt();
        return diceFaces(values);
    }

private Q_SLOTS:
    // Runs before every data row. The replies are set up ahead of startChat() because the login
    // already registers and joins #sala. If a check fails here, QTest skips the test function for
    // that row.
    void init()
    {
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister(QStringLiteral("peer.test"), true, {QStringLiteral("message-tags")});
        // Confirms a join under the very name the client asked for, "\\1" being the captured
        // channel. Without this answer isJoined() would stay false and openChannel() would time
        // out.
        m_peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                        {QStringLiteral(":{nick}!u@peer.test JOIN \\1")});
        startChat();
    }

    // Runs after a failed test too. The client is closed while its server still exists, so it
    // doesn't see a lost connection as the last event of the test.
    void cleanup()
    {
        m_client.close();
        m_peer.reset();
    }

    // A throw has one to five dice: 9 is cut to 5, and a missing or unreadable number gives 2.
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
        // The client's own ids have six characters from 0-9 and a-z, well inside the sixteen that
        // peerDataIsBounded() shows are accepted from a peer.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-z]{6}$")).match(id).hasMatch(),
                 qPrintable(id));
        const QJsonObject st = d.value(QStringLiteral("st")).toObject();
        // A throw is over in the message that announces it. That is why it can go out beside a
        // running game without counting as a second one.
        QVERIFY(st.value(QStringLiteral("end")).toBool());
        const QJsonArray vals = st.value(QStringLiteral("vals")).toArray();
        QCOMPARE(vals.size(), count);
        int sum = 0;
        for (const QJsonValue &v : vals) {
            QVERIFY(v.toInt() >= 1 && v.toInt() <= 6);
            sum += v.toInt();
        }
        // The thrower sees the same throw the channel got; its faces spin once, then rest.
        QTRY_VERIFY(panel()->isVisible());
        QCOMPARE(panel()->facesText(), faces(vals));
        // The client may also meet its own throw as channel data; one spin means it was shown
        // once. The wait for the rest matters for the drawing check at the end, which grabs the
        // widget and needs settled faces.
        QCOMPARE(panel()->diceSpins(), 1);
        QTRY_VERIFY(!panel()->diceSpinning());
        // A sum is shown from two dice on: 3 and 4 read "= 7", while a single die leaves the text
        // empty.
        QCOMPARE(panel()->sumText(), count >= 2 ? QStringLiteral("= %1").arg(sum) : QString());
        QVERIFY(composer()->input()->toPlainText().isEmpty());
        // Every face is drawn, side by side: as many separate shapes as dice.
        QCOMPARE(inkRuns(panel()->findChild<QWidget *>(QStringLiteral("diceFaces"))), count);
    }

    // "where" is the conversation the command is typed in, either a channel or a private one with
    // bob. The blanks at the end of some commands are part of the case: "/susurro Ana " names a
    // nick but has no message.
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
        QTest::newRow("whisper without text")
            << QStringLiteral("#sala") << QStringLiteral("/susurro Ana ")
            << QStringLiteral("Uso: /susurro <nick> <mensaje>");
        QTest::newRow("tic-tac-toe without a nick")
            << QStringLiteral("#sala") << QStringLiteral("/tresenraya ")
            << QStringLiteral("Uso: /tresenraya <nick>");
        QTest::newRow("whisper in private")
            << QStringLiteral("bob") << QStringLiteral("/whisper Ana hola")
            << QStringLiteral("Los susurros se envían desde un canal");
    }
    void commandNotices()
    {
        QFETCH(QString, where);
        QFETCH(QString, command);
        QFETCH(QString, notice);
        // The login leaves #sala open, so only the private rows have to switch.
        if (where != QLatin1String("#sala")) {
            chat()->screenState().showConversation(where);
            QTRY_COMPARE(composer()->conversation(), where);
        }
        type(command);
        QTRY_COMPARE(toastText(), notice);
        QVERIFY(!panel()->isVisible());
        // The notice is already up, so the command has been handled, and a short wait is enough to
        // show that no game data went out with it.
        QVERIFY(!m_peer->waitForLine(QStringLiteral("@+data"), 300));
    }

    // Runs in #sala, where Nacho is a plain member. Dice are free there but hosted games are not,
    // so the other rows must be disabled and say why in their tooltip.
    void gamesMenuThrowsDice()
    {
        QToolButton *button = composer()->toolbar()->gamesButton();
        QTRY_VERIFY(button->isVisible());
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QMenu *menu = nullptr;
        // The menu is searched for again at each poll, because it may not exist yet when the click
        // returns.
        QTRY_VERIFY((menu = chat()->findChild<QMenu *>(QStringLiteral("gamesMenu"))) &&
                    menu->isVisible());
        QAction *dice = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            // Goes by the visible text: exactly the row that contains "dados" is expected to be
            // enabled, and a separator has neither text nor tooltip to check.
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
        // The menu passes no number, so it throws the same two dice as a bare "/dados".
        QCOMPARE(vals.size(), 2);
        QTRY_COMPARE(panel()->facesText(), faces(vals));
    }

    // From the keyboard the menu opens over the games button, wherever the pointer is, and
    // its rows are chosen with the arrows and Enter.
    void gamesMenuFromTheKeyboard()
    {
        // A channel named for games is needed here: in #sala the trivia row is disabled for a
        // plain member and the keys at the end could not start it.
        openChannel(QStringLiteral("#juegos"));
        QToolButton *button = composer()->toolbar()->gamesButton();
        QTRY_VERIFY(button->isVisible());
        // Puts the pointer in the far corner of the screen, so a menu that opened at the pointer
        // would fail the position checks below.
        QCursor::setPos(m_client.root->screen()->geometry().bottomRight());
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        QTest::keyClick(button, Qt::Key_Space);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = chat()->findChild<QMenu *>(QStringLiteral("gamesMenu"))) &&
                    menu->isVisible());
        const QPoint at = button->mapToGlobal(QPoint(0, 0));
        // The left edges may differ by two pixels, which leaves room for a frame. The next check
        // allows the menu to cover the button but not to reach below its lower edge.
        QVERIFY2(std::abs(menu->x() - at.x()) <= 2,
                 qPrintable(QStringLiteral("%1 vs %2").arg(menu->x()).arg(at.x())));
        QVERIFY2(menu->geometry().bottom() <= at.y() + button->height(),
                 qPrintable(QStringLiteral("%1 vs %2").arg(menu->geometry().bottom()).arg(at.y())));
        // The first row is Trivial; Down and Enter start it.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QCOMPARE(nextSentState(QStringLiteral("#juegos")).value(QStringLiteral("k")).toString(),
                 QStringLiteral("trivia"));
    }

    // A peer's throw shows; data out of bounds, an over-long id or another nick reusing the
    // shown game's id change nothing; closing hides the game until a new one arrives.
    void peerDataIsBounded()
    {
        // Bob's game "b1" is the one on show that the later messages try to disturb. 3 + 4 + 6
        // gives the 13 of the next check.
        peerState(QStringLiteral("Bob"), QStringLiteral("b1"), {3, 4, 6});
        QTRY_COMPARE(panel()->facesText(), faces({3, 4, 6}));
        QCOMPARE(panel()->sumText(), QStringLiteral("= 13"));

        // Each of these breaks one limit: six dice where five are the most, an id of 17 characters
        // where 16 pass, Eva using the id of Bob's game, and a throw without values. The accepted
        // message after them has an id of exactly 16, so both sides of that limit are covered.
        peerState(QStringLiteral("Bob"), QStringLiteral("b2"), {1, 1, 1, 1, 1, 1});
        peerState(QStringLiteral("Bob"), QString(17, u'x'), {2, 2});
        peerState(QStringLiteral("Eva"), QStringLiteral("b1"), {5, 5});
        peerState(QStringLiteral("Bob"), QStringLiteral("b3"), {});
        // A line after them all: once it shows, the others were handled.
        peerState(QStringLiteral("Bob"), QString(16, u'y'), {6});
        QTRY_COMPARE(panel()->facesText(), faces({6}));
        QCOMPARE(panel()->sumText(), QString());

        auto *close = panel()->findChild<QToolButton *>(QStringLiteral("gameClose"));
        QVERIFY(close && !close->accessibleName().isEmpty());
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!panel()->isVisible());
        // First the id of the game just closed, with a new value, then an id not seen before. It
        // is the second that has to bring the panel back, with its own faces.
        peerState(QStringLiteral("Bob"), QString(16, u'y'), {2});
        peerState(QStringLiteral("Bob"), QStringLiteral("b4"), {2, 5});
        QTRY_COMPARE(panel()->facesText(), faces({2, 5}));
        // Peer data never reaches another channel's panel.
        chat()->screenState().showConversation(QStringLiteral("bob"));
        QTRY_VERIFY(!panel()->isVisible());
    }

    // "Susurrar" on a member puts the command in the composer; the text goes to that nick
    // alone, with the channel as context.
    void whisperFromTheUserSheet()
    {
        // Ana has to be in the channel's member list before her sheet is opened, and the join
        // arrives over the network, hence the wait.
        m_peer->send(QStringLiteral(":Ana!u@peer.test JOIN #sala"));
        QTRY_VERIFY(
            m_client.app->irc().chat(QStringLiteral("#sala"))->listedNick(QStringLiteral("Ana")));
        // Emits the panel's signal in place of a click on Ana's row, so the test doesn't depend on
        // where the list draws her.
        Q_EMIT chat()->memberPanel()->memberActivated(QStringLiteral("Ana"));
        UserOptionsSheet *sheet = visibleDialog<UserOptionsSheet>();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->entryButton(QStringLiteral("whisper")), Qt::LeftButton);
        // The blank at the end is needed: the message is typed straight after it, without moving
        // the cursor, and the line sent must read "Ana :hola".
        QTRY_COMPARE(composer()->input()->toPlainText(), QStringLiteral("/susurro Ana "));
        QTRY_VERIFY(!visibleDialog<UserOptionsSheet>());
        ComposerInputField *field = composer()->input();
        QTest::keyClicks(field, QStringLiteral("hola"));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(
            m_peer->waitForLine(QStringLiteral("@+draft/channel-context=#sala PRIVMSG Ana :hola")));
        QTRY_VERIFY(composer()->input()->toPlainText().isEmpty());
    }

    // Where a game may start: in a channel named for games anyone, elsewhere operators only;
    // a running game blocks a second one, dice never do.
    void startChecks_data()
    {
        // An empty notice marks a row where the game must start; the others expect the refusal and
        // nothing sent. The voiced row shows that a status below operator isn't enough. The
        // channel names are in lower case, as openChannel() needs them.
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("notice");
        const QString refused =
            QStringLiteral("Las partidas se lanzan en #juegos o en canales donde seas operador");
        QTest::newRow("plain member in #sala") << QStringLiteral("#sala") << QString() << refused;
        QTest::newRow("voiced in #sala")
            << QStringLiteral("#sala") << QStringLiteral("+v") << refused;
        QTest::newRow("operator in #sala")
            << QStringLiteral("#sala") << QStringLiteral("+o") << QString();
        QTest::newRow("anyone in #MisJuegos")
            << QStringLiteral("#misjuegos") << QString() << QString();
        QTest::newRow("anyone in #trivial") << QStringLiteral("#trivial") << QString() << QString();
    }
    void startChecks()
    {
        QFETCH(QString, channel);
        QFETCH(QString, mode);
        QFETCH(QString, notice);
        if (channel != QLatin1String("#sala"))
            openChannel(channel);
        if (!mode.isEmpty()) {
            // The mode must be known to the client before the command is typed. pingThrough()
            // makes a round trip on the same connection, and lines are handled in order, so the
            // MODE line is done by the time it returns.
            m_peer->send(QStringLiteral(":op!u@peer.test MODE %1 %2 Nacho").arg(channel, mode));
            QVERIFY(pingThrough(*m_peer));
        }
        type(QStringLiteral("/ahorcado"));
        if (!notice.isEmpty()) {
            QTRY_COMPARE(toastText(), notice);
            QVERIFY(!m_peer->waitForLine(QStringLiteral("@+data"), 300));
            return;
        }
        // This first state is kept because its id has to come back in the last one, which proves
        // that the game stopped is the game started.
        const QJsonObject d = nextSentState(channel);
        QCOMPARE(d.value(QStringLiteral("k")).toString(), QStringLiteral("hang"));
        QTRY_VERIFY(games().isHosting(channel));
        // A second start is refused while the first runs; a throw is not a game.
        type(QStringLiteral("/trivial"));
        QTRY_COMPARE(toastText(), QStringLiteral("Ya hay una partida en marcha en este canal"));
        type(QStringLiteral("/dados"));
        QCOMPARE(nextSentState(channel).value(QStringLiteral("k")).toString(),
                 QStringLiteral("dice"));
        // Our own stop ends it for everyone.
        type(QStringLiteral("/juego parar"));
        // The stop is told to the channel as one more state of the same game, with "end" set and
        // the reason in "last". nextSentState() takes whatever state comes next, so nothing else
        // may be read or left unread between the throw and this line.
        const QJsonObject last = nextSentState(channel);
        QCOMPARE(last.value(QStringLiteral("id")), d.value(QStringLiteral("id")));
        QVERIFY(last.value(QStringLiteral("st")).toObject().value(QStringLiteral("end")).toBool());
        QCOMPARE(last.value(QStringLiteral("st")).toObject().value(QStringLiteral("last")),
                 QStringLiteral("Partida terminada por Nacho"));
        QTRY_VERIFY(!games().isHosting(channel));
    }

    // Hangman hosted here: peers guess, we press letters; folding, repeats, bad guesses and
    // actions for another game change nothing; "ñ" completes "montaña".
    void hangmanPlayedByPeers()
    {
        // Fixes the word before the game starts. "montaña" has an accent-like letter and a
        // repeated "a", which the guesses below make use of.
        games().setWordPicker([] { return QStringLiteral("montaña"); });
        openChannel(QStringLiteral("#juegos"));
        // The card's controls are made with the first game it shows.
        QVERIFY(!panel()->findChild<QToolButton *>(QStringLiteral("letter_A")));
        type(QStringLiteral("/ahorcado"));
        const QJsonObject first = nextSentState(QStringLiteral("#juegos"));
        const QString id = first.value(QStringLiteral("id")).toString();
        // Seven underscores for seven letters: the state that peers receive gives away the length
        // but not the word.
        QCOMPARE(first.value(QStringLiteral("st")).toObject().value(QStringLiteral("m")),
                 QStringLiteral("_______"));
        QTRY_COMPARE(label(QStringLiteral("gameTitle")), QStringLiteral("🪢 Ahorcado"));
        QCOMPARE(label(QStringLiteral("gameHost")), QStringLiteral("dirige Nacho"));
        QVERIFY(panel()->findChild<QPushButton *>(QStringLiteral("gameStop"))->isVisible());

        // A guess as a peer's client sends it: "a" tells the kind of action and "c" carries the
        // text.
        const auto guess = [&](const QString &nick, const QString &c) {
            peerAction(nick, QStringLiteral("#juegos"), id,
                       {{QStringLiteral("a"), QStringLiteral("g")}, {QStringLiteral("c"), c}});
        };
        // Lower and upper case, surrounding blanks and an accent are all folded to the plain
        // letter. "Á" opens both places of the A, while " n " leaves the "ñ" hidden, so the mask
        // ends as "MONTA_A" with one letter to go.
        for (const QString &c : {QStringLiteral("m"), QStringLiteral("O"), QStringLiteral(" n "),
                                 QStringLiteral("t"), QStringLiteral("Á")})
            guess(QStringLiteral("Bob"), c);
        QJsonObject st;
        // Keeps the state that satisfied the wait in "st", so the checks after it read that same
        // state. visibleGame() is followed directly, which is possible because the title check
        // above has already waited for a game to be on show.
        QTRY_VERIFY((st = games().visibleGame(QStringLiteral("#juegos"))->state)
                        .value(QStringLiteral("m")) == QStringLiteral("MONTA_A"));
        QCOMPARE(st.value(QStringLiteral("last")), QStringLiteral("Bob: ✅ hay \"A\""));
        QCOMPARE(label(QStringLiteral("hangmanWord")), QStringLiteral("M O N T A _ A"));
        // A repeat, digits, a 31-letter word, another game's id, a non-guess: no life lost.
        guess(QStringLiteral("Eva"), QStringLiteral("a"));
        guess(QStringLiteral("Eva"), QStringLiteral("x1"));
        guess(QStringLiteral("Eva"), QString(31, u'z'));
        peerAction(QStringLiteral("Eva"), QStringLiteral("#juegos"), QStringLiteral("otro"),
                   {{QStringLiteral("a"), QStringLiteral("g")}, {QStringLiteral("c"), "q"}});
        peerAction(QStringLiteral("Eva"), QStringLiteral("#juegos"), id,
                   {{QStringLiteral("a"), QStringLiteral("ans")}, {QStringLiteral("i"), 1}});
        // A real miss, sent last. Once "mi" is exactly "q" the earlier messages have been handled
        // too, and none of them left a wrong letter. The lives go from 6 to 5, one for this guess
        // alone.
        guess(QStringLiteral("Eva"), QStringLiteral("q"));
        QTRY_VERIFY((st = games().visibleGame(QStringLiteral("#juegos"))->state)
                        .value(QStringLiteral("mi")) == QStringLiteral("q"));
        QCOMPARE(st.value(QStringLiteral("l")).toInt(), 5);
        // One heart per life, five left and one lost. The check covers the start of the text, as
        // the card may go on after it.
        QTRY_VERIFY(label(QStringLiteral("hangmanStatus"))
                        .startsWith(QStringLiteral(
                            "❤️❤️❤️❤️❤️🖤   Eva: ❌ no hay \"Q\"")));
        auto *a = panel()->findChild<QToolButton *>(QStringLiteral("letter_A"));
        auto *q = panel()->findChild<QToolButton *>(QStringLiteral("letter_Q"));
        auto *enye = panel()->findChild<QToolButton *>(QStringLiteral("letter_Ñ"));
        QVERIFY(a && q && enye);
        // A letter that has been tried is locked whether it was right or wrong. "Ñ" stays open
        // although "N" was used, since the two are different letters here.
        QVERIFY(!a->isEnabled() && !q->isEnabled() && enye->isEnabled());
        saveSnapshot(m_client.root.get(), QStringLiteral("games_hangman"));
        // In a narrow window the keys wrap and the word stays whole inside the panel.
        m_client.root->resize(860, 700);
        QWidget *card = panel();
        QTRY_COMPARE(m_client.root->size(), QSize(860, 700));
        // Samples letters from across the alphabet, where wrapping would go wrong first, and the
        // word. Each widget's rectangle is mapped to the card's coordinates and must lie wholly
        // inside it.
        for (const char *name : {"letter_A", "letter_N", "letter_Ñ", "letter_Z", "hangmanWord"}) {
            auto *w = panel()->findChild<QWidget *>(QString::fromUtf8(name));
            QTRY_VERIFY2(card->rect().contains(QRect(w->mapTo(card, QPoint(0, 0)), w->size())),
                         name);
        }
        m_client.root->resize(1100, 720);
        // Our own letter is judged here, without a round trip.
        QTest::mouseClick(enye, Qt::LeftButton);
        QTRY_COMPARE(label(QStringLiteral("hangmanStatus")),
                     QStringLiteral("🎉 ¡Resuelto por Nacho!"));
        QCOMPARE(label(QStringLiteral("hangmanWord")), QStringLiteral("M O N T A Ñ A"));
        // Solving ends the hosting at once, yet the card keeps showing the finished game until it
        // is closed.
        QVERIFY(!games().isHosting(QStringLiteral("#juegos")));
        // The end went out too; a finished game waits for its close button.
        QJsonObject sent;
        // Every accepted guess has queued a state of its own, so this reads on until one carries
        // "end", a key the running states lack. If none comes, nextSentState() times out with an
        // empty object, the loop stops and the next check fails.
        while (!(sent = nextSentState(QStringLiteral("#juegos"))).isEmpty() &&
               !sent.value(QStringLiteral("st")).toObject().contains(QStringLiteral("end"))) {
        }
        QCOMPARE(sent.value(QStringLiteral("st")).toObject().value(QStringLiteral("w")),
                 QStringLiteral("Nacho"));
        auto *close = panel()->findChild<QToolButton *>(QStringLiteral("gameClose"));
        QVERIFY(close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!panel()->isVisible());
    }

    // A throw while a game runs leaves the game on the card, with the throw below it; a
    // second host's game is not taken and no second game starts, whoever hosts the first.
    void throwDuringAGame_data()
    {
        QTest::addColumn<bool>("weHost");
        QTest::newRow("we host") << true;
        QTest::newRow("a peer hosts") << false;
    }
    void throwDuringAGame()
    {
        QFETCH(bool, weHost);
        const QString channel = QStringLiteral("#juegos");
        games().setWordPicker([] { return QStringLiteral("montaña"); });
        openChannel(channel);
        // Either way a hangman is on the card from here on: our own with seven letters, or Bob's
        // with five. The checks on the word look at its first two places, which are blank in both.
        if (weHost) {
            type(QStringLiteral("/ahorcado"));
            QCOMPARE(nextSentState(channel).value(QStringLiteral("k")).toString(),
                     QStringLiteral("hang"));
        } else {
            peerHangman(QStringLiteral("Bob"), channel, QStringLiteral("h1"));
        }
        QTRY_COMPARE(label(QStringLiteral("gameTitle")), QStringLiteral("🪢 Ahorcado"));
        // Sent to the same channel as the game. The expected line is written out in full, with the
        // two faces and 3 + 4 = 7.
        peerState(QStringLiteral("Eva"), QStringLiteral("d1"), {3, 4}, channel);
        QTRY_COMPARE(label(QStringLiteral("gameThrow")), QStringLiteral("🎲 Eva: ⚂ ⚃ = 7"));
        QCOMPARE(label(QStringLiteral("gameTitle")), QStringLiteral("🪢 Ahorcado"));
        QVERIFY(label(QStringLiteral("hangmanWord")).startsWith(QStringLiteral("_ _")));
        type(QStringLiteral("/dados"));
        QCOMPARE(nextSentState(channel).value(QStringLiteral("k")).toString(),
                 QStringLiteral("dice"));
        // The card keeps one line for throws, so ours takes the place of Eva's.
        QTRY_VERIFY(label(QStringLiteral("gameThrow")).startsWith(QStringLiteral("🎲 Nacho: ")));
        QCOMPARE(label(QStringLiteral("gameTitle")), QStringLiteral("🪢 Ahorcado"));
        // Neither a peer's second game nor ours takes the channel.
        QJsonObject other{{QStringLiteral("round"), 1},
                          {QStringLiteral("rounds"), 3},
                          {QStringLiteral("q"), QStringLiteral("¿Otra?")},
                          {QStringLiteral("o"), QJsonArray{"a", "b", "c", "d"}},
                          {QStringLiteral("sc"), QJsonObject()}};
        // This trivia is well formed, with four options and its own id and host, so what keeps it
        // off the card is the game already running and not bad data.
        peerData(QStringLiteral("Eva"), channel, QStringLiteral("g"),
                 {{QStringLiteral("id"), QStringLiteral("t9")},
                  {QStringLiteral("h"), QStringLiteral("Eva")},
                  {QStringLiteral("k"), QStringLiteral("trivia")},
                  {QStringLiteral("st"), other}});
        // Makes sure Eva's state has been handled before the title is checked; without it, the
        // title could be right merely because her message hadn't arrived.
        QVERIFY(pingThrough(*m_peer));
        type(QStringLiteral("/trivial"));
        QTRY_COMPARE(toastText(), QStringLiteral("Ya hay una partida en marcha en este canal"));
        QCOMPARE(label(QStringLiteral("gameTitle")), QStringLiteral("🪢 Ahorcado"));
        // The host and the stop button must still be those of the first game: the button is
        // offered to the one who hosts and hidden from the others.
        QCOMPARE(label(QStringLiteral("gameHost")),
                 weHost ? QStringLiteral("dirige Nacho") : QStringLiteral("dirige Bob"));
        QCOMPARE(panel()->findChild<QPushButton *>(QStringLiteral("gameStop"))->isVisible(),
                 weHost);
        QCOMPARE(games().isHosting(channel), weHost);
    }

    // Whoever hosts a game leaving the channel ends it: our host stops sending to a channel
    // we left, and a peer's game stops showing once its host is gone.
    void hostLeavesMidGame_data()
    {
        // "how" is either a command to type, when it starts with "/", or a raw line for the server
        // to send. The test works out from the same text who must be hosting.
        QTest::addColumn<QString>("how");
        QTest::newRow("we part") << QStringLiteral("/part");
        QTest::newRow("we are kicked") << QStringLiteral(":op!u@peer.test KICK #juegos Nacho :x");
        QTest::newRow("the host parts") << QStringLiteral(":Bob!u@peer.test PART #juegos");
        QTest::newRow("the host quits") << QStringLiteral(":Bob!u@peer.test QUIT :adiós");
    }
    void hostLeavesMidGame()
    {
        QFETCH(QString, how);
        const QString channel = QStringLiteral("#juegos");
        // A state repeated every 100 ms makes silence quick to prove: the 1500 ms wait further
        // down spans fifteen periods. The other timings keep their defaults.
        GameService::Timings t;
        t.republishMs = 100;
        games().setTimings(t);
        openChannel(channel);
        // "/part" and the KICK of Nacho concern us, so we host in those rows. The PART and QUIT
        // lines are Bob's, and there he hosts.
        const bool weHost = how.startsWith(u'/') || how.contains(QStringLiteral(" KICK "));
        if (weHost) {
            type(QStringLiteral("/trivial 3"));
            QVERIFY(!nextSentState(channel).isEmpty());
        } else {
            // Bob must be a member before he can leave: his PART or QUIT has to find him in the
            // channel for the game to be tied to it.
            m_peer->send(QStringLiteral(":Bob!u@peer.test JOIN #juegos"));
            peerHangman(QStringLiteral("Bob"), channel, QStringLiteral("h1"));
        }
        QTRY_VERIFY(panel()->isVisible());
        if (how.startsWith(u'/'))
            type(how);
        else
            m_peer->send(how);
        if (weHost) {
            QTRY_VERIFY(!games().isHosting(channel));
            // States sent while the game still ran may be waiting in the queue. They are dropped
            // only after the hosting has ended, so any line found by the wait below was sent too
            // late.
            m_peer->takeNewLines();
            // Several republish periods pass without a line for the channel.
            QVERIFY(!m_peer->waitForLine(QStringLiteral("TAGMSG #juegos"), 1500));
        } else {
            // Well before the 40 s a silent game takes to age out.
            QTRY_VERIFY_WITH_TIMEOUT(!panel()->isVisible(), 5000);
            QVERIFY(!games().gameRunning(channel));
        }
    }

    // The connection drops mid-game. Nothing of the game reaches the channel before we are
    // back in it (the server would refuse it, and the refusal would read as a failed join);
    // out of it the card cannot be played; after the rejoin our game goes on.
    void gameOverAReconnect_data()
    {
        QTest::addColumn<bool>("weHost");
        QTest::newRow("we host") << true;
        QTest::newRow("a peer hosts") << false;
    }
    void gameOverAReconnect()
    {
        QFETCH(bool, weHost);
        const QString channel = QStringLiteral("#juegos");
        GameService::Timings t;
        t.republishMs = 100;
        // Two minutes per question keep the first round open during the whole reconnect, so the
        // option control and the game id don't change because a round ran out.
        t.triviaAnswerMs = 120'000;
        games().setTimings(t);
        games().setWordPicker([] { return QStringLiteral("montaña"); });
        openChannel(channel);
        QString id;
        if (weHost) {
            type(QStringLiteral("/trivial 3"));
            // Kept to show after the rejoin that the same game goes on and not a new one.
            id = nextSentState(channel).value(QStringLiteral("id")).toString();
        } else {
            m_peer->send(QStringLiteral(":Bob!u@peer.test JOIN #juegos"));
            peerHangman(QStringLiteral("Bob"), channel, QStringLiteral("h1"));
        }
        QTRY_VERIFY(panel()->isVisible());
        // A control that a player could press in each game: an answer when our trivia runs, a
        // letter when Bob's hangman does.
        const QString key = weHost ? QStringLiteral("triviaOption0") : QStringLiteral("letter_E");
        auto *control = panel()->findChild<QAbstractButton *>(key);
        QTRY_VERIFY(control && control->isEnabled());
        m_peer->disconnectClient();
        // With a peer as host, a press would have to be sent to him, so without a connection the
        // control must be disabled and explain itself in the tooltip.
        if (!weHost) {
            QTRY_VERIFY(!control->isEnabled());
            QVERIFY(!control->toolTip().isEmpty());
            // A press while out changes nothing and is not kept for later.
            QTest::mouseClick(control, Qt::LeftButton);
        }
        // The login was the first connection, so a count of two means the client came back by
        // itself.
        QVERIFY(m_peer->waitForConnectionCount(2));
        QVERIFY(m_peer->waitForLine(QStringLiteral("JOIN #juegos"), 20000));
        if (weHost) {
            // The wait for the JOIN has already moved past that line, so this state was sent after
            // it. Its id must be the one noted before the connection dropped.
            QCOMPARE(nextSentState(channel, 10000).value(QStringLiteral("id")).toString(), id);
            QVERIFY(games().isHosting(channel));
        } else {
            // The server repeats what a real channel would show after the rejoin: Bob is there
            // again and publishes his game under the same id, which makes the letter playable once
            // more.
            m_peer->send(QStringLiteral(":Bob!u@peer.test JOIN #juegos"));
            peerHangman(QStringLiteral("Bob"), channel, QStringLiteral("h1"));
            QTRY_VERIFY(control->isEnabled());
            QVERIFY(pingThrough(*m_peer));
        }
        const QStringList lines = m_peer->received();
        for (const QString &line : lines) {
            if (line.startsWith(QStringLiteral("JOIN #juegos")))
                break;
            QVERIFY2(!line.contains(QStringLiteral("TAGMSG #juegos")), qPrintable(line));
        }
        // In a game hosted by Bob we had nothing to send, so no line for the channel may appear at
        // all, neither before the rejoin nor after it. A press kept from the time offline would
        // show up here.
        if (!weHost) {
            for (const QString &line : lines)
                QVERIFY2(!line.contains(QStringLiteral("TAGMSG #juegos")), qPrintable(line));
        }
    }

    // Nobody guesses in this test, so the idle limit of 400 ms is what ends the game. The long
    // timeout on the check leaves room for a slow machine and isn't part of the rule.
    void hangmanIdleCloses()
    {
        GameService::Timings t;
        t.hangmanIdleMs = 400;
        games().setTimings(t);
        games().setWordPicker([] { return QStringLiteral("montaña"); });
        openChannel(QStringLiteral("#juegos"));
        // The card's controls are made with the first game it shows.
        QVERIFY(!panel()->findChild<QToolButton *>(QStringLiteral("letter_A")));
        type(QStringLiteral("/ahorcado"));
        QTRY_COMPARE_WITH_TIMEOUT(
            label(QStringLiteral("hangmanStatus")),
            QStringLiteral("⏹️ Partida cerrada por inactividad. La palabra era MONTAÑA"),
            20000);
        // The state holds just the reason; the card adds the sentence with the word, as the check
        // above shows.
        QCOMPARE(games()
                     .visibleGame(QStringLiteral("#juegos"))
                     ->state.value(QStringLiteral("last"))
                     .toString(),
                 QStringLiteral("Partida cerrada por inactividad"));
        QVERIFY(!games().isHosting(QStringLiteral("#juegos")));
    }

    // A trivia of two rounds hosted here: one attempt per player, the first right answer
    // scores, nobody right times out, then the final ranking.
    void triviaPlayedByPeers()
    {
        // The long answer time keeps round one open until the peers have answered. The 3 s pause
        // has a second use: within it the test checks the result and shortens the answer time,
        // before round two sets its deadline.
        GameService::Timings t;
        t.triviaAnswerMs = 60'000;
        t.triviaPauseMs = 3'000;
        games().setTimings(t);
        openChannel(QStringLiteral("#juegos"));
        type(QStringLiteral("/trivial 2"));
        const QJsonObject d = nextSentState(QStringLiteral("#juegos"));
        const QString id = d.value(QStringLiteral("id")).toString();
        const QJsonObject st = d.value(QStringLiteral("st")).toObject();
        QCOMPARE(st.value(QStringLiteral("round")).toInt(), 1);
        QCOMPARE(st.value(QStringLiteral("rounds")).toInt(), 2);
        QCOMPARE(st.value(QStringLiteral("o")).toArray().size(), 4);
        const int right = rightIndex(st);
        // Guards the answers below: with -1 the "wrong" option would be 0, which might be the
        // right one.
        QVERIFY(right >= 0);
        QTRY_COMPARE(label(QStringLiteral("triviaHeading")),
                     QStringLiteral("1/2  ") + st.value(QStringLiteral("q")).toString());
        // A second may pass between the start of the round and this reading, so both 60 and 59 are
        // accepted. The wait after it proves that the countdown moves.
        const QString firstCount = label(QStringLiteral("triviaCountdown"));
        QVERIFY2(firstCount == QStringLiteral("⏱ 60 s") || firstCount == QStringLiteral("⏱ 59 s"),
                 qPrintable(firstCount));
        QTRY_VERIFY_WITH_TIMEOUT(label(QStringLiteral("triviaCountdown")) != firstCount, 5000);

        const auto answer = [&](const QString &nick, const QJsonValue &i) {
            peerAction(nick, QStringLiteral("#juegos"), id,
                       {{QStringLiteral("a"), QStringLiteral("ans")}, {QStringLiteral("i"), i}});
        };
        // A miss or a malformed answer spends the attempt; the first right one wins.
        answer(QStringLiteral("Bob"), (right + 1) % 4);
        // Bob's first answer is the next option, wrapping from 3 to 0, so it is wrong for any
        // question, and this right one comes too late. Ana sends the index as text, which uses up
        // her try, and "ana" is the same player in other letters. That leaves Eva as the first
        // valid right answer, with Leo behind her.
        answer(QStringLiteral("Bob"), right);
        answer(QStringLiteral("Ana"), QString::number(right));
        answer(QStringLiteral("ana"), right);
        answer(QStringLiteral("Eva"), right);
        answer(QStringLiteral("Leo"), right);
        QTRY_COMPARE(label(QStringLiteral("triviaStatus")), QStringLiteral("✅ ¡Eva acierta!"));
        QCOMPARE(label(QStringLiteral("triviaScores")), QStringLiteral("🏆 Eva 1"));
        saveSnapshot(m_client.root.get(), QStringLiteral("games_trivia"));
        auto *option = panel()->findChild<QPushButton *>(QStringLiteral("triviaOption0"));
        // The tooltip keeps the option's text and adds the reason for the lock on a line of its
        // own. A decided round and an answer already given have different reasons, the second
        // being checked in round two.
        QVERIFY(!option->isEnabled());
        QVERIFY2(option->toolTip().endsWith(QStringLiteral("\nLa ronda ya está decidida")),
                 qPrintable(option->toolTip()));
        // Round two: nobody right in time.
        t.triviaAnswerMs = 1'500;
        // Takes effect for the next question: round one is decided already, and the pause before
        // round two is still running.
        games().setTimings(t);
        QTRY_VERIFY_WITH_TIMEOUT(label(QStringLiteral("triviaHeading")).startsWith("2/2  "), 20000);
        QVERIFY(option->isEnabled());
        // The host plays too, with one attempt like the rest. The option after the right one is
        // chosen, so this uses up our try without scoring and leaves the round to run out.
        QTest::mouseClick(
            panel()->findChild<QPushButton *>(
                QStringLiteral("triviaOption%1")
                    .arg((rightIndex(games().visibleGame("#juegos")->state) + 1) % 4)),
            Qt::LeftButton);
        QTRY_COMPARE(label(QStringLiteral("triviaStatus")), QStringLiteral("Respuesta enviada…"));
        QVERIFY(!option->isEnabled());
        QVERIFY2(option->toolTip().endsWith(QStringLiteral("\nYa has respondido en esta ronda")),
                 qPrintable(option->toolTip()));
        // After 1.5 s without a right answer the round closes, and after the pause the final
        // ranking takes over the heading. Eva's single point from round one is enough to win.
        QTRY_COMPARE_WITH_TIMEOUT(label(QStringLiteral("triviaStatus")),
                                  QStringLiteral("⏰ Nadie acertó"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(label(QStringLiteral("triviaHeading")),
                                  QStringLiteral("🏁 Fin del Trivial  🥇 Eva (1)"), 20000);
        QVERIFY(!games().isHosting(QStringLiteral("#juegos")));
    }

    // Another host's game: shown while it publishes, gone 40 s after its last state; its
    // trivia with other than four options is ignored; our answer goes out as an action.
    void triviaPodium_data()
    {
        // A medal depends on how many players have more points. Two tied on top both get gold, and
        // the next one gets bronze, as two are ahead of her; a tie for second gives two silvers
        // and no bronze. Equal scores are listed by name, and a player with 0 points is left out.
        QTest::addColumn<QJsonObject>("scores");
        QTest::addColumn<QString>("heading");
        const QString end = QStringLiteral("🏁 Fin del Trivial  ");
        QTest::newRow("nobody") << QJsonObject()
                                << QStringLiteral("🏁 Fin del Trivial: nadie ha puntuado");
        QTest::newRow("in order") << QJsonObject{{"Ana", 1}, {"Bob", 3}, {"Eva", 2}, {"Leo", 0}}
                                  << end + QStringLiteral(
                                               "🥇 Bob (3)   🥈 Eva (2)   🥉 Ana (1)");
        QTest::newRow("tied first")
            << QJsonObject{{"Ana", 2}, {"Bob", 2}, {"Eva", 1}}
            << end + QStringLiteral("🥇 Ana (2)   🥇 Bob (2)   🥉 Eva (1)");
        QTest::newRow("tied second")
            << QJsonObject{{"Ana", 1}, {"Bob", 1}, {"Eva", 4}, {"Leo", 0}}
            << end + QStringLiteral("🥇 Eva (4)   🥈 Ana (1)   🥈 Bob (1)");
    }
    // A finished trivia's ranking: equal points share a medal.
    void triviaPodium()
    {
        QFETCH(QJsonObject, scores);
        QFETCH(QString, heading);
        // No question or options are included: a state with "end" needs only the scores. It is
        // also the first the client hears of this game, so a trivia first met at its end must
        // still be shown.
        const QJsonObject st{{QStringLiteral("round"), 3},
                             {QStringLiteral("rounds"), 3},
                             {QStringLiteral("sc"), scores},
                             {QStringLiteral("end"), true}};
        peerData(QStringLiteral("Bob"), QStringLiteral("#sala"), QStringLiteral("g"),
                 {{QStringLiteral("id"), QStringLiteral("t1")},
                  {QStringLiteral("h"), QStringLiteral("Bob")},
                  {QStringLiteral("k"), QStringLiteral("trivia")},
                  {QStringLiteral("st"), st}});
        QTRY_COMPARE(label(QStringLiteral("triviaHeading")), heading);
    }

    // A trivia that ends while its card is shown: the final ranking is there to read in the
    // card, not below a page sized for the letter keys, at the smallest window too.
    void finishedTriviaShowsItsRanking_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addRow("760x480") << QSize(760, 480);
        QTest::addRow("1000x700") << QSize(1000, 700);
    }
    void finishedTriviaShowsItsRanking()
    {
        QFETCH(QSize, size);
        m_client.root->resize(size);
        // The window's size may change later than the resize() call, so the test waits until it
        // really has the size under test.
        QTRY_COMPARE(m_client.root->size(), size);
        // Both calls use the id "t1", so the second is an update of the same game and not a new
        // one. Only the running form carries a question, its options and a deadline, "dl", given
        // in milliseconds since the epoch.
        const auto state = [&](bool ended) {
            QJsonObject st{{QStringLiteral("round"), 1},
                           {QStringLiteral("rounds"), 1},
                           {QStringLiteral("sc"), QJsonObject{{QStringLiteral("Eva"), 1}}}};
            if (ended) {
                st.insert(QStringLiteral("end"), true);
            } else {
                st.insert(QStringLiteral("q"), QStringLiteral("¿Cuál es el océano más grande?"));
                st.insert(QStringLiteral("o"),
                          QJsonArray{"Atlántico", "Índico", "Pacífico", "Ártico"});
                st.insert(QStringLiteral("dl"), QDateTime::currentMSecsSinceEpoch() + 20'000);
            }
            peerData(QStringLiteral("Bob"), QStringLiteral("#sala"), QStringLiteral("g"),
                     {{QStringLiteral("id"), QStringLiteral("t1")},
                      {QStringLiteral("h"), QStringLiteral("Bob")},
                      {QStringLiteral("k"), QStringLiteral("trivia")},
                      {QStringLiteral("st"), st}});
        };
        // The running form has to be on the card first: the layout made for its options is what
        // the ranking must not be lost in.
        state(false);
        QTRY_COMPARE(label(QStringLiteral("triviaHeading")),
                     QStringLiteral("1/1  ¿Cuál es el océano más grande?"));
        state(true);
        QTRY_COMPARE(label(QStringLiteral("triviaHeading")),
                     QStringLiteral("🏁 Fin del Trivial  🥇 Eva (1)"));
        // The heading has just changed its text and the options have gone. Measuring before the
        // layouts have settled would read the old positions.
        settleLayouts();
        auto *heading = panel()->findChild<QLabel *>(QStringLiteral("triviaHeading"));
        QVERIFY2(cutBy(heading).isEmpty(), qPrintable(cutBy(heading)));
        // The line itself, not only its label: nothing to scroll to find it.
        auto *scroll = panel()->findChild<QScrollArea *>(QStringLiteral("gameScroll"));
        // A scroll bar whose maximum is 0 has no range, which means that the whole content fits in
        // the visible part.
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        // The label may be at most 4 pixels taller than its wrapped text needs. A label stretched
        // further could lie in view while the line drawn inside it was somewhere else.
        QVERIFY(heading->height() <= heading->heightForWidth(heading->width()) + 4);
        auto *close = panel()->findChild<QToolButton *>(QStringLiteral("gameClose"));
        QVERIFY2(cutBy(close).isEmpty(), qPrintable(cutBy(close)));
        saveSnapshot(m_client.root.get(), QStringLiteral("games_trivia_finished"));
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!panel()->isVisible());
    }

    void peerTriviaAgesOut()
    {
        QDateTime now = QDateTime::currentDateTimeUtc();
        // The service reads the time through a reference to "now", so changing that variable moves
        // its clock at once. Time stands still between changes, whatever the real clock does.
        games().setClock([&now] { return now; });
        const auto state = [&](const QString &id, const QJsonArray &options) {
            QJsonObject st{{QStringLiteral("round"), 1},
                           {QStringLiteral("rounds"), 3},
                           {QStringLiteral("q"), QStringLiteral("¿<b>Qué</b>?")},
                           {QStringLiteral("o"), options},
                           {QStringLiteral("dl"), now.toMSecsSinceEpoch() + 12'000},
                           {QStringLiteral("sc"), QJsonObject()}};
            peerData(QStringLiteral("Bob"), QStringLiteral("#sala"), QStringLiteral("g"),
                     {{QStringLiteral("id"), id},
                      {QStringLiteral("h"), QStringLiteral("Bob")},
                      {QStringLiteral("k"), QStringLiteral("trivia")},
                      {QStringLiteral("st"), st}});
        };
        // Three options and five are both refused, each under its own id. The check on the id then
        // shows that "t3", with four, is the one on the card.
        state(QStringLiteral("t1"), {"a", "b", "c"});
        state(QStringLiteral("t2"), {"a", "b", "c", "d", "e"});
        state(QStringLiteral("t3"), {"uno", "dos", "tres", "cuatro"});
        QTRY_COMPARE(label(QStringLiteral("triviaHeading")), QStringLiteral("1/3  ¿<b>Qué</b>?"));
        QCOMPARE(games().visibleGame(QStringLiteral("#sala"))->id, QStringLiteral("t3"));
        // The deadline is 12 s after "now" and that clock is standing still, so the countdown can
        // be compared exactly, unlike the one in triviaPlayedByPeers().
        QCOMPARE(label(QStringLiteral("triviaCountdown")), QStringLiteral("⏱ 12 s"));
        QCOMPARE(label(QStringLiteral("gameHost")), QStringLiteral("dirige Bob"));
        QVERIFY(!panel()->findChild<QPushButton *>(QStringLiteral("gameStop"))->isVisible());
        // The third button, as options count from 0: the action that goes out must carry 2 in "i".
        QTest::mouseClick(panel()->findChild<QPushButton *>(QStringLiteral("triviaOption2")),
                          Qt::LeftButton);
        const std::optional<QString> line = m_peer->waitForLine(QStringLiteral("@+data="));
        QVERIFY(line);
        const QJsonObject data =
            QJsonDocument::fromJson(
                IRCService::unescapeTagValue(line->section(u' ', 0, 0).mid(7)).toUtf8())
                .object();
        QCOMPARE(data.value(QStringLiteral("gc")), QStringLiteral("ga"));
        // Compares the whole object, so an extra key in the action would fail as well as a wrong
        // value.
        QCOMPARE(data.value(QStringLiteral("d")).toObject(),
                 (QJsonObject{{QStringLiteral("id"), QStringLiteral("t3")},
                              {QStringLiteral("a"), QStringLiteral("ans")},
                              {QStringLiteral("i"), 2}}));
        QTRY_COMPARE(label(QStringLiteral("triviaStatus")), QStringLiteral("Respuesta enviada…"));
        // At 39 s the game is still inside its 40 s. The real wait gives the service time to look
        // at the clock, so the panel staying up is a decision and not just a delay.
        now = now.addSecs(39);
        QTest::qWait(1200);
        QVERIFY(panel()->isVisible());
        // 39 + 2 makes 41 s since the last state, just over the limit, and the panel must go.
        now = now.addSecs(2);
        QTRY_VERIFY_WITH_TIMEOUT(!panel()->isVisible(), 5000);
    }

    // At the smallest window the card keeps its answers readable: full-height buttons whose
    // long texts end in "…", with the whole text in the tooltip.
    void triviaAtTheSmallestWindow()
    {
        // The options differ in length on purpose: at the narrowest width the long ones may have
        // to be shortened while a short one can still fit.
        const QJsonObject st{{QStringLiteral("round"), 1},
                             {QStringLiteral("rounds"), 3},
                             {QStringLiteral("q"), QStringLiteral("¿Quién escribió el Quijote?")},
                             {QStringLiteral("o"), QJsonArray{"Lope de Vega", "Miguel de Cervantes",
                                                              "Quevedo", "Calderón de la Barca"}},
                             {QStringLiteral("dl"), QDateTime::currentMSecsSinceEpoch() + 20'000},
                             {QStringLiteral("sc"), QJsonObject()}};
        peerData(QStringLiteral("Bob"), QStringLiteral("#sala"), QStringLiteral("g"),
                 {{QStringLiteral("id"), QStringLiteral("t1")},
                  {QStringLiteral("h"), QStringLiteral("Bob")},
                  {QStringLiteral("k"), QStringLiteral("trivia")},
                  {QStringLiteral("st"), st}});
        QTRY_VERIFY(panel()->isVisible());
        m_client.root->resize(m_client.root->minimumSize());
        QTRY_COMPARE(m_client.root->size(), m_client.root->minimumSize());
        QTest::qWait(50);
        for (int i = 0; i < 4; ++i) {
            auto *b = panel()->findChild<QPushButton *>(QStringLiteral("triviaOption%1").arg(i));
            // Below its minimum size hint a button would cut its text from above and below, so a
            // card short of room must not squeeze the options.
            QTRY_VERIFY2(b->isVisible() && b->height() >= b->minimumSizeHint().height(),
                         qPrintable(QStringLiteral("%1: %2 < %3")
                                        .arg(i)
                                        .arg(b->height())
                                        .arg(b->minimumSizeHint().height())));
            const QString option = st.value(QStringLiteral("o")).toArray().at(i).toString();
            QCOMPARE(b->toolTip(), option);
            const QString shown = b->text();
            // A button may show something ahead of the option, so the end of the text is compared:
            // either the full option or the sign that it was shortened.
            QVERIFY2(shown.endsWith(option) || shown.endsWith(u'…'), qPrintable(shown));
            // The text as drawn must be narrower than the button, otherwise it would be clipped at
            // the edge without any "…".
            QVERIFY2(b->fontMetrics().horizontalAdvance(shown) < b->width(), qPrintable(shown));
        }
        // The card scrolls rather than push the composer out of the window.
        settleLayouts();
        for (QWidget *w : {static_cast<QWidget *>(composer()),
                           static_cast<QWidget *>(composer()->input())})
            QVERIFY2(cutBy(w).isEmpty(), qPrintable(cutBy(w)));
        saveSnapshot(m_client.root.get(), QStringLiteral("games_trivia_small"));
    }

    // The "v" of the next tic-tac-toe command the client sends to the nick.
    QString nextTtt(const QString &nick)
    {
        // Like nextSentState(), but the target is a nick, as these moves go to the opponent and
        // not to the channel. It stands among the slots, yet QTest doesn't run it as a test
        // because it takes a parameter.
        const std::optional<QString> line = m_peer->waitForLine(
            QRegularExpression(QStringLiteral("^@\\+data=\\S+ TAGMSG %1$").arg(nick)));
        if (!line)
            return {};
        const QJsonObject data =
            QJsonDocument::fromJson(
                IRCService::unescapeTagValue(line->section(u' ', 0, 0).mid(7)).toUtf8())
                .object();
        // The command is a plain string in "v", not an object in "d". A timeout and a line of
        // another kind both give an empty text, which fails the callers' comparisons.
        return data.value(QStringLiteral("gc")) == QLatin1String("ttt")
                   ? data.value(QStringLiteral("v")).toString()
                   : QString();
    }

    // Sends the command to Nacho directly. Commands are words joined by colons, the game's id in
    // the second place: "invite:abc", then "move:abc:4" for a cell.
    void peerTtt(const QString &sender, const QString &command)
    {
        const QJsonObject data{{QStringLiteral("gc"), QStringLiteral("ttt")},
                               {QStringLiteral("v"), command}};
        m_peer->send(QStringLiteral("@+data=%1 :%2!u@peer.test TAGMSG Nacho")
                         .arg(IRCService::escapeTagValue(QString::fromUtf8(
                                  QJsonDocument(data).toJson(QJsonDocument::Compact))),
                              sender));
    }

    // Our challenge, from the command or the member's sheet: we are X and move first; a
    // repeated or out-of-turn move, a third nick's resign or an over-long id change nothing.
    void ticTacToeWeChallenge_data()
    {
        QTest::addColumn<bool>("fromSheet");
        QTest::newRow("/ttt") << false;
        QTest::newRow("Tres en raya") << true;
    }
    void ticTacToeWeChallenge()
    {
        QFETCH(bool, fromSheet);
        if (fromSheet) {
            m_peer->send(QStringLiteral(":Bob!u@peer.test JOIN #sala"));
            // The sheet is opened for a member of the channel, so Bob has to be listed first.
            QTRY_VERIFY(m_client.app->irc()
                            .chat(QStringLiteral("#sala"))
                            ->listedNick(QStringLiteral("Bob")));
            Q_EMIT chat()->memberPanel()->memberActivated(QStringLiteral("Bob"));
            UserOptionsSheet *sheet = visibleDialog<UserOptionsSheet>();
            QVERIFY(sheet);
            QPushButton *entry = sheet->entryButton(QStringLiteral("game"));
            QVERIFY(entry->isEnabled());
            QTest::mouseClick(entry, Qt::LeftButton);
        } else {
            type(QStringLiteral("/ttt Bob"));
        }
        const QString invite = nextTtt(QStringLiteral("Bob"));
        QVERIFY2(
            QRegularExpression(QStringLiteral("^invite:[0-9a-z]{6}$")).match(invite).hasMatch(),
            qPrintable(invite));
        // Skips the seven characters of "invite:". The client made the id, and every later command
        // of this game must repeat it.
        const QString id = invite.mid(7);
        TicTacToeDialog *board = nullptr;
        // The board opens as soon as the challenge is sent, but its cells stay disabled until Bob
        // accepts.
        QTRY_VERIFY((board = visibleDialog<TicTacToeDialog>()));
        QCOMPARE(board->windowTitle(), QStringLiteral("❌⭕ Tres en raya contra Bob"));
        QCOMPARE(board->statusText(), QStringLiteral("Esperando a que Bob acepte…"));
        QVERIFY(!board->cell(4)->isEnabled());

        peerTtt(QStringLiteral("Bob"), QStringLiteral("accept:") + id);
        QTRY_COMPARE(board->statusText(), QStringLiteral("Tu turno (X)"));
        // Cells are numbered from 0 to 8, row by row, so 4 is the centre. The click marks it and
        // passes the turn immediately, without waiting for an answer from Bob.
        QTest::mouseClick(board->cell(4), Qt::LeftButton);
        QCOMPARE(nextTtt(QStringLiteral("Bob")), QStringLiteral("move:%1:4").arg(id));
        QCOMPARE(board->statusText(), QStringLiteral("Turno de Bob (O)"));
        QCOMPARE(board->cell(4)->text(), QStringLiteral("X"));
        // Nothing of these counts.
        peerTtt(QStringLiteral("Eva"), QStringLiteral("resign:") + id);
        // The three lines from here fail for different reasons: an id of 17 characters, a cell
        // already taken, and cell 9, which lies outside 0 to 8. None may use up Bob's turn, or the
        // valid move to 0 after them would be refused.
        peerTtt(QStringLiteral("Bob"), QStringLiteral("move:%1:0").arg(QString(17, u'a')));
        peerTtt(QStringLiteral("Bob"), QStringLiteral("move:%1:4").arg(id));
        peerTtt(QStringLiteral("Bob"), QStringLiteral("move:%1:9").arg(id));
        peerTtt(QStringLiteral("Bob"), QStringLiteral("move:%1:0").arg(id));
        peerTtt(QStringLiteral("Bob"), QStringLiteral("move:%1:1").arg(id)); // not its turn
        QTRY_COMPARE(board->cell(0)->text(), QStringLiteral("O"));
        // The move to cell 1 was sent after the one to cell 0, so seeing the first on the board
        // doesn't prove the second was handled. The round trip does, and then cell 1 must still be
        // empty.
        QVERIFY(pingThrough(*m_peer));
        QCOMPARE(board->cell(1)->text(), QString());
        QCOMPARE(board->statusText(), QStringLiteral("Tu turno (X)"));
        QTest::mouseClick(board->cell(2), Qt::LeftButton);
        peerTtt(QStringLiteral("Bob"), QStringLiteral("move:%1:1").arg(id));
        QTRY_COMPARE(board->cell(1)->text(), QStringLiteral("O"));
        // Completes X on 2, 4 and 6, the diagonal from the upper right to the lower left, against
        // O on 0 and 1.
        QTest::mouseClick(board->cell(6), Qt::LeftButton);
        QCOMPARE(board->statusText(), QStringLiteral("🏆 ¡Has ganado!"));
        // The winning line eases to its tint; the other cells keep theirs.
        QTRY_VERIFY(board->cellFill(6) == board->cellFill(4) &&
                    board->cellFill(6) == board->cellFill(2));
        // Cell 0 was played but isn't part of the line, and cell 8 is empty: both must look
        // different from the winning three.
        QVERIFY(board->cellFill(4) != board->cellFill(0));
        QVERIFY(board->cellFill(4) != board->cellFill(8));
        // X and O read apart whatever the theme, the app's black and grey one too.
        const ColorTheme before = UiTheme::current();
        // The theme is shared by the whole program, so the one saved above is put back after the
        // comparison, for the tests that follow.
        UiTheme::apply(*UiTheme::themeForPreset(QStringLiteral("vexariaradio")));
        peerTtt(QStringLiteral("Bob"), QStringLiteral("resign:") + id);
        QVERIFY(pingThrough(*m_peer));
        // The pointer becomes null when the dialog is destroyed. Waiting for that makes sure the
        // next call builds a new board under the new theme.
        QPointer<TicTacToeDialog> closing = board;
        board->close();
        QTRY_VERIFY(!closing);
        // The game outlives its dialog: opened again by its id, it shows the marks and the result
        // as they were.
        board = chat()->openTicTacToeBoard(id);
        QCOMPARE(board->cellInk(2), board->cellInk(4));
        const QColor x = board->cellInk(4), o = board->cellInk(0);
        // Adds the differences of the red, green and blue parts, each 0 to 255, so the sum can
        // reach 765. More than 150 is asked for.
        const int apart = std::abs(x.red() - o.red()) + std::abs(x.green() - o.green()) +
                          std::abs(x.blue() - o.blue());
        QVERIFY2(apart > 150, qPrintable(x.name() + u' ' + o.name()));
        UiTheme::apply(before);
        saveSnapshot(board, QStringLiteral("games_tic_tac_toe"));
        // A late resign couldn't change the finished game.
        QCOMPARE(board->statusText(), QStringLiteral("🏆 ¡Has ganado!"));
        board->close();
    }

    // Their challenge asks first, one prompt at a time; closing it declines, "¡Jugar!" opens
    // the board with them moving first.
    void ticTacToeTheyChallenge()
    {
        // The nick is ours in capitals, so the check for playing against oneself has to ignore
        // case.
        type(QStringLiteral("/ttt NACHO"));
        QTRY_COMPARE(chat()->noticeText(), QStringLiteral("No puedes jugar contra ti mismo"));
        // An id chosen by the other side needn't look like ours: three letters are accepted here.
        peerTtt(QStringLiteral("Bob"), QStringLiteral("invite:abc"));
        QMessageBox *prompt = nullptr;
        QTRY_VERIFY((prompt = qobject_cast<QMessageBox *>(chat()->ticTacToePrompt())) &&
                    prompt->isVisible());
        QCOMPARE(prompt->text(), QStringLiteral("Bob te reta a una partida. ¿Aceptas?"));
        // A second challenge while the first is still unanswered. After the round trip the prompt
        // must be the same object, still Bob's.
        peerTtt(QStringLiteral("Eva"), QStringLiteral("invite:eva1"));
        QVERIFY(pingThrough(*m_peer));
        QCOMPARE(chat()->ticTacToePrompt(), prompt);
        // Closing without choosing counts as a no, and Bob must be told, since his board is
        // waiting for an answer.
        QTest::keyClick(prompt, Qt::Key_Escape);
        QCOMPARE(nextTtt(QStringLiteral("Bob")), QStringLiteral("decline:abc"));
        QVERIFY(!visibleDialog<TicTacToeDialog>());

        peerTtt(QStringLiteral("Bob"), QStringLiteral("invite:def"));
        QTRY_VERIFY((prompt = qobject_cast<QMessageBox *>(chat()->ticTacToePrompt())) &&
                    prompt->isVisible());
        // Found by its text, because the message box also holds the button that declines.
        QPushButton *play = nullptr;
        for (QAbstractButton *b : prompt->buttons()) {
            if (b->text() == QStringLiteral("¡Jugar!"))
                play = qobject_cast<QPushButton *>(b);
        }
        QVERIFY(play);
        QTest::mouseClick(play, Qt::LeftButton);
        QCOMPARE(nextTtt(QStringLiteral("Bob")), QStringLiteral("accept:def"));
        TicTacToeDialog *board = nullptr;
        QTRY_VERIFY((board = visibleDialog<TicTacToeDialog>()));
        // Whoever challenges plays X and moves first, so here we are O and our cells are locked
        // until Bob has moved.
        QCOMPARE(board->statusText(), QStringLiteral("Turno de Bob (X)"));
        QVERIFY(!board->cell(0)->isEnabled());
        peerTtt(QStringLiteral("Bob"), QStringLiteral("move:def:0"));
        QTRY_COMPARE(board->statusText(), QStringLiteral("Tu turno (O)"));
        // "Retirarse" tells Bob and closes the board.
        QPushButton *resign = nullptr;
        for (QPushButton *b : board->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("Retirarse"))
                resign = b;
        }
        QTest::mouseClick(resign, Qt::LeftButton);
        QCOMPARE(nextTtt(QStringLiteral("Bob")), QStringLiteral("resign:def"));
        QTRY_VERIFY(!visibleDialog<TicTacToeDialog>());
    }

    // "Revancha" on a finished game asks the same opponent again in a new game in which we are
    // X, on a new board; "Cerrar" only closes.
    void ticTacToeRematch()
    {
        peerTtt(QStringLiteral("Bob"), QStringLiteral("invite:ghi"));
        QMessageBox *prompt = nullptr;
        QTRY_VERIFY((prompt = qobject_cast<QMessageBox *>(chat()->ticTacToePrompt())) &&
                    prompt->isVisible());
        // The default button is the one that accepts, so Enter alone starts the game.
        prompt->defaultButton()->click();
        QCOMPARE(nextTtt(QStringLiteral("Bob")), QStringLiteral("accept:ghi"));
        TicTacToeDialog *board = nullptr;
        QTRY_VERIFY((board = visibleDialog<TicTacToeDialog>()));
        peerTtt(QStringLiteral("Bob"), QStringLiteral("move:ghi:4"));
        QTRY_COMPARE(board->statusText(), QStringLiteral("Tu turno (O)"));
        // On our turn the free cells stand out from the played ones; on theirs none does.
        QTRY_VERIFY(board->cellFill(0) != board->cellFill(4));
        QTest::mouseClick(board->cell(0), Qt::LeftButton);
        QCOMPARE(nextTtt(QStringLiteral("Bob")), QStringLiteral("move:ghi:0"));
        // With the turn passed to Bob, played and free cells end with the same fill. The fills are
        // polled, as they may take a moment to change.
        QTRY_VERIFY(board->cellFill(1) == board->cellFill(4) &&
                    board->cellFill(0) == board->cellFill(4));
        peerTtt(QStringLiteral("Bob"), QStringLiteral("resign:ghi"));
        QTRY_COMPARE(board->statusText(), QStringLiteral("Bob se ha retirado"));
        // Finds a button by its text, hidden ones included, which is what lets the next check ask
        // whether "Retirarse" is out of sight.
        auto button = [](QDialog *d, const QString &text) -> QPushButton * {
            for (QPushButton *b : d->findChildren<QPushButton *>()) {
                if (b->text() == text)
                    return b;
            }
            return nullptr;
        };
        QVERIFY(!button(board, QStringLiteral("Retirarse"))->isVisible());
        QVERIFY(button(board, QStringLiteral("Cerrar"))->isVisible());
        // The first board may be destroyed or just hidden when the rematch starts; with this
        // pointer the test can accept either.
        QPointer<TicTacToeDialog> old = board;
        QTest::mouseClick(button(board, QStringLiteral("Revancha")), Qt::LeftButton);
        const QString invite = nextTtt(QStringLiteral("Bob"));
        QVERIFY2(
            QRegularExpression(QStringLiteral("^invite:[0-9a-z]{6}$")).match(invite).hasMatch(),
            qPrintable(invite));
        const QString id = invite.mid(7);
        QTRY_VERIFY(!old || !old->isVisible());
        // Both boards are of the same type, so the id tells the new one from the old while the
        // change is under way.
        QTRY_VERIFY((board = visibleDialog<TicTacToeDialog>()) && board->gameId() == id);
        QCOMPARE(board->statusText(), QStringLiteral("Esperando a que Bob acepte…"));
        peerTtt(QStringLiteral("Bob"), QStringLiteral("accept:") + id);
        // The one who asks for the rematch is the challenger now, so we change from O to X and
        // move first.
        QTRY_COMPARE(board->statusText(), QStringLiteral("Tu turno (X)"));
        peerTtt(QStringLiteral("Bob"), QStringLiteral("resign:") + id);
        QTRY_COMPARE(board->statusText(), QStringLiteral("Bob se ha retirado"));
        QTest::mouseClick(button(board, QStringLiteral("Cerrar")), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<TicTacToeDialog>());
        // The game was already over when the board was closed, so Bob must get no further line.
        // The round trip gives any such line time to arrive before the queue is read.
        QVERIFY(pingThrough(*m_peer));
        QVERIFY(m_peer->takeNewLines().filter(QStringLiteral("TAGMSG Bob")).isEmpty());
    }

    // Joining #WereWolf welcomes; its buttons send the robot's commands as channel lines; the
    // own sheet reaches the same commands; a blank vote sends nothing.
    void werewolfHelp()
    {
        // Collects the addresses the application asks to open, so it has to exist before the guide
        // button is pressed.
        UrlRecorder urls;
        m_client.app->irc().joinChannel(QStringLiteral("#WereWolf"));
        QTRY_VERIFY(m_client.app->irc().isJoined(QStringLiteral("#werewolf")));
        QElapsedTimer joined;
        // Started once the join has been seen, so the time measured can't be longer than the real
        // delay. The welcome must come at least a second after it.
        joined.start();
        WerewolfWelcomeDialog *welcome = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((welcome = visibleDialog<WerewolfWelcomeDialog>()), 10000);
        QVERIFY2(joined.elapsed() >= 1000, qPrintable(QString::number(joined.elapsed())));
        QVERIFY(unnamedControls(welcome).isEmpty());
        saveSnapshot(welcome, QStringLiteral("games_werewolf_welcome"));
        QTest::mouseClick(welcome->findChild<QPushButton *>(QStringLiteral("werewolfGuide")),
                          Qt::LeftButton);
        // Comparing the whole list also shows that the address, the one set in startChat(), was
        // opened once.
        QCOMPARE(urls.opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/reglas"))});
        QTest::mouseClick(welcome->findChild<QPushButton *>(QStringLiteral("werewolfCommands")),
                          Qt::LeftButton);
        WerewolfCommandSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = visibleDialog<WerewolfCommandSheet>()));
        QVERIFY(unnamedControls(sheet).isEmpty());
        saveSnapshot(sheet, QStringLiteral("games_werewolf_sheet"));
        // Clears the lines from the join, leaving only what the command buttons send.
        m_peer->takeNewLines();
        QTest::mouseClick(sheet->commandButton(QStringLiteral("begingame")), Qt::LeftButton);
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG #werewolf :.begingame")));
        QCOMPARE(chat()->noticeText(),
                 QStringLiteral("Comando \".begingame\" enviado a #werewolf"));
        QTest::mouseClick(sheet->commandButton(QStringLiteral("protect")), Qt::LeftButton);
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG #werewolf :.protect")));
        // The sheet stays open after a command, so several can be sent in a row.
        QVERIFY(sheet->isVisible());

        // This command needs a nick, so its button opens a dialog and sends nothing yet.
        QTest::mouseClick(sheet->commandButton(QStringLiteral("votekill")), Qt::LeftButton);
        WerewolfVoteDialog *vote = nullptr;
        QTRY_VERIFY((vote = visibleDialog<WerewolfVoteDialog>()));
        QTest::keyClicks(vote->field(), QStringLiteral("   "));
        QTest::keyClick(vote->field(), Qt::Key_Return);
        // The absence of a vote means something only after a round trip; the dialog must also stay
        // open for another try.
        QVERIFY(pingThrough(*m_peer));
        QVERIFY(m_peer->takeNewLines().filter(QStringLiteral("votekill")).isEmpty());
        QVERIFY(vote->isVisible());
        // The blanks around the nick are removed before sending: " Ana " goes out as ".votekill
        // Ana".
        vote->field()->setText(QStringLiteral(" Ana "));
        QTest::keyClick(vote->field(), Qt::Key_Return);
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG #werewolf :.votekill Ana")));
        QTRY_VERIFY(!visibleDialog<WerewolfVoteDialog>());
        QCOMPARE(chat()->noticeText(),
                 QStringLiteral("Comando \".votekill Ana\" enviado a #werewolf"));
        sheet->close();

        // The own sheet offers the same commands while #werewolf is open.
        chat()->screenState().showConversation(QStringLiteral("#werewolf"));
        QTRY_COMPARE(composer()->conversation(), QStringLiteral("#werewolf"));
        OwnProfileSheet *own = chat()->openOwnProfileSheet();
        QPushButton *row = own->row(QStringLiteral("werewolf"));
        QVERIFY(row && row->isEnabled());
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY(visibleDialog<WerewolfCommandSheet>());
        // Another channel doesn't welcome.
        visibleDialog<WerewolfCommandSheet>()->close();
        m_client.app->irc().joinChannel(QStringLiteral("#lobos"));
        QTRY_VERIFY(m_client.app->irc().isJoined(QStringLiteral("#lobos")));
        // The welcome was seen to take at least a second after a join, so half a second more than
        // that is waited before its absence counts.
        QTest::qWait(1500);
        QVERIFY(!visibleDialog<WerewolfWelcomeDialog>());
    }
};

// The class is declared in this source file, so its moc output has to be included below for the
// signals and slots to be built.
QTEST_MAIN(TestChatGames)
#include "tst_chat_games.moc"
