// The composer's own state: armed formatting and its wrap, clearing codes, what send does
// (commands before formatting, passwords kept out of the history) and the input history.
#include "state/composer/composer_state.h"
#include "state/messages/irc_format.h"

#include <QTest>

namespace {

// Turns a control code into a one-character string, so that it can be joined with the literals in
// the expected texts.
QString ch(char16_t c)
{
    return QString(QChar(c));
}

} // namespace

class TestComposerState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wrapsInAFixedOrder()
    {
        ComposerFormatting f;
        // With nothing armed the text comes back as it is, without even a closing reset.
        QCOMPARE(f.wrap(QStringLiteral("hola")), QStringLiteral("hola"));
        f.color = QStringLiteral("04");
        f.toggle(IrcFormat::kBold);
        // The colour code goes after bold and right before the text, with its number as two
        // digits. In IRC a one-digit number would take in a digit that starts the message, so "4"
        // before "2 euros" would read as colour 42.
        QCOMPARE(f.wrap(QStringLiteral("hola")), ch(IrcFormat::kBold) + ch(IrcFormat::kColor) +
                                                     QStringLiteral("04hola") +
                                                     ch(IrcFormat::kReset));
        ComposerFormatting g;
        // The codes are armed in exactly the reverse of the order expected below, which proves
        // that wrap uses its own order and not that of the toggles. A single reset closes the six
        // of them.
        for (char16_t code : {IrcFormat::kMonospace, IrcFormat::kReverse, IrcFormat::kStrikethrough,
                              IrcFormat::kUnderline, IrcFormat::kItalic, IrcFormat::kBold})
            g.toggle(code);
        QCOMPARE(g.wrap(QStringLiteral("x")),
                 ch(IrcFormat::kBold) + ch(IrcFormat::kItalic) + ch(IrcFormat::kUnderline) +
                     ch(IrcFormat::kStrikethrough) + ch(IrcFormat::kReverse) +
                     ch(IrcFormat::kMonospace) + QStringLiteral("x") + ch(IrcFormat::kReset));
        // A second toggle disarms the code. The other five are still armed at this point, so clear
        // has real work to do.
        g.toggle(IrcFormat::kBold);
        QVERIFY(!g.isArmed(IrcFormat::kBold));
        g.clear();
        QVERIFY(g.isEmpty());
    }

    void swatch()
    {
        ComposerFormatting f;
        // Opaque white, as ARGB, is the fallback when no colour is chosen. The same value answers
        // for text that is not a number ("x9") and for a number beyond the palette ("16").
        QCOMPARE(f.swatch(), 0xFFFFFFFFu);
        f.color = QStringLiteral("07");
        QCOMPARE(f.swatch(), 0xFFFC7F00u);
        f.color = QStringLiteral("x9");
        QCOMPARE(f.swatch(), 0xFFFFFFFFu);
        f.color = QStringLiteral("16");
        QCOMPARE(f.swatch(), 0xFFFFFFFFu);
    }

    void clearingCodes()
    {
        const ClearedText c = clearFormattingCodes(
            QStringLiteral("a") + ch(IrcFormat::kColor) + QStringLiteral("04b"), 5);
        // Just the control character is removed, so the digits of the colour stay behind as plain
        // text.
        QCOMPARE(c.text, QStringLiteral("a04b"));
        QVERIFY(c.changed);
        // The input has five characters: "a", the code, "0", "4" and "b". The caret stood at its
        // end, 5, and one character was removed before it, so it moves to 4.
        QCOMPARE(c.caret, 4);
        QVERIFY(!clearFormattingCodes(QStringLiteral("hola"), 2).changed);
    }

    void planningASend_data()
    {
        QTest::addColumn<QString>("typed");
        // Whether bold is armed before planning, to tell apart the lines that get wrapped from
        // those that do not.
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // Expected value of recordInHistory. It is false for lines that carry a password and when
        // there is nothing to send; the text itself is still planned in full.
        QTest::addColumn<bool>("kept");
        const int message = int(SendPlan::Kind::message);
        const int command = int(SendPlan::Kind::command);
        const QString b = ch(IrcFormat::kBold);
        const QString o = ch(IrcFormat::kReset);
        QTest::newRow("spaces only")
            << QStringLiteral("   ") << false << int(SendPlan::Kind::nothing) << QString() << false;
        QTest::newRow("message, trimmed")
            << QStringLiteral("  hola ") << false << message << QStringLiteral("hola") << true;
        QTest::newRow("message wrapped in bold")
            << QStringLiteral("hola") << true << message << b + QStringLiteral("hola") + o << true;
        // A bold code in front would push the slash out of first place and the line would no
        // longer read as a command, so the text must stay as typed even with bold armed.
        QTest::newRow("a command is not wrapped")
            << QStringLiteral("/nick Nuevo") << true << command << QStringLiteral("/nick Nuevo")
            << true;
        QTest::newRow("identify") << QStringLiteral("/identify secreto") << false << command
                                  << QStringLiteral("/identify secreto") << false;
        QTest::newRow("ns identify") << QStringLiteral("/ns identify secreto") << false << command
                                     << QStringLiteral("/ns identify secreto") << false;
        // The password is recognised in a private message to the service too, here with IDENTIFY
        // in capitals.
        QTest::newRow("msg nickserv")
            << QStringLiteral("/msg NickServ IDENTIFY secreto") << false << command
            << QStringLiteral("/msg NickServ IDENTIFY secreto") << false;
        QTest::newRow("oper") << QStringLiteral("/oper admin secreto") << false << command
                              << QStringLiteral("/oper admin secreto") << false;
        QTest::newRow("mkpasswd") << QStringLiteral("/mkpasswd sha256 secreto") << false
                                  << command << QStringLiteral("/mkpasswd sha256 secreto") << false;
        // The third argument makes the difference: with "enlace" the line is kept out of the
        // history, while the next row, with just host and port, is recorded.
        QTest::newRow("connect with a password")
            << QStringLiteral("/connect hub.test 7000 enlace") << false << command
            << QStringLiteral("/connect hub.test 7000 enlace") << false;
        QTest::newRow("connect without a password")
            << QStringLiteral("/connect hub.test 7000") << false << command
            << QStringLiteral("/connect hub.test 7000") << true;
        QTest::newRow("pass") << QStringLiteral("/pass secreto") << false << command
                              << QStringLiteral("/pass secreto") << false;
        QTest::newRow("register") << QStringLiteral("/register secreto a@b.es") << false << command
                                  << QStringLiteral("/register secreto a@b.es") << false;
        QTest::newRow("raw PASS") << QStringLiteral("/raw PASS secreto") << false << command
                                  << QStringLiteral("/raw PASS secreto") << false;
        // The body of the alias counts as well: recording this line would store the password held
        // in the command it defines. An alias with a harmless body is recorded, as the next row
        // shows.
        QTest::newRow("alias holding an identify")
            << QStringLiteral("/alias id /ns identify secreto") << false << command
            << QStringLiteral("/alias id /ns identify secreto") << false;
        QTest::newRow("an ordinary alias")
            << QStringLiteral("/alias hola /me saluda") << false << command
            << QStringLiteral("/alias hola /me saluda") << true;
        // Being raw does not keep a line out by itself: PASS is left out above, and WHO is
        // recorded.
        QTest::newRow("an ordinary raw line")
            << QStringLiteral("/raw WHO #sala") << false << command
            << QStringLiteral("/raw WHO #sala") << true;
    }

    void planningASend()
    {
        QFETCH(QString, typed);
        QFETCH(bool, bold);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, kept);
        ComposerFormatting f;
        if (bold)
            f.toggle(IrcFormat::kBold);
        const SendPlan plan = planSend(typed, f);
        // The enum is compared as int because the column holds it that way.
        QCOMPARE(int(plan.kind), kind);
        QCOMPARE(plan.text, text);
        QCOMPARE(plan.recordInHistory, kept);
    }

    void history()
    {
        InputHistory h;
        // With nothing recorded there is nothing to go back to, so the draft stays in the field.
        QVERIFY(!h.older(QStringLiteral("#sala"), QStringLiteral("borrador")));
        // Conversation names ignore case, so "#Sala", "#sala" and "#SALA" share one list. The
        // second "uno" repeats the entry just before it and is not added, which leaves "uno" and
        // "dos".
        h.record(QStringLiteral("#Sala"), QStringLiteral("uno"));
        h.record(QStringLiteral("#sala"), QStringLiteral("uno"));
        h.record(QStringLiteral("#sala"), QStringLiteral("dos"));
        QCOMPARE(h.entries(QStringLiteral("#SALA")),
                 (QStringList{QStringLiteral("uno"), QStringLiteral("dos")}));
        // Up: newest first, stops at the oldest; Down back to the draft.
        QCOMPARE(h.older(QStringLiteral("#sala"), QStringLiteral("borrador")),
                 std::optional<QString>(QStringLiteral("dos")));
        // Once browsing, the text passed in is the entry on show and not a draft. It must not
        // replace the "borrador" stored by the first call, which comes back further down.
        QCOMPARE(h.older(QStringLiteral("#sala"), QStringLiteral("dos")),
                 std::optional<QString>(QStringLiteral("uno")));
        // At the oldest entry the same text is returned again, instead of nothing or a jump back
        // to the newest.
        QCOMPARE(h.older(QStringLiteral("#sala"), QStringLiteral("uno")),
                 std::optional<QString>(QStringLiteral("uno")));
        QCOMPARE(h.newer(QStringLiteral("#sala")), std::optional<QString>(QStringLiteral("dos")));
        QCOMPARE(h.newer(QStringLiteral("#sala")),
                 std::optional<QString>(QStringLiteral("borrador")));
        // Getting the draft back ends the browsing, so one more step down has nothing to give.
        QVERIFY(!h.isBrowsing());
        QVERIFY(!h.newer(QStringLiteral("#sala")));
        // Other conversations keep their own lists; 24 at most, the oldest goes.
        QVERIFY(h.entries(QStringLiteral("ana")).isEmpty());
        // Numbers 0 to 24 make 25 entries, one over the limit: "0" is dropped and "1" becomes the
        // oldest.
        for (int i = 0; i < 25; ++i)
            h.record(QStringLiteral("ana"), QString::number(i));
        QCOMPARE(h.entries(QStringLiteral("ana")).size(), 24);
        QCOMPARE(h.entries(QStringLiteral("ana")).first(), QStringLiteral("1"));
    }
};

QTEST_APPLESS_MAIN(TestComposerState)
#include "tst_composer_state.moc"
