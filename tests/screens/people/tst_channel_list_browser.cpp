// The channel browser and the "/list" answer on the chat screen, with the scripted server
// answering LIST: loading, counts, the three sorts, search and empty texts, joining from a card,
// from the manual field and from a "/list" row, and the ways in.
#include "screens/chat/chat_screen.h"
#include "screens/chat/top_bar.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_input_field.h"
#include "screens/people/channel_list_dialogs.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "support/irc_test_kit.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Names come out in the order the list shows them, so one comparison checks the filter and the
// sort together.
QStringList shownNames(const ChannelListBrowser *b)
{
    QStringList out;
    for (const ChannelListEntry &e : b->list().shown())
        out.append(e.channel);
    return out;
}

} // namespace

// Each test starts from a fresh listening server made by init(). start() scripts that server,
// connects an AppState to it and shows a ChatScreen; the test then drives the widgets and checks
// both what they show and which lines the server received. The two LIST settings are read when a
// LIST line arrives, not when the script is set up, so a test may change them between two
// requests.
class TestChannelListBrowser : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Qt Test runs the tests on one object, so this number keeps growing from test to test. It
    // goes into the preferences file name (b1.json, b2.json), and a test does not read what an
    // earlier one stored.
    int m_n = 0;
    // The screen holds a reference to the app, and the app is connected to the peer. Declared in
    // this order, the members are also destroyed in the right one: screen, app, peer.
    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<AppState> app;
    std::unique_ptr<ChatScreen> screen;
    // When false, a LIST line gets no answer and the browser stays in its loading state until the
    // test sends the end line itself.
    bool m_answerList = true;
    // Above 0 it is the number of generated channels in the answer; at 0 the short fixed list is
    // sent.
    int m_bigList = 0;

    // The scripted server: registration, JOIN and the LIST answer.
    void script()
    {
        peer->autoRegister();
        // The server confirms a JOIN by echoing it from the user's own nick, with the captured
        // channel name put back in. The test that waits for isJoined() depends on this echo.
        peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                      {QStringLiteral(":{nick}!u@peer.test JOIN \\1")});
        // The handler captures the test object and looks at its settings on each LIST, so it must
        // not outlive the object; cleanup() drops the peer after every test.
        peer->onLine(QStringLiteral("LIST"), [this](ScriptedIrcPeer &p, const QString &) {
            if (!m_answerList)
                return;
            if (m_bigList > 0) {
                // The whole answer is built as one string and sent in a single call. The rows
                // inside carry their own line ends; the last line has none, like the single lines
                // sent below.
                QString burst = QStringLiteral(":peer.test 321 Ana Channel :Users  Name\r\n");
                // Both places marked 1 take the index and place 2 takes the member count, which
                // wraps at 97: row 4 is "#sala4" with 4 members, row 100 is "#sala100" with 3.
                for (int i = 0; i < m_bigList; ++i)
                    burst += QStringLiteral(":peer.test 322 Ana #sala%1 %2 :Temática %1 🎉\r\n")
                                 .arg(i)
                                 .arg(i % 97);
                burst += QStringLiteral(":peer.test 323 Ana :End of /LIST");
                p.send(burst);
                return;
            }
            p.send(QStringLiteral(":peer.test 321 Ana Channel :Users  Name"));
            p.send(QStringLiteral(":peer.test 322 Ana * 1 :"));
            p.send(QStringLiteral(":peer.test 322 Ana #b 7 :Charla tranquila"));
            p.send(QStringLiteral(":peer.test 322 Ana #parlanet 50 :Canal de la red"));
            p.send(QStringLiteral(":peer.test 322 Ana #Ana 12 :"));
            // The literal is split after the control character because F is a hexadecimal digit:
            // written together, the escape would swallow the first letter of the topic.
            p.send(QStringLiteral(":peer.test 322 Ana #zeta x :\x02"
                                  "Fútbol\x02 y más"));
            p.send(QStringLiteral(":peer.test 323 Ana :End of /LIST"));
        });
    }

    // Needs the peer from init() to be listening already, since its port goes into the options.
    // Tests that change how LIST is answered from the start set that before the browser is opened.
    void start()
    {
        // The answers are registered before the client connects, so that registration already
        // finds the server ready.
        script();
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/b%1.json").arg(++m_n);
        o.irc.timings.throttleIntervalMs = 20;
        o.irc.network = peerNetwork(peer->port());
        app = std::make_unique<AppState>(std::move(o));
        // Switched off before connecting, so the session starts in no channel and a JOIN on the
        // wire comes from what the test did.
        app->irc().autoJoinDefaultChannel = false;
        // The connection and registration calls give back a text; an empty one means success, and
        // any other text appears in the failure message.
        QCOMPARE(run(app->irc().connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"),
                                        peer->port(), false)),
                 QString());
        QCOMPARE(run(app->irc().waitForRegistration()), QString());
        screen = std::make_unique<ChatScreen>(*app);
        screen->resize(1100, 750);
        screen->show();
        // The tests click at real positions and ask whether dialogs are visible, so the window has
        // to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    }

    // Does not wait: it relies on the dialog being visible as soon as openChannelBrowser()
    // returns. The list itself arrives later, so callers wait for the entries before reading them.
    ChannelListBrowser *openBrowser()
    {
        screen->openChannelBrowser();
        return visibleDialog<ChannelListBrowser>();
    }

private Q_SLOTS:
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        // Put back for every test, because the object and its members are shared and an earlier
        // test may have changed them.
        m_answerList = true;
        m_bigList = 0;
    }
    // Tears down from the outside in: dialogs first, then the screen that refers to the app, then
    // the app, and the server last. Qt Test calls this after a failed test too.
    void cleanup()
    {
        closeOpenDialogs();
        screen.reset();
        app.reset();
        peer.reset();
    }

    void loadsSortsAndSearches()
    {
        // Holding the answer back makes the loading state last long enough to be checked. It has
        // to be set before the browser opens, because opening sends the LIST.
        m_answerList = false;
        start();
        ChannelListBrowser *b = openBrowser();
        QVERIFY(b);
        QVERIFY(peer->waitForLine(QStringLiteral("LIST")));
        QVERIFY(b->isLoading());
        QCOMPARE(b->bodyText(), QStringLiteral("Cargando canales..."));
        QVERIFY(!b->refreshButton()->isEnabled());
        QVERIFY(!b->refreshButton()->toolTip().isEmpty());

        // This affects only the next LIST. The request already pending was swallowed, so the test
        // ends it by hand.
        m_answerList = true;
        // The refresh asks again once the first answer is in.
        peer->send(QStringLiteral(":peer.test 323 Ana :End of /LIST"));
        // An end line with no channel rows before it is a complete answer: loading stops and the
        // list is empty.
        QTRY_VERIFY(!b->isLoading());
        QCOMPARE(b->bodyText(), QStringLiteral("📥\nNo hay canales disponibles"));
        QCOMPARE(b->countText(), QStringLiteral("0 canales disponibles"));
        // The click works only because the button is enabled again after loading. This time the
        // server answers with its five rows, and four remain once the "*" row is dropped.
        QTest::mouseClick(b->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(b->list().all().size(), 4);

        // Placeholders go; most members first; a count that is not a number is 0.
        QCOMPARE(shownNames(b), (QStringList{"#parlanet", "#Ana", "#b", "#zeta"}));
        QCOMPARE(b->countText(), QStringLiteral("4 canales disponibles"));
        // The arrow sits on the active column, and the browser starts with members in descending
        // order.
        QCOMPARE(b->sortButton(ChannelListSortColumn::users)->text(), QStringLiteral("Usuarios ↓"));
        QVERIFY2(unnamedControls(b).isEmpty(), qPrintable(unnamedControls(b).join(u'\n')));
        saveSnapshot(b, QStringLiteral("channel_browser"));

        // Clicking the active column turns its order around: 0, 7, 12 and 50 members.
        QTest::mouseClick(b->sortButton(ChannelListSortColumn::users), Qt::LeftButton);
        QCOMPARE(shownNames(b), (QStringList{"#zeta", "#b", "#Ana", "#parlanet"}));
        QCOMPARE(b->sortButton(ChannelListSortColumn::users)->text(), QStringLiteral("Usuarios ↑"));
        // Changing to another column starts it in descending order and takes the arrow off the
        // members button. A second click on the name then gives the ascending order.
        QTest::mouseClick(b->sortButton(ChannelListSortColumn::name), Qt::LeftButton);
        QCOMPARE(shownNames(b), (QStringList{"#zeta", "#parlanet", "#b", "#Ana"}));
        QCOMPARE(b->sortButton(ChannelListSortColumn::users)->text(), QStringLiteral("Usuarios"));
        QTest::mouseClick(b->sortButton(ChannelListSortColumn::name), Qt::LeftButton);
        QCOMPARE(shownNames(b), (QStringList{"#Ana", "#b", "#parlanet", "#zeta"}));

        // The search reads topics too, in any case; the count follows it.
        typeInto(b->searchField(), QStringLiteral("FÚTBOL"));
        // Only the topic of "#zeta" has this word. It matches although the accented capital
        // differs and the topic has formatting characters around it.
        QCOMPARE(shownNames(b), QStringList{QStringLiteral("#zeta")});
        // The wording is fixed, so a single result is counted with the plural text as well.
        QCOMPARE(b->countText(), QStringLiteral("1 canales disponibles"));
        // A search without results has its own text, different from the one shown when the server
        // returned no channels.
        typeInto(b->searchField(), QStringLiteral("nada de nada"));
        QCOMPARE(b->bodyText(), QStringLiteral("📥\nNo se encontraron canales"));
        // A refresh keeps the order chosen.
        b->searchField()->clear();
        // The search was emptied first, so the four channels are back and their order can be
        // compared with the one chosen before.
        QTest::mouseClick(b->refreshButton(), Qt::LeftButton);
        QTRY_VERIFY(!b->isLoading());
        QCOMPARE(shownNames(b), (QStringList{"#Ana", "#b", "#parlanet", "#zeta"}));
    }

    void cardJoinsOrOnlyOpens_data()
    {
        QTest::addColumn<bool>("alreadyJoined");
        QTest::newRow("new channel") << false;
        QTest::newRow("joined channel") << true;
    }
    void cardJoinsOrOnlyOpens()
    {
        QFETCH(bool, alreadyJoined);
        start();
        if (alreadyJoined) {
            app->irc().joinChannel(QStringLiteral("#b"));
            QTRY_VERIFY(app->irc().isJoined(QStringLiteral("#b")));
            // Moves away from "#b" so that the final check on the open target proves the card did
            // the opening, not the earlier join.
            screen->screenState().setCurrent(QStringLiteral("#parlanet"));
        }
        ChannelListBrowser *b = openBrowser();
        QTRY_COMPARE(b->list().all().size(), 4);
        // Marks how much the server had received before the click. In the joined case the JOIN
        // from the setup lies before this point and must not be counted.
        const qsizetype before = peer->received().size();
        // "#b" is the third card by members.
        QListView *cards = b->cards();
        // Members in descending order are 50, 12, 7 and 0, which puts "#b" at index 2. The index
        // is valid because the four entries were waited for above.
        const QModelIndex third = cards->model()->index(2, 0);
        QCOMPARE(third.data().toString(), QStringLiteral("#b"));
        // The card says which it is: "+ Unirse" for a new channel, "✓ Abrir" for one the user is
        // in.
        QCOMPARE(third.data(ChannelCardModel::JoinedRole).toBool(), alreadyJoined);
        QCOMPARE(third.data(Qt::ToolTipRole).toString(),
                 alreadyJoined ? QStringLiteral("Ya estás en #b: abrirlo")
                               : QStringLiteral("Unirse a #b"));
        QCOMPARE(third.data(Qt::AccessibleTextRole)
                     .toString()
                     .endsWith(QStringLiteral("ya estás en el canal")),
                 alreadyJoined);
        QCOMPARE(ChannelBrowserList::cardActionLabel(alreadyJoined),
                 alreadyJoined ? QStringLiteral("✓ Abrir") : QStringLiteral("+ Unirse"));
        // visualRect() gives viewport coordinates, so the click goes to the viewport and not to
        // the view around it.
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->visualRect(third).center());
        QTRY_VERIFY(!visibleDialog<ChannelListBrowser>());
        QCOMPARE(screen->screenState().openTarget(), std::optional<QString>(QStringLiteral("#b")));
        // A marker sent after the click. Once the server has it, the lines can be counted; without
        // it, the expected zero for a joined channel could pass just because the check ran too
        // early.
        app->irc().sendRaw(QStringLiteral("PING mark"));
        QVERIFY(peer->waitForLine(QStringLiteral("PING mark")));
        // A joined channel is only opened: no JOIN goes out.
        const QStringList after = peer->received().mid(before);
        QCOMPARE(linesStartingWith(after, QStringLiteral("JOIN #b")).size(), alreadyJoined ? 0 : 1);
    }

    void manualJoinAddsTheSign()
    {
        start();
        ChannelListBrowser *b = openBrowser();
        QTest::mouseClick(b->manualJoinButton(), Qt::LeftButton);
        auto *d = visibleDialog<BrowserJoinDialog>();
        QVERIFY(d);
        QVERIFY2(unnamedControls(d).isEmpty(), qPrintable(unnamedControls(d).join(u'\n')));
        QTest::keyClicks(d->field(), QStringLiteral("  Nueva "));
        QTest::keyClick(d->field(), Qt::Key_Return);
        // The typed text "  Nueva " is trimmed, put in lower case and given the "#" before it is
        // sent. The same form becomes the open target below.
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #nueva")));
        // Confirming the small dialog closes the browser behind it too.
        QTRY_VERIFY(!visibleDialog<ChannelListBrowser>());
        QCOMPARE(screen->screenState().openTarget(),
                 std::optional<QString>(QStringLiteral("#nueva")));
    }

    // The search filters as it is typed; Enter in it opens nothing else and keeps the text.
    void enterInTheSearchOnlySearches()
    {
        start();
        ChannelListBrowser *b = openBrowser();
        QVERIFY(b);
        QTRY_COMPARE(b->list().all().size(), 4);
        // Remembered so the end of the test can show that Enter did not open another conversation.
        const std::optional<QString> open = screen->screenState().openTarget();
        QTest::keyClicks(b->searchField(), QStringLiteral("charla"));
        QTest::keyClick(b->searchField(), Qt::Key_Return);
        // Qt has separate codes for the main Return key and the keypad's Enter. In a dialog either
        // can press a default button, which here could open the manual join or change the sort;
        // the checks below rule out both.
        QTest::keyClick(b->searchField(), Qt::Key_Enter);
        QCOMPARE(shownNames(b), QStringList{QStringLiteral("#b")});
        QVERIFY(!visibleDialog<BrowserJoinDialog>());
        QVERIFY(b->isVisible());
        QCOMPARE(b->searchField()->text(), QStringLiteral("charla"));
        QCOMPARE(b->sortButton(ChannelListSortColumn::users)->text(), QStringLiteral("Usuarios ↓"));
        QCOMPARE(screen->screenState().openTarget(), open);
    }

    // Opens the browser by shortcut and then by the top bar's signal. The first one is closed, and
    // its closing awaited, so that the second check cannot find the old dialog.
    void waysIn()
    {
        start();
        QTest::keySequence(screen.get(), QKeySequence(Qt::CTRL | Qt::Key_L));
        QTRY_VERIFY(visibleDialog<ChannelListBrowser>());
        visibleDialog<ChannelListBrowser>()->close();
        QTRY_VERIFY(!visibleDialog<ChannelListBrowser>());
        Q_EMIT screen->topBar()->channelListRequested();
        QTRY_VERIFY(visibleDialog<ChannelListBrowser>());
    }

    void listAnswerRowsJoin()
    {
        start();
        // An empty topic is shown as "Sin topic".
        ChannelListEntry a{QStringLiteral("#sala"), 3, QString()};
        // The topic carries an IRC colour code, which is gone from the shown row. The literal is
        // split so that the digit 4 is not read as part of the hexadecimal escape.
        ChannelListEntry c{QStringLiteral("#charla"), 0,
                           QStringLiteral("\x03"
                                          "4Hola\x03")};
        // The entries are handed straight to the screen, so no LIST is sent. The pattern ends up
        // in the title, in brackets; the empty one further down leaves the title bare.
        screen->showChannelList(QStringLiteral("*a*"), {a, c});
        auto *d = visibleDialog<ChannelListDialog>();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Lista de Canales (*a*)"));
        QCOMPARE(d->shownRows(),
                 (QStringList{"#sala | Sin topic | 3 usuarios", "#charla | Hola | 0 usuarios"}));
        QVERIFY(unnamedControls(d).isEmpty());
        saveSnapshot(d, QStringLiteral("channel_list_dialog"));
        QListWidget *list = d->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        QTRY_VERIFY(!visibleDialog<ChannelListDialog>());

        // An empty answer still opens the dialog, with one row of text in place of channels.
        screen->showChannelList(QString(), {});
        QTRY_VERIFY(visibleDialog<ChannelListDialog>());
        QCOMPARE(visibleDialog<ChannelListDialog>()->windowTitle(),
                 QStringLiteral("Lista de Canales"));
        QCOMPARE(visibleDialog<ChannelListDialog>()->shownRows(),
                 QStringList{QStringLiteral("No se encontraron canales")});
    }

    // "/list" typed in the composer on a network with tens of thousands of channels: the answer
    // shows every row at once without a widget per row, and the keyboard joins one.
    void bigListAnswer()
    {
        // Set before the command is typed, since the server reads it when the LIST arrives.
        m_bigList = 20000;
        // Only the script is used here, not start(): the client below opens its own app and
        // screen, and the members for them stay empty. As a local, that client is gone before
        // cleanup() drops the server.
        script();
        ScriptedChatClient client;
        QVERIFY(client.open(ScriptedChatClient::options(*peer, m_home)));
        QCOMPARE(client.login(*peer, QStringLiteral("Ana"), {QStringLiteral("#inicio")}),
                 QString());
        QTest::keyClicks(client.composer()->input(), QStringLiteral("/list"));
        QTest::keyClick(client.composer()->input(), Qt::Key_Return);
        QVERIFY(peer->waitForLine(QStringLiteral("LIST")));
        ChannelListDialog *d = nullptr;
        // The search is repeated until the dialog appears, and the pointer keeps the last result.
        // The long limit leaves time to receive and parse 20000 rows.
        QTRY_VERIFY_WITH_TIMEOUT((d = visibleDialog<ChannelListDialog>()), 30000);
        QCOMPARE(d->list()->count(), m_bigList);
        // With a widget per row there would be thousands of labels; a count under 20 shows that
        // the rows are plain list items.
        QVERIFY(d->findChildren<QLabel *>().size() < 20);
        // Row 4 was the fifth one sent and has 4 members. Finding it at index 4 shows that the
        // rows were not reordered by member count, which would put channels with 96 first.
        QCOMPARE(d->shownRows().at(4), QStringLiteral("#sala4 | Temática 4 🎉 | 4 usuarios"));
        QListWidget *list = d->list();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        // Asks for activation again on every try, because a window system may not grant it at once
        // and keyboard focus needs an active window.
        QTRY_VERIFY((d->activateWindow(), d->isActiveWindow()));
        list->setFocus();
        // From row 0, two steps down reach row 2, which is "#sala2"; Return then joins it and
        // closes the dialog.
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala2")));
        QTRY_VERIFY(!visibleDialog<ChannelListDialog>());
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included here,
// after the class.
QTEST_MAIN(TestChannelListBrowser)
#include "tst_channel_list_browser.moc"
