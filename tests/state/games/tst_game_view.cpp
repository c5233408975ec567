// What the hangman card says of a finished game: a win, a hanging, a stop by the host, and a
// game the host closed while lives were left.
#include "state/games/game_view.h"

#include <QJsonObject>
#include <QTest>

class TestGameView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hangmanEnd_data()
    {
        QTest::addColumn<QJsonObject>("state");
        QTest::addColumn<QString>("status");
        // The states share the full word and a mask with one letter still open, "MONTA_A". The
        // rows differ in the result, in the lives left and in the last event, which are the values
        // the status line is chosen from.
        const auto ended = [](QString res, int lives, QString last) {
            return QJsonObject{{QStringLiteral("end"), true},   {QStringLiteral("res"), res},
                               {QStringLiteral("l"), lives},    {QStringLiteral("ml"), 6},
                               {QStringLiteral("last"), last},  {QStringLiteral("word"), "MONTAÑA"},
                               {QStringLiteral("m"), "MONTA_A"}};
        };
        QJsonObject win = ended(QStringLiteral("win"), 4, QStringLiteral("Ana: ✅ hay \"Ñ\""));
        // Only the won state names a winner, and the status takes the name from here.
        win.insert(QStringLiteral("w"), QStringLiteral("Ana"));
        QTest::newRow("won") << win << QStringLiteral("🎉 ¡Resuelto por Ana!");
        QTest::newRow("hanged") << ended(QStringLiteral("lose"), 0,
                                         QStringLiteral("Ana: ❌ no hay \"Q\""))
                                << QStringLiteral("💀 ¡Ahorcado! La palabra era MONTAÑA");
        // A stop repeats the last event as its reason and then gives the word away, with no
        // mention of hanging.
        QTest::newRow("stopped") << ended(QStringLiteral("stopped"), 5,
                                          QStringLiteral("Partida terminada por Ana"))
                                 << QStringLiteral(
                                        "⏹️ Partida terminada por Ana. La palabra era MONTAÑA");
        // The result is "lose", as in the hanged row, but 6 lives are left instead of 0. The view
        // therefore has to look at the lives too, or an idle game would be reported as a hanging.
        QTest::newRow("idle with lives left")
            << ended(QStringLiteral("lose"), 6, QStringLiteral("Partida cerrada por inactividad"))
            << QStringLiteral("⏹️ Partida cerrada por inactividad. La palabra era MONTAÑA");
    }
    void hangmanEnd()
    {
        QFETCH(QJsonObject, state);
        QFETCH(QString, status);
        const HangmanView v = hangmanView(state);
        QVERIFY(v.ended);
        QCOMPARE(v.status, status);
        // An ended game shows the whole word, letters spaced apart, even though the mask in the
        // state still has its gap.
        QCOMPARE(v.word, QStringLiteral("M O N T A Ñ A"));
    }
};

QTEST_MAIN(TestGameView)
#include "tst_game_view.moc"
