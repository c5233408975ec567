// Two users on the local network of tests/network play the channel games: each runs the wired
// chat screen (AppRoot after login); one hosts a trivia and a hangman in a channel named for
// games, the other sees them and plays by clicking its own game card; and the two play
// tic-tac-toe in private, each on its own board.
#include "app/app_root.h"
#include "screens/chat/chat_screen.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_input_field.h"
#include "screens/games/game_panel.h"
#include "screens/games/tic_tac_toe_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/games/game_data.h"
#include "state/games/game_service.h"
#include "support/chat_clients.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// A ChatClient with lookups for the game widgets. Each call searches the live widget tree again
// and counts a hidden widget as absent, so the tests can poll these functions while cards, boards
// and prompts come and go.
struct Client : ChatClient
{
    GamePanel *panel() const { return chat()->gamePanel(); }
    GameService &games() const { return GameService::of(*app); }
    // Gives an empty string both for a label that does not exist yet and for a hidden one, so a
    // polled comparison simply stays false until the card shows.
    QString label(const QString &name) const
    {
        auto *l = panel()->findChild<QLabel *>(name);
        return l && l->isVisible() ? l->text() : QString();
    }
    // After a rematch, more than one board can hang from the same chat screen, so a board is
    // picked by its game id and must also be visible.
    TicTacToeDialog *board(const QString &id) const
    {
        for (auto *d : chat()->findChildren<TicTacToeDialog *>()) {
            if (d->gameId() == id && d->isVisible())
                return d;
        }
        return nullptr;
    }
    // The cast turns a missing prompt, or a widget of another type, into null. A box that has been
    // closed counts as no prompt, so waiting for a second challenge does not pick up the declined
    // one.
    QMessageBox *prompt() const
    {
        auto *box = qobject_cast<QMessageBox *>(chat()->ticTacToePrompt());
        return box && box->isVisible() ? box : nullptr;
    }
    static QPushButton *button(QWidget *parent, const QString &text)
    {
        for (QPushButton *b : parent->findChildren<QPushButton *>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
};

} // namespace

// Messages really cross the network here, so what one client does is awaited on the other with
// generous timeouts, while a client's own reaction is often checked at once. Each test makes its
// own channel and nicks, which keeps rounds and players of other tests out.
class TestChatGamesIntegration : public QObject
{
    Q_OBJECT

    std::optional<LocalNetwork> m_network;
    TempHome m_home;

    // Two players in a fresh channel, its conversation shown, each seeing the other.
    bool meet(const char *first, const char *second, const QString &channel,
              std::unique_ptr<Client> &a, std::unique_ptr<Client> &b)
    {
        // The pairs hold pointers to the output parameters, so the loop fills the caller's a and
        // b. The first client is already in the channel when the second one starts.
        for (auto [stem, c] : {std::pair{first, &a}, std::pair{second, &b}}) {
            *c = ChatClient::start<Client>(*m_network, m_home, uniqueNick(stem), {}, {1000, 700});
            if (!*c || !(*c)->enter(channel))
                return false;
        }
        // The first client entered before the second, so its member list is the one that has to
        // catch up. The chat is looked up under the lower-cased channel name.
        return QTest::qWaitFor(
            [&] { return a->irc().chat(channel.toLower())->listedNick(b->nick).has_value(); },
            10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without a network the optional stays empty. A failure in initTestCase keeps Qt Test from
        // running the test functions, which is why meet() can dereference m_network unchecked.
        m_network = LocalNetwork::fromEnvironment();
        if (!m_network)
            QFAIL(LocalNetwork::kNotRunning);
    }

    void triviaBetweenTwoClients()
    {
        const QString channel = QStringLiteral("#juegos") + uniqueNick("t").toLower();
        std::unique_ptr<Client> host, player;
        QVERIFY(meet("anfi", "jug", channel, host, player));
        // One minute to answer leaves a slow machine time to read the card, watch the countdown
        // and click before round one runs out. The struct is kept because round two changes it.
        GameService::Timings t;
        t.triviaAnswerMs = 60'000;
        t.triviaPauseMs = 3'000;
        host->games().setTimings(t);

        host->type(QStringLiteral("/trivial 2"));
        QTRY_VERIFY_WITH_TIMEOUT(player->label(QStringLiteral("triviaHeading")).startsWith("1/2  "),
                                 15000);
        // A copy, not a reference: the id and question of round one are still needed when the live
        // game has moved on. The heading wait above ensures that there is a game to dereference.
        const GameRecord first = *player->games().visibleGame(channel);
        QCOMPARE(first.host, host->nick);
        const QString question = first.state.value(QStringLiteral("q")).toString();
        QCOMPARE(player->label(QStringLiteral("triviaHeading")),
                 QStringLiteral("1/2  ") + question);
        // The right option is found by looking the shown question up in the question bank; -1
        // remains if the text is not there, and the check below stops the test.
        int right = -1;
        for (const TriviaQuestion &q : triviaQuestionBank()) {
            if (q.text == question)
                right = q.correct;
        }
        QVERIFY(right >= 0);
        // The countdown moves by itself.
        const QString count = player->label(QStringLiteral("triviaCountdown"));
        // Also rules out an empty text: with an empty count, the "!= count" wait below would pass
        // as soon as the label appeared, without any countdown having moved.
        QVERIFY2(count.startsWith(QStringLiteral("⏱ ")), qPrintable(count));
        QTRY_VERIFY_WITH_TIMEOUT(player->label(QStringLiteral("triviaCountdown")) != count, 5000);

        // The player's right answer, clicked on its own card, wins the round and a point. Every
        // status its card showed is kept: on a loaded machine the next round may follow fast.
        QStringList statuses;
        QStringList hostStatuses;
        // The label is read at the moment of the signal. Qt calls slots in the order of
        // connection, so handlers connected earlier have run before the text is recorded.
        connect(&player->games(), &GameService::changed, this,
                [&] { statuses << player->label(QStringLiteral("triviaStatus")); });
        connect(&host->games(), &GameService::changed, this,
                [&] { hostStatuses << host->label(QStringLiteral("triviaStatus")); });
        auto *option =
            player->panel()->findChild<QPushButton *>(QStringLiteral("triviaOption%1").arg(right));
        QTest::mouseClick(option, Qt::LeftButton);
        // No wait is needed for the player's own side: the click is delivered synchronously, so
        // the button must be off and the "sent" status recorded by the time mouseClick returns.
        QVERIFY(!option->isEnabled());
        QVERIFY(statuses.contains(QStringLiteral("Respuesta enviada…")));
        const QString won = QStringLiteral("✅ ¡%1 acierta!").arg(player->nick);
        // Searches the recorded statuses instead of the current label, which may already belong to
        // round two.
        QTRY_VERIFY_WITH_TIMEOUT(hostStatuses.contains(won), 15000);
        // A second answer in that round, sent by hand, counts for nothing.
        QVERIFY(player->app->irc().sendGameData(
            channel, QStringLiteral("+parlanet/gact"),
            QStringLiteral(R"({"id":"%1","a":"ans","i":%2})").arg(first.id).arg(right)));

        // Round two: nobody answers.
        t.triviaAnswerMs = 2'000;
        // Two seconds let the unanswered second round expire quickly; the pause stays at 3 s. It
        // is set only after round one is won, so the long answer time covers the click.
        host->games().setTimings(t);
        QTRY_VERIFY_WITH_TIMEOUT(player->label(QStringLiteral("triviaHeading")).startsWith("2/2  "),
                                 20000);
        // The (1) is the point of round one. Had the extra answer sent by hand counted too, the
        // score would read (2).
        QTRY_COMPARE_WITH_TIMEOUT(
            player->label(QStringLiteral("triviaHeading")),
            QStringLiteral("🏁 Fin del Trivial  🥇 %1 (1)").arg(player->nick), 20000);
        QCOMPARE(host->label(QStringLiteral("triviaHeading")),
                 player->label(QStringLiteral("triviaHeading")));
        // Only the host may stop its game: the player has no "Terminar".
        QVERIFY(
            !player->panel()->findChild<QPushButton *>(QStringLiteral("gameStop"))->isVisible());
    }

    // "/ttt <nick>" asks the other side first; closing the prompt declines; "Revancha" asks
    // again and "¡Jugar!" opens the other board; X moves first and both boards agree on
    // every move and on the winner.
    void ticTacToeBetweenTwoClients()
    {
        const QString channel = QStringLiteral("#sala") + uniqueNick("x").toLower();
        std::unique_ptr<Client> ana, bea;
        QVERIFY(meet("ana", "bea", channel, ana, bea));

        ana->type(QStringLiteral("/ttt ") + bea->nick);
        TicTacToeDialog *mine = nullptr;
        // The assignment inside the condition repeats the search on each retry, so the test goes
        // on with the board that was finally found.
        QTRY_VERIFY_WITH_TIMEOUT((mine = ana->chat()->findChild<TicTacToeDialog *>()) &&
                                     mine->isVisible(),
                                 10000);
        QCOMPARE(mine->statusText(), QStringLiteral("Esperando a que %1 acepte…").arg(bea->nick));
        QMessageBox *asked = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((asked = bea->prompt()), 15000);
        QCOMPARE(asked->text(), QStringLiteral("%1 te reta a una partida. ¿Aceptas?").arg(ana->nick));
        QTest::keyClick(asked, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(mine->statusText(),
                                  QStringLiteral("%1 ha rechazado la partida").arg(bea->nick),
                                  15000);

        // The rematch may delete the old dialog. QPointer then becomes null, so the wait works
        // whether the board is deleted or only hidden; the raw pointer must not be used again
        // until it is reassigned below.
        QPointer<TicTacToeDialog> declined = mine;
        QTest::mouseClick(Client::button(mine, QStringLiteral("Revancha")), Qt::LeftButton);
        QTRY_VERIFY(!declined || !declined->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT((asked = bea->prompt()), 15000);
        QTest::mouseClick(Client::button(asked, QStringLiteral("¡Jugar!")), Qt::LeftButton);
        TicTacToeDialog *theirs = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((theirs = bea->chat()->findChild<TicTacToeDialog *>()) &&
                                     theirs->isVisible(),
                                 10000);
        // The id is taken from the accepting side and then looked up on the challenger's side,
        // which proves that both boards belong to the same game.
        const QString id = theirs->gameId();
        QVERIFY2(id.size() == 6, qPrintable(id));
        QTRY_VERIFY_WITH_TIMEOUT((mine = ana->board(id)), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(mine->statusText(), QStringLiteral("Tu turno (X)"), 15000);
        QCOMPARE(theirs->statusText(), QStringLiteral("Turno de %1 (X)").arg(ana->nick));
        // While X is to move, O's cells are disabled, so O cannot play out of turn.
        QVERIFY(!theirs->cell(0)->isEnabled());

        // X takes the top row while O answers in the middle row.
        const QList<std::pair<bool, int>> moves{{true, 0}, {false, 3}, {true, 1},
                                                {false, 4}, {true, 2}};
        // X plays 0, 1 and 2, O plays 3 and 4. The fifth move completes the row 0-1-2 before O
        // gets a third mark, and cells 5 to 8 stay empty.
        for (const auto &m : moves) {
            TicTacToeDialog *side = m.first ? mine : theirs;
            TicTacToeDialog *other = m.first ? theirs : mine;
            const int cell = m.second;
            // The other side's move has to arrive before this side may click, so both the cell and
            // the turn text are awaited.
            QTRY_VERIFY_WITH_TIMEOUT(side->cell(cell)->isEnabled() &&
                                         side->statusText().startsWith(QStringLiteral("Tu turno")),
                                     15000);
            QTest::mouseClick(side->cell(cell), Qt::LeftButton);
            const QString symbol = m.first ? QStringLiteral("X") : QStringLiteral("O");
            // The mover's own board shows the mark at once; only the opponent's copy needs a wait.
            QCOMPARE(side->cell(cell)->text(), symbol);
            QTRY_COMPARE_WITH_TIMEOUT(other->cell(cell)->text(), symbol, 15000);
        }
        QCOMPARE(mine->statusText(), QStringLiteral("🏆 ¡Has ganado!"));
        QTRY_COMPARE_WITH_TIMEOUT(theirs->statusText(),
                                  QStringLiteral("Ha ganado %1").arg(ana->nick), 15000);
        // Covers the unplayed cells too, so a stray mark on either board would show up.
        for (int i = 0; i < 9; ++i)
            QCOMPARE(theirs->cell(i)->text(), mine->cell(i)->text());
    }

    void hangmanBetweenTwoClients()
    {
        const QString channel = QStringLiteral("#juegos") + uniqueNick("h").toLower();
        std::unique_ptr<Client> host, player;
        QVERIFY(meet("anfi", "jug", channel, host, player));
        // A fixed word makes the masks predictable: seven letters give seven blanks. Its Ñ tests
        // that N and Ñ are separate letters.
        host->games().setWordPicker([] { return QStringLiteral("montaña"); });
        host->type(QStringLiteral("/ahorcado"));
        QTRY_COMPARE_WITH_TIMEOUT(player->label(QStringLiteral("hangmanWord")),
                                  QStringLiteral("_ _ _ _ _ _ _"), 15000);
        for (const QString &letter : {"M", "O", "N", "T", "A"}) {
            auto *key =
                player->panel()->findChild<QToolButton *>(QStringLiteral("letter_") + letter);
            // One guess at a time: the key must be enabled before the click, and the loop goes on
            // only once it is disabled.
            QTRY_VERIFY_WITH_TIMEOUT(key->isEnabled(), 10000);
            QTest::mouseClick(key, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!key->isEnabled(), 15000);
        }
        // A opens both of its places, while N opens only the third one and leaves the Ñ blank, so
        // one more letter is needed.
        QCOMPARE(player->label(QStringLiteral("hangmanWord")), QStringLiteral("M O N T A _ A"));
        QTest::mouseClick(player->panel()->findChild<QToolButton *>(QStringLiteral("letter_Ñ")),
                          Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(player->label(QStringLiteral("hangmanStatus")),
                                  QStringLiteral("🎉 ¡Resuelto por %1!").arg(player->nick), 15000);
        QTRY_COMPARE(host->label(QStringLiteral("hangmanStatus")),
                     player->label(QStringLiteral("hangmanStatus")));
    }
};

QTEST_MAIN(TestChatGamesIntegration)
#include "tst_chat_games_integration.moc"
