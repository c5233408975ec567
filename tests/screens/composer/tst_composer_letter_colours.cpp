// The composer's field with letter colouring on: each character drawn in the own messages'
// colours, the text itself untouched.
#include "composer_test_base.h"

#include "screens/composer/letter_colour_formatter.h"
#include "state/messages/rainbow_text.h"
#include "state/profile/nick_format.h"
#include "state/settings/notification_settings.h"
#include "ui/message/message_body_text.h"

#include <QInputMethodEvent>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Checks how the composer's input field paints its text when letter colouring is switched on. The
// tests type or commit text, then read the format ranges held by the block layouts and compare the
// colour at a position with the nick's colour list, indexed by character rather than by UTF-16
// unit. Colours are looked for in the layout alone, while the field's text, its undo steps and the
// line sent to the peer must come out as if colouring did not exist. Input method composition,
// several lines, undo and a change of nick are covered too.
const QString kFamily = QStringLiteral("👨‍👩‍👧");

// What the layout draws at a position (pre-edit included): the last range covering it wins.
struct Drawn
{
    // Stays an invalid QColor when no covering range sets a foreground, so an uncoloured position
    // cannot match a palette entry.
    QColor colour;
    bool underlined = false;
};
// Colour and underline are resolved separately: a later range that sets just the underline leaves
// the colour of an earlier one in place. That lets one position carry both the letter colour and
// an input method's underline, however the ranges are split.
Drawn drawnAt(const QTextLayout *layout, int pos)
{
    Drawn d;
    for (const QTextLayout::FormatRange &r : layout->formats()) {
        if (pos < r.start || pos >= r.start + r.length)
            continue;
        // Asking for the property first matters, since foreground() on a format without one
        // returns a default brush, whose colour would overwrite the one found before.
        if (r.format.hasProperty(QTextFormat::ForegroundBrush))
            d.colour = r.format.foreground().color();
        if (r.format.hasProperty(QTextFormat::TextUnderlineStyle))
            d.underlined = r.format.fontUnderline();
    }
    return d;
}

} // namespace

class TestComposerLetterColours : public ComposerTestBase
{
    Q_OBJECT

    ComposerInputField *field() const { return m_composer->input(); }
    // Covers the first block alone; text after a line break sits in the next block, with its own
    // layout and positions starting again at 0.
    const QTextLayout *firstLayout() const { return field()->document()->begin().layout(); }
    void setLetterColours(bool on)
    {
        // The switch is flipped in the settings state, not on the field, so the tests also cover
        // the field noticing the change by itself.
        NickFormat::setLetterColors(m_state->notificationSettings(), on);
    }
    static QColor ownColour(const QString &nick, int j)
    {
        const QList<quint32> c = RainbowText::coloursForNick(nick);
        // The list wraps round for texts longer than it, so the index may be any non-negative
        // character number, but the list must not be empty.
        return QColor::fromRgba(c[j % c.size()]);
    }
    // Every unit of each cluster in the nick's colour for that cluster.
    void verifyColoured(const QString &nick, const QStringList &clusters)
    {
        // Two counters run side by side: j numbers characters and picks the colour, at counts
        // UTF-16 units and finds the place in the layout. With h, o, l, a and the family, the
        // family is j = 4 and fills units 4 to 11, so the flag after it is j = 5 but starts at
        // unit 12.
        int at = 0;
        for (int j = 0; j < clusters.size(); ++j) {
            for (int u = 0; u < clusters[j].size(); ++u) {
                const Drawn d = drawnAt(firstLayout(), at + u);
                // A failing check leaves this helper but not the test slot that called it; the
                // test is still recorded as failed.
                QVERIFY2(d.colour == ownColour(nick, j),
                         qPrintable(QStringLiteral("cluster %1 (%2) unit %3: %4")
                                        .arg(j)
                                        .arg(clusters[j])
                                        .arg(u)
                                        .arg(d.colour.name(QColor::HexArgb))));
                QVERIFY(!d.underlined);
            }
            at += int(clusters[j].size());
        }
    }
    void commit(const QString &text)
    {
        // An empty pre-edit with a commit string is how an input method delivers finished text,
        // which lets a multi-unit character arrive in one piece. sendEvent returns after delivery,
        // so the event can live on the stack.
        QInputMethodEvent e(QString(), {});
        e.setCommitString(text);
        QCoreApplication::sendEvent(field(), &e);
    }

private Q_SLOTS:
    void init() { startComposer(); }
    void cleanup() { stopComposer(); }

    void typedTextTakesOwnColoursPerCharacter()
    {
        // The expected colours below are worked out for this literal nick, so a different starting
        // nick should fail here and not as a puzzling colour mismatch.
        QCOMPARE(m_state->irc().nick(), QStringLiteral("Nacho"));
        // Off by default: the field draws its text as usual.
        QTest::keyClicks(field(), QStringLiteral("ho"));
        QVERIFY(firstLayout()->formats().isEmpty());

        setLetterColours(true);
        // No key is pressed between the switch and this check: text already in the field has to be
        // coloured too.
        verifyColoured(QStringLiteral("Nacho"), {"h", "o"});
        QTest::keyClicks(field(), QStringLiteral("la"));
        commit(kFamily);
        commit(QStringLiteral("🇪🇸"));
        commit(QStringLiteral("e\u0301"));
        QTest::keyClicks(field(), QStringLiteral("!"));
        const QString typed = QStringLiteral("hola") + kFamily + QStringLiteral("🇪🇸e\u0301!");
        QCOMPARE(field()->text(), typed);
        verifyColoured(QStringLiteral("Nacho"),
                       {"h", "o", "l", "a", kFamily, "🇪🇸", QStringLiteral("e\u0301"), "!"});

        // The colours the sent line will be shown with in the message list.
        const MessageBodyText row = MessageBodyText::build(
            typed, Qt::white, true, RainbowText::coloursForNick(QStringLiteral("Nacho")));
        QCOMPARE(row.text, typed);
        // Compares unit by unit, 19 in all, so the two sides may cut their ranges differently as
        // long as the same colour ends up on each unit.
        for (int pos = 0; pos < typed.size(); ++pos) {
            QColor shown;
            for (const QTextLayout::FormatRange &r : row.formats) {
                if (pos >= r.start && pos < r.start + r.length)
                    shown = r.format.foreground().color();
            }
            QCOMPARE(drawnAt(firstLayout(), pos).colour, shown);
        }

        // Turning it off takes the colours away at once; text and undo history stay.
        const int undoSteps = field()->document()->availableUndoSteps();
        setLetterColours(false);
        QVERIFY(firstLayout()->formats().isEmpty());
        QCOMPARE(field()->text(), typed);
        // Layout formats are not document content, so recolouring must not add an undo step;
        // otherwise the user's next undo would seem to do nothing.
        QCOMPARE(field()->document()->availableUndoSteps(), undoSteps);

        // What goes out is exactly what was typed.
        setLetterColours(true);
        QCOMPARE(field()->document()->availableUndoSteps(), undoSteps);
        QVERIFY(!firstLayout()->formats().isEmpty());
        QTest::keyClick(field(), Qt::Key_Return);
        QCOMPARE(waitLine(QStringLiteral("PRIVMSG #sala :") + typed),
                 QStringLiteral("PRIVMSG #sala :") + typed);
        QVERIFY(field()->text().isEmpty());
        // The emptied block must not keep ranges from the text that was sent.
        QVERIFY(firstLayout()->formats().isEmpty());
    }

    void colouringCarriesOverLines()
    {
        setLetterColours(true);
        QTest::keyClicks(field(), QStringLiteral("ab"));
        // Shift+Return breaks the line where plain Return would send the message.
        QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(field(), QStringLiteral("cd"));
        QCOMPARE(field()->text(), QStringLiteral("ab\ncd"));
        // The line feed is a character of the message: "c" takes the fourth colour.
        const QTextLayout *second = field()->document()->begin().next().layout();
        QCOMPARE(drawnAt(second, 0).colour, ownColour(QStringLiteral("Nacho"), 3));
        // Counted over the whole message: a 0, b 1, line feed 2, c 3, d 4, although "d" is at
        // position 1 of its own block.
        QCOMPARE(drawnAt(second, 1).colour, ownColour(QStringLiteral("Nacho"), 4));

        // Undoing recolours what is left, with nothing drawn past the text.
        field()->undo();
        const QString left = field()->text();
        // How many keystrokes one undo takes back is left open; it must remove something, and what
        // remains must be the start of the old text.
        QVERIFY(left.size() < 5 && QStringLiteral("ab\ncd").startsWith(left));
        int j = 0;
        // The extra ++j between blocks counts the line feed: after "ab" j is 2, and the next block
        // starts at 3.
        for (QTextBlock b = field()->document()->begin(); b.isValid(); b = b.next(), ++j) {
            // A block's length includes its separator, hence the - 1; a range left over from
            // before the undo would reach past that end.
            for (const QTextLayout::FormatRange &r : b.layout()->formats())
                QVERIFY(r.start + r.length <= b.length() - 1);
            for (int pos = 0; pos < b.length() - 1; ++pos, ++j)
                QCOMPARE(drawnAt(b.layout(), pos).colour, ownColour(QStringLiteral("Nacho"), j));
        }
    }

    void preeditIsColouredAndUnderlined()
    {
        setLetterColours(true);
        QTest::keyClicks(field(), QStringLiteral("ab"));
        QTextCharFormat imeFormat;
        imeFormat.setFontUnderline(true);
        // The attribute's 0 and 2 are relative to the pre-edit string, not to the field's text.
        QInputMethodEvent composing(
            QStringLiteral("ñe"),
            {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, 2, imeFormat)});
        QCoreApplication::sendEvent(field(), &composing);
        const QTextLayout *layout = firstLayout();
        QCOMPARE(layout->preeditAreaText(), QStringLiteral("ñe"));
        QCOMPARE(field()->text(), QStringLiteral("ab")); // still being composed
        // Layout positions include the pre-edit at the caret: 0 and 1 are the typed "ab", 2 and 3
        // the text being composed, whose colours continue the count.
        for (int pos = 0; pos < 4; ++pos) {
            const Drawn d = drawnAt(layout, pos);
            QCOMPARE(d.colour, ownColour(QStringLiteral("Nacho"), pos));
            QCOMPARE(d.underlined, pos >= 2);
        }

        commit(QStringLiteral("ñe"));
        QCOMPARE(field()->text(), QStringLiteral("abñe"));
        QVERIFY(layout->preeditAreaText().isEmpty());
        // The same characters keep the colours they had while being composed, so nothing changes
        // under the user at the moment of the commit.
        verifyColoured(QStringLiteral("Nacho"), {"a", "b", "ñ", "e"});
    }

    void followsOwnNick()
    {
        setLetterColours(true);
        QTest::keyClicks(field(), QStringLiteral("abcdef"));
        // The peer announces the change as a server would, with the current nick in the prefix, so
        // it reaches the composer through the IRC state.
        m_peer->send(QStringLiteral(":Nacho!u@peer.test NICK :Ramiro"));
        QTRY_COMPARE(m_state->irc().nick(), QStringLiteral("Ramiro"));
        // The text was typed under the old nick and not touched since, so the nick change alone
        // has to trigger the recolouring.
        verifyColoured(QStringLiteral("Ramiro"), {"a", "b", "c", "d", "e", "f"});
    }
};

QTEST_MAIN(TestComposerLetterColours)
#include "tst_composer_letter_colours.moc"
