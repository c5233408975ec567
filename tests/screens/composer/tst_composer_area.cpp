// The composer area driven like a user: keys typed into the field, Enter, the toolbar and the
// formatting bar, against a scripted server that records the exact lines.
#include "base/app_error.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_test_base.h"
#include "screens/composer/composer_format_bar.h"
#include "screens/composer/composer_input_field.h"
#include "screens/composer/composer_suggestions.h"
#include "screens/composer/composer_toolbar.h"
#include "screens/composer/help_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/messages/irc_format.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Turns a control code into a one-character string, so that expected lines can be joined from the
// format constants and from code 1, which frames an action.
QString ch(char16_t c)
{
    return QString(QChar(c));
}

ColorTheme themeNamed(const char *name)
{
    // An unknown name still gives a usable value: a default ColorTheme that carries the name asked
    // for, so callers need no empty case.
    if (auto t = UiTheme::themeNamed(QString::fromUtf8(name)))
        return *t;
    ColorTheme t;
    t.name = QString::fromUtf8(name);
    return t;
}

} // namespace

// Most tests here type into the field, press Enter and compare three things: the line the peer
// got, what the field holds afterwards and the notice shown. A slot ending in _data fills the
// table for the slot of the same name, and init() and cleanup() run around every row, so each row
// has its own connection, window and preferences. State such as armed formatting, drafts or the
// conversation chosen therefore lasts for one row only, and a test must set up what it relies on.
class TestComposerArea : public ComposerTestBase
{
    Q_OBJECT

    // keyClicks takes ASCII; other characters (accents, emoji) go as key events with text.
    void type(const QString &text)
    {
        QString ascii;
        // Sends the plain characters gathered so far. It has to run before each special character,
        // or the order would change: "¿qué" goes out as "¿", then "qu", then "é".
        auto flush = [&] {
            if (!ascii.isEmpty())
                QTest::keyClicks(m_composer->input(), ascii);
            ascii.clear();
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // The printable ASCII range, from the space to the tilde; anything outside it leaves
            // through the key event below.
            if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
                ascii.append(c);
                continue;
            }
            flush();
            QString unit(c);
            // An emoji such as 😀 takes two UTF-16 units. Both go in one event and the index moves
            // past the second; sent apart, each half would arrive as an invalid character.
            if (c.isHighSurrogate() && i + 1 < text.size())
                unit.append(text[++i]);
            // No key code exists for these characters, so the event carries the text itself and
            // the field inserts that.
            QTest::sendKeyEvent(QTest::Click, m_composer->input(), Qt::Key_unknown, unit,
                                Qt::NoModifier);
        }
        // Text that ends in plain characters still has them waiting here.
        flush();
    }
    void enter(Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // With no modifier this sends or takes a suggestion; with Shift it starts a new line in
        // the field.
        QTest::keyClick(m_composer->input(), Qt::Key_Return, mods);
    }

private Q_SLOTS:
    void init()
    {
        startComposer();
    }

    void cleanup() { stopComposer(); }

    void sendsWhatIsTyped_data()
    {
        // Each row pairs the keys typed with the exact line the server must receive, so a row
        // covers trimming, command parsing and emoticon conversion in one go.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        QTest::newRow("text") << QStringLiteral("hola, ¿qué tal? 😀")
                              << QStringLiteral("PRIVMSG #sala :hola, ¿qué tal? 😀");
        QTest::newRow("trimmed") << QStringLiteral("   hola   ")
                                 << QStringLiteral("PRIVMSG #sala :hola");
        QTest::newRow("action") << QStringLiteral("/me saluda")
                                << QStringLiteral("PRIVMSG #sala :") + ch(1) +
                                       QStringLiteral("ACTION saluda") + ch(1);
        // The channel goes out in lower case although it was typed with a capital.
        QTest::newRow("join") << QStringLiteral("/join #Nueva") << QStringLiteral("JOIN #nueva");
        QTest::newRow("raw") << QStringLiteral("/raw WHO #sala") << QStringLiteral("WHO #sala");
        // Nothing is typed after the emoticon, so it also has to be converted when it is the very
        // end of the message.
        QTest::newRow("emoticon as emoji") << QStringLiteral("hola :)")
                                           << QStringLiteral("PRIVMSG #sala :hola 😀");
        // Letters typed after "xd" make another word: no emoji half way through it.
        QTest::newRow("a longer word keeps its letters")
            << QStringLiteral("xddd") << QStringLiteral("PRIVMSG #sala :xddd");
        QTest::newRow("a laugh as a whole word")
            << QStringLiteral("jaja xd") << QStringLiteral("PRIVMSG #sala :jaja 🤣");
        QTest::newRow("emoticon in an address stays")
            << QStringLiteral("https://x.es/:D") << QStringLiteral("PRIVMSG #sala :https://x.es/:D");
        QTest::newRow("command keeps its emoticon")
            << QStringLiteral("/me dice :)")
            << QStringLiteral("PRIVMSG #sala :") + ch(1) + QStringLiteral("ACTION dice :)") + ch(1);
    }

    void sendsWhatIsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, line);
        type(typed);
        enter();
        // waitLine() gives back the line itself or "<nothing>", so comparing it with what was
        // asked for makes a failure name the missing line.
        QCOMPARE(waitLine(line), line);
        // Checked after the line has arrived: a sent message must not stay in the field, where a
        // second Enter would send it again.
        QVERIFY(m_composer->input()->text().isEmpty());
    }

    void armedFormattingWrapsMessagesNotCommands()
    {
        // Formatting is armed from the keyboard before any text exists; it applies to the whole
        // message when it is sent, not to a selection.
        QTest::keyClick(m_composer->input(), Qt::Key_B, Qt::ControlModifier);
        QVERIFY(m_composer->formatting().bold);
        // The colour through its dialog: swatch 04.
        QTest::keyClick(m_composer->input(), Qt::Key_K, Qt::ControlModifier);
        // The shortcut creates the dialog as a child of the composer, so it is looked up there and
        // waited for until it shows.
        auto *dialog = m_composer->findChild<ComposerColorDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Color mIRC"));
        QTest::mouseClick(dialog->swatch(4), Qt::LeftButton);
        // The colour is kept as two digits, not as the number 4. In the message the code is
        // followed directly by the text, so a one-digit "4" before "2 gatos" would be read as
        // colour 42.
        QCOMPARE(m_composer->formatting().color, std::optional<QString>(QStringLiteral("04")));
        type(QStringLiteral("hola"));
        enter();
        // Bold first, then the colour code with its digits, then the text; a single reset at the
        // end closes both.
        const QString wrapped = QStringLiteral("PRIVMSG #sala :") + ch(IrcFormat::kBold) +
                                ch(IrcFormat::kColor) + QStringLiteral("04hola") +
                                ch(IrcFormat::kReset);
        QCOMPARE(waitLine(wrapped), wrapped);
        // Still armed, yet a command typed now is a command.
        QVERIFY(m_composer->formatting().bold);
        // Wrapped in codes, the text would no longer begin with a slash and would be sent to the
        // channel as a message.
        type(QStringLiteral("/nick Nuevo"));
        enter();
        QCOMPARE(waitLine(QStringLiteral("NICK Nuevo")), QStringLiteral("NICK Nuevo"));
        QCOMPARE(toastText(), QStringLiteral("Cambiando nick a Nuevo..."));
        // "Limpiar formato" disarms everything.
        m_composer->setFormattingBarOpen(true);
        // The bar is opened first because a click needs a visible button. The button filed under
        // the reset code is the one that clears everything, the colour included.
        QTest::mouseClick(m_composer->formatBar()->button(IrcFormat::kReset), Qt::LeftButton);
        QVERIFY(m_composer->formatting().isEmpty());
    }

    // Each shortcut a format button's tooltip names works from the field, and with the bar
    // closed the bar opens to show what is armed.
    void formatShortcutsShowWhatIsArmed_data()
    {
        // Key and code travel as plain ints, which the test table stores without registering a
        // type; the test casts them back.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("code");
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << int(IrcFormat::kBold);
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << int(IrcFormat::kItalic);
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << int(IrcFormat::kUnderline);
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(IrcFormat::kStrikethrough);
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << int(IrcFormat::kReverse);
        QTest::newRow("Ctrl+M") << int(Qt::Key_M) << int(IrcFormat::kMonospace);
    }
    void formatShortcutsShowWhatIsArmed()
    {
        QFETCH(int, key);
        QFETCH(int, code);
        QToolButton *button = m_composer->formatBar()->button(char16_t(code));
        // Ties the tooltip to the key pressed below: for Key_B the sequence reads "B", so the
        // tooltip has to end in "(Ctrl+B)".
        QVERIFY(button->toolTip().endsWith(
            QStringLiteral("(Ctrl+%1)").arg(QKeySequence(key).toString())));
        // The bar must start closed, or its being visible after the shortcut would prove nothing.
        QVERIFY(!m_composer->formattingBarOpen());
        QVERIFY(!m_composer->formatBar()->isVisible());
        QTest::keyClick(m_composer->input(), Qt::Key(key), Qt::ControlModifier);
        QVERIFY(m_composer->formatting().isArmed(char16_t(code)));
        QVERIFY(m_composer->formatBar()->isVisible());
        // The button mirrors the composer's formatting through this property, so both are checked:
        // one could change without the other.
        QVERIFY(button->property("armed").toBool());
        // Pressed again: disarmed, and the bar stays as the user now sees it.
        QTest::keyClick(m_composer->input(), Qt::Key(key), Qt::ControlModifier);
        // isEmpty() asks for more than this one code being off: nothing else may have been armed
        // along the way.
        QVERIFY(m_composer->formatting().isEmpty());
        QVERIFY(!button->property("armed").toBool());
        QVERIFY(m_composer->formatBar()->isVisible());
    }

    // Lines typed with Shift+Enter go out one message per line, as every client shows them, and
    // the own view shows them so too.
    void shiftEnterSendsEachLineAsShown()
    {
        // Both lines contain an accented letter, so type() mixes key clicks and text events within
        // a single message.
        type(QStringLiteral("primera línea"));
        enter(Qt::ShiftModifier);
        type(QStringLiteral("segunda línea"));
        // Shift+Enter puts a plain line feed in the text, and the send splits the message there.
        QCOMPARE(m_composer->input()->text(), QStringLiteral("primera línea\nsegunda línea"));
        QCOMPARE(m_composer->input()->visibleLines(), 2);
        enter();
        QCOMPARE(waitLine(QStringLiteral("PRIVMSG #sala :primera línea")),
                 QStringLiteral("PRIVMSG #sala :primera línea"));
        QCOMPARE(waitLine(QStringLiteral("PRIVMSG #sala :segunda línea")),
                 QStringLiteral("PRIVMSG #sala :segunda línea"));
        QStringList own;
        // The chat also holds system messages, such as notices about the channel, so only the
        // others are compared with what was typed.
        for (const ChatMessage &m : m_state->irc().chat(QStringLiteral("#sala"))->messages) {
            if (!m.isSystem)
                own.append(m.message);
        }
        QCOMPARE(own, (QStringList{QStringLiteral("primera línea"), QStringLiteral("segunda línea")}));
        // Enter on blanks sends nothing.
        type(QStringLiteral("   "));
        enter();
        // The blanks stay where they are. A send clears the field, so an untouched field shows
        // that Enter did not count as one.
        QCOMPARE(m_composer->input()->text(), QStringLiteral("   "));
    }

    void historyAndSecrets()
    {
        // Gives the channel one ordinary history entry, so the later checks show that only the
        // password command was left out and not that the history is off.
        type(QStringLiteral("uno"));
        enter();
        type(QStringLiteral("/msg NickServ IDENTIFY secreto"));
        enter();
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG NickServ :IDENTIFY secreto")));
        // /msg opened the private chat; its history stays empty.
        QCOMPARE(m_composer->conversation(), QStringLiteral("nickserv"));
        QVERIFY(m_composer->inputHistory().entries(QStringLiteral("nickserv")).isEmpty());
        m_composer->setConversation(QStringLiteral("#sala"));
        // An unsent draft. Up replaces it with the newest entry, and Down past that entry has to
        // bring the draft back.
        type(QStringLiteral("borrador"));
        QTest::keyClick(m_composer->input(), Qt::Key_Up);
        QCOMPARE(m_composer->input()->text(), QStringLiteral("uno"));
        QTest::keyClick(m_composer->input(), Qt::Key_Down);
        QCOMPARE(m_composer->input()->text(), QStringLiteral("borrador"));
        // The password command never reached the history, the notices or the chats.
        QCOMPARE(m_composer->inputHistory().entries(QStringLiteral("#sala")),
                 QStringList{QStringLiteral("uno")});
        QVERIFY(!toastText().contains(QLatin1String("secreto")));
        // Goes through every chat, the private one included, because a sent message would normally
        // be echoed there.
        for (const ChatChannel &c : m_state->irc().channels()) {
            for (const ChatMessage &m : c.messages)
                QVERIFY(!m.message.contains(QLatin1String("secreto")));
        }
    }

    void commandSuggestions()
    {
        // Two characters are enough to open the list, which shows the commands beginning with what
        // follows the slash.
        type(QStringLiteral("/v"));
        QVERIFY(m_composer->suggestions()->isVisible());
        QStringList shown;
        for (const CommandEntry &e : m_composer->suggestions()->entries())
            shown << e.command;
        // The order matters to the steps below. "v" matches the typed word exactly and still comes
        // second, so an exact match is not moved to the top.
        QCOMPARE(shown, (QStringList{QStringLiteral("voice"), QStringLiteral("v"),
                                     QStringLiteral("version")}));
        // Nothing is selected at first: one Down reaches row 0, the second row 1.
        QTest::keyClick(m_composer->input(), Qt::Key_Down);
        QTest::keyClick(m_composer->input(), Qt::Key_Down);
        QCOMPARE(m_composer->suggestions()->selected(), 1);
        // From row 1 up to row 0, and from there round to the last of the three, row 2.
        QTest::keyClick(m_composer->input(), Qt::Key_Up);
        QTest::keyClick(m_composer->input(), Qt::Key_Up);
        QCOMPARE(m_composer->suggestions()->selected(), 2);
        // With a row selected that is not the typed word, Enter completes the field and closes the
        // list; the trailing space leaves the caret ready for arguments.
        enter();
        QCOMPARE(m_composer->input()->text(), QStringLiteral("/version "));
        QVERIFY(m_composer->suggestions()->isHidden());
        // Escape closes the list.
        m_composer->setInputText(QString());
        type(QStringLiteral("/jo"));
        QVERIFY(m_composer->suggestions()->isVisible());
        QTest::keyClick(m_composer->input(), Qt::Key_Escape);
        QVERIFY(m_composer->suggestions()->isHidden());
    }

    void enterOnASuggestedCommand_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("line"); // sent at once; empty: a suggestion was taken
        QTest::addColumn<QString>("text"); // the field afterwards
        QTest::addColumn<QString>("toast"); // the notice shown; empty: not looked at
        // In the rows that run the command the field ends up empty; in those that take a
        // suggestion it holds the completed command and no line is expected.
        QTest::newRow("exact command runs")
            << QStringLiteral("/list") << 0 << QStringLiteral("LIST") << QString() << QString();
        QTest::newRow("exact in capitals runs")
            << QStringLiteral("/LIST") << 0 << QStringLiteral("LIST") << QString() << QString();
        // One Down selects the row for "names" itself, and picking the word already typed still
        // runs it.
        QTest::newRow("exact and picked runs") << QStringLiteral("/names") << 1
                                               << QStringLiteral("NAMES #sala") << QString()
                                               << QString();
        QTest::newRow("a prefix takes the first")
            << QStringLiteral("/lis") << 0 << QString() << QStringLiteral("/list ") << QString();
        // Three Downs pass voice and v and stop on version, the third row.
        QTest::newRow("another row picked is taken")
            << QStringLiteral("/v") << 3 << QString() << QStringLiteral("/version ") << QString();
        // "t" has no row of its own, but "tresenraya", "topic" and "time" begin with it.
        QTest::newRow("a command without a row runs")
            << QStringLiteral("/t") << 0 << QString() << QString()
            << QStringLiteral("Uso: /t <texto> - Traduce al inglés y envía");
        // The same word with a row chosen on purpose: two Downs land on topic, and the choice wins
        // over the command typed.
        QTest::newRow("a command without a row, another row picked")
            << QStringLiteral("/t") << 2 << QString() << QStringLiteral("/topic ") << QString();
    }

    void enterOnASuggestedCommand()
    {
        QFETCH(QString, typed);
        QFETCH(int, downs);
        QFETCH(QString, line);
        QFETCH(QString, text);
        QFETCH(QString, toast);
        type(typed);
        // Without an open list Enter would have nothing to decide, and the rows that run a command
        // would pass for the wrong reason.
        QVERIFY(m_composer->suggestions()->isVisible());
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(m_composer->input(), Qt::Key_Down);
        enter();
        QCOMPARE(m_composer->input()->text(), text);
        QVERIFY(m_composer->suggestions()->isHidden());
        // An empty column means the row makes no claim about it, so it is skipped and not taken as
        // "nothing was sent".
        if (!line.isEmpty())
            QCOMPARE(waitLine(line), line);
        if (!toast.isEmpty()) {
            QVERIFY(ToastNotice::current(m_composer));
            QCOMPARE(ToastNotice::current(m_composer)->text(), toast);
        }
    }

    // With room for them, each row shows its description and usage whole: no "…" from a width
    // rounded down by a fraction of a pixel.
    void suggestionsShowTheirTextsWhole_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("v") << QStringLiteral("/v");
        QTest::newRow("p") << QStringLiteral("/p");
        QTest::newRow("jo") << QStringLiteral("/jo");
    }

    void suggestionsShowTheirTextsWhole()
    {
        QFETCH(QString, typed);
        m_window->resize(1200, 400);
        // A resize may take effect only after events have been handled, so the new width is
        // awaited before the list is opened and laid out.
        QTRY_COMPARE(m_window->width(), 1200);
        type(typed);
        ComposerSuggestionList *list = m_composer->suggestions();
        QVERIFY(list->isVisible());
        // The texts may be cut when there is too little room, so first make sure that the list got
        // the width it asks for.
        QVERIFY(list->width() >= list->fittingWidth());
        for (int i = 0; i < list->entries().size(); ++i) {
            const CommandEntry &e = list->entries().at(i);
            // Compares what the row draws with the full strings; a text shortened by even one
            // character would differ.
            QCOMPARE(list->shownTexts(i), std::make_pair(e.description, e.usage));
        }
    }

    void suggestionListFloatsAboveTheField_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<QString>("typed");
        // A bare slash matches the most commands, which puts the height limit and the scrolling to
        // the test.
        QTest::newRow("narrow, long list") << 320 << QStringLiteral("/");
        QTest::newRow("narrow, short list") << 320 << QStringLiteral("/tres");
        QTest::newRow("wide") << 1200 << QStringLiteral("/v");
    }

    void suggestionListFloatsAboveTheField()
    {
        QFETCH(int, windowWidth);
        QFETCH(QString, typed);
        m_window->resize(windowWidth, 400);
        QTRY_COMPARE(m_window->width(), windowWidth);
        type(typed);
        ComposerSuggestionList *list = m_composer->suggestions();
        QVERIFY(list->isVisible());
        // The field and the list have different parents, so both rectangles are mapped to the
        // window before they are compared.
        const QRect field(m_composer->input()->mapTo(m_window.get(), QPoint(0, 0)),
                          m_composer->input()->size());
        const QRect box(list->mapTo(m_window.get(), QPoint(0, 0)), list->size());
        // Even in the 320 px window the list must use at least 300, so it may leave at most 20 px
        // beside it.
        QVERIFY2(box.width() >= 300, qPrintable(QString::number(box.width())));
        QVERIFY(box.height() <= 200);
        QVERIFY(box.height() >= list->rowHeight());
        QVERIFY(m_window->rect().contains(box));
        // QRect::bottom() is the last row of pixels inside the box, one less than its edge. A box
        // at 100 that is 200 high has its bottom at 299, and with a gap of 8 the field starts at
        // 308.
        QCOMPARE(box.bottom() + 1 + 8, field.top());
        // The selection keeps its row in view when the list scrolls.
        for (int i = 0; i < list->entries().size(); ++i)
            QTest::keyClick(m_composer->input(), Qt::Key_Down);
        QVERIFY(list->rect().contains(list->rowRect(list->selected())));
    }

    void noticesKeepTheInputClear_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("typed"); // empty: the NOTICE switch is clicked
        QTest::addColumn<QString>("toast");
        // Uses a private chat because the switch is not shown in a channel.
        QTest::newRow("snack bar")
            << QStringLiteral("ana") << QString() << QStringLiteral("Modo NOTICE activado");
        QTest::newRow("operator refusal")
            << QStringLiteral("#sala") << QStringLiteral("/kill x")
            << QStringLiteral("No tienes permiso para usar herramientas de IRCop");
        // Without a message the command switches the away mode off, which gives a notice without
        // any setting up.
        QTest::newRow("command answer") << QStringLiteral("#sala") << QStringLiteral("/away")
                                        << QStringLiteral("Modo away desactivado");
    }

    void noticesKeepTheInputClear()
    {
        QFETCH(QString, conversation);
        QFETCH(QString, typed);
        QFETCH(QString, toast);
        m_composer->setConversation(conversation);
        // The three notices come from different places, a button and two kinds of command answer,
        // and all have to keep to the same rule.
        if (typed.isEmpty()) {
            QTest::mouseClick(m_composer->noticeSwitch(), Qt::LeftButton);
        } else {
            type(typed);
            enter();
        }
        ToastNotice *t = ToastNotice::current(m_composer);
        QVERIFY(t);
        QCOMPARE(t->text(), toast);
        const QRect field(m_composer->input()->mapTo(m_window.get(), QPoint(0, 0)),
                          m_composer->input()->size());
        // The painted box leaves 8 px of shadow on each side.
        const QRect box = t->geometry().adjusted(8, 8, -8, -8);
        QVERIFY2(!box.intersects(field), qPrintable(QStringLiteral("%1,%2 %3x%4 over %5,%6")
                                                        .arg(box.x())
                                                        .arg(box.y())
                                                        .arg(box.width())
                                                        .arg(box.height())
                                                        .arg(field.x())
                                                        .arg(field.y())));
        // Still clear after the window grows shorter.
        m_window->resize(m_window->width(), 260);
        QTRY_COMPARE(m_window->height(), 260);
        // Measured again, because the first rectangle holds the position from before the resize.
        const QRect field2(m_composer->input()->mapTo(m_window.get(), QPoint(0, 0)),
                           m_composer->input()->size());
        QVERIFY(!t->geometry().adjusted(8, 8, -8, -8).intersects(field2));
    }

    void helpListsTheTable()
    {
        type(QStringLiteral("/help"));
        // Closes the suggestion list, so that Enter is about the typed command alone.
        QTest::keyClick(m_composer->input(), Qt::Key_Escape);
        enter();
        HelpDialog *help = m_composer->findChild<HelpDialog *>();
        QVERIFY(help);
        QTRY_VERIFY(help->isVisible());
        QCOMPARE(help->windowTitle(), QStringLiteral("Comandos disponibles"));
        // A command added to or removed from the help changes this count, and can also move "join"
        // away from the row index used further down.
        QCOMPARE(help->list()->count(), 43);
        QCOMPARE(help->rows().first().command, QStringLiteral("juego"));
        // Collected once from all the labels in the dialog, whatever row they belong to, because
        // the checks below only ask whether a text is shown.
        const QStringList labels = [&] {
            QStringList l;
            for (QLabel *label : help->findChildren<QLabel *>())
                l << label->text();
            return l;
        }();
        QVERIFY(labels.contains(QStringLiteral("Unirse a un canal")));
        QVERIFY(labels.contains(QStringLiteral("/join <canal>")));
        // The command exists for operators but must not be offered in the general help.
        QVERIFY(!labels.contains(QStringLiteral("oper")));
        // A screen reader hears each row's word, what it does and how it is typed.
        const QListWidgetItem *join = help->list()->item(3);
        QCOMPARE(join->data(Qt::AccessibleTextRole).toString(), QStringLiteral("join"));
        QCOMPARE(join->data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Unirse a un canal. /join <canal>"));
        saveSnapshot(help, QStringLiteral("composer_help_dialog"));
        help->close();
    }

    // The emoticon step's hook: typed text is rewritten as it changes, the caret stays where
    // the user was typing, commands stay as typed, and the rewritten text is what goes out.
    void typedTextGoesThroughTheEmoticonHook()
    {
        m_composer->setEmoticonConverter([](const QString &text) {
            // The converter receives a const text and replace() works in place, hence the copy.
            QString out = text;
            return out.replace(QStringLiteral(":)"), QStringLiteral("🙂"));
        });
        type(QStringLiteral("hola :) y"));
        QCOMPARE(m_composer->input()->text(), QStringLiteral("hola 🙂 y"));
        // Positions count UTF-16 units: "hola " is 5, the emoji 2, " y" another 2, which makes 9.
        QCOMPARE(m_composer->input()->textCursor().position(), 9);
        // Typing in the middle: the caret stays just after what was typed.
        QTextCursor c = m_composer->input()->textCursor();
        // Just behind "hola", before the space, so that text follows the caret when the rewrite
        // happens.
        c.setPosition(4);
        m_composer->input()->setTextCursor(c);
        type(QStringLiteral(":)"));
        QCOMPARE(m_composer->input()->text(), QStringLiteral("hola🙂 🙂 y"));
        // Four units of "hola" and two of the new emoji. A caret sent to the end by the rewrite
        // would be at 11.
        QCOMPARE(m_composer->input()->textCursor().position(), 6);
        enter();
        QCOMPARE(waitLine(QStringLiteral("PRIVMSG #sala :hola🙂 🙂 y")),
                 QStringLiteral("PRIVMSG #sala :hola🙂 🙂 y"));
        type(QStringLiteral("/me :)"));
        QCOMPARE(m_composer->input()->text(), QStringLiteral("/me :)"));
    }

    void privateChatsAndTheNoticeSwitch()
    {
        m_composer->setConversation(QStringLiteral("ana"));
        QVERIFY(m_composer->noticeSwitch()->isVisible());
        QCOMPARE(m_composer->noticeSwitch()->toolTip(), QStringLiteral("Cambiar a NOTICE"));
        // isHidden() asks about the button's own state and not whether its parents are on screen,
        // so the result does not depend on the window.
        QVERIFY(m_composer->toolbar()->gamesButton()->isHidden());
        QCOMPARE(m_composer->toolbar()->callButton()->toolTip(), QStringLiteral("Llamada con ana"));
        type(QStringLiteral("hola"));
        enter();
        QCOMPARE(waitLine(QStringLiteral("PRIVMSG ana :hola")),
                 QStringLiteral("PRIVMSG ana :hola"));
        // The switch shows what a click would do next, so after choosing NOTICE its tooltip offers
        // PRIVMSG.
        QTest::mouseClick(m_composer->noticeSwitch(), Qt::LeftButton);
        QCOMPARE(m_composer->noticeSwitch()->toolTip(), QStringLiteral("Cambiar a PRIVMSG"));
        QCOMPARE(ToastNotice::current(m_composer)->text(), QStringLiteral("Modo NOTICE activado"));
        QCOMPARE(ToastNotice::current(m_composer)->durationMs(), 1000);
        // The choice is a saved preference and not a property of this chat, so other private chats
        // follow it too.
        QVERIFY(m_state->preferences().getBool(QStringLiteral("use_notice_for_private")));
        type(QStringLiteral("aviso"));
        enter();
        QCOMPARE(waitLine(QStringLiteral("NOTICE ana :aviso")),
                 QStringLiteral("NOTICE ana :aviso"));
        // Clicking again has to lead back, with a notice of its own in place of the first one.
        QTest::mouseClick(m_composer->noticeSwitch(), Qt::LeftButton);
        QCOMPARE(ToastNotice::current(m_composer)->text(), QStringLiteral("Modo PRIVMSG activado"));
        // Back in the channel: no switch, the games button.
        m_composer->setConversation(QStringLiteral("#sala"));
        QVERIFY(m_composer->noticeSwitch()->isHidden());
        QVERIFY(!m_composer->toolbar()->gamesButton()->isHidden());
    }

    // A paste longer than the send queue takes: the lines that fit go in order, the rest
    // stays in the field to be sent once the queue has room, and nothing is lost.
    void aFloodPasteKeepsWhatCannotGo()
    {
        // Numbered lines, so that a lost, repeated or misplaced one is recognised by its text.
        QStringList pasted;
        for (int i = 1; i <= 130; ++i)
            pasted.append(QStringLiteral("línea %1 del pegado").arg(i));
        QApplication::clipboard()->setText(pasted.join(u'\n'));
        QTest::keyClick(m_composer->input(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_composer->input()->text(), pasted.join(u'\n'));
        enter();
        const QStringList kept = m_composer->input()->text().split(u'\n');
        // Some lines must have gone and at least 20 must be left; the exact split is open, as the
        // queue may already be emptying while it fills.
        QVERIFY2(kept.size() >= 20 && kept.size() < 130, qPrintable(QString::number(kept.size())));
        // What was sent must be the beginning of the paste and what was kept its end. With 30
        // lines kept, the first 100 went out and the field starts at the 101st.
        const qsizetype sent = pasted.size() - kept.size();
        QCOMPARE(kept, pasted.mid(sent));
        QCOMPARE(toastText(), QStringLiteral("La cola de envío está llena: %1 líneas no se "
                                             "enviaron y siguen en el cuadro de mensaje.")
                                  .arg(kept.size()));
        for (qsizetype i = 0; i < sent; ++i) {
            const QString line = QStringLiteral("PRIVMSG #sala :") + pasted.at(i);
            // The throttle spaces the lines out, so a late one needs far longer than the 5 s
            // waitLine() allows.
            QCOMPARE(m_peer->waitForLine(line, 20000), std::optional<QString>(line));
        }
        // The second Enter has to find the queue empty, or part of the rest would be held back
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(!m_state->irc().sendThrottle().hasQueued(), 20000);
        // Once the queue has room, Enter sends the rest after them.
        enter();
        QVERIFY(m_composer->input()->text().isEmpty());
        for (const QString &text : kept) {
            const QString line = QStringLiteral("PRIVMSG #sala :") + text;
            QCOMPARE(m_peer->waitForLine(line, 20000), std::optional<QString>(line));
        }
        // A line is either sent or kept in the field. A system message saying that one was not
        // sent would mean it had been accepted first and dropped afterwards.
        QStringList system;
        for (const ChatMessage &m : m_state->irc().chat(QStringLiteral("#sala"))->messages) {
            if (m.isSystem && m.message.contains(QStringLiteral("no enviado")))
                system.append(m.message);
        }
        QVERIFY2(system.isEmpty(), qPrintable(system.join(u'|')));
    }

    // "/t" while the translation service is down: a clear notice, and the typed text back in
    // the field, also after switching to another conversation meanwhile.
    void aFailedTranslationGivesTheTextBack()
    {
        type(QStringLiteral("/t hola a todos"));
        enter();
        // The field empties at once, as for any send; the text returns only when the request has
        // failed, so the next check has to wait.
        QVERIFY(m_composer->input()->text().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_composer->input()->text(), QStringLiteral("/t hola a todos"),
                                  15000);
        QCOMPARE(toastText(), QStringLiteral("[Traductor] No se pudo traducir: el servicio de "
                                             "traducción no responde. Tu texto sigue en el "
                                             "cuadro de mensaje."));
        // The returned text is still in the field and would otherwise come before the second
        // command.
        m_composer->input()->setText(QString());
        type(QStringLiteral("/t buenas noches"));
        enter();
        // Leaves the channel while the translation is still under way, so the failure arrives with
        // another conversation in front.
        m_composer->setConversation(QStringLiteral("ana"));
        type(QStringLiteral("otra cosa"));
        QTRY_VERIFY_WITH_TIMEOUT(!toastText().isEmpty() &&
                                     toastText().startsWith(QStringLiteral("[Traductor]")),
                                 15000);
        // The returned text belongs to the channel it was typed in and must not replace what is
        // being written here.
        QCOMPARE(m_composer->input()->text(), QStringLiteral("otra cosa"));
        m_composer->setConversation(QStringLiteral("#sala"));
        QTRY_COMPARE_WITH_TIMEOUT(m_composer->input()->text(), QStringLiteral("/t buenas noches"),
                                  15000);
        // A round trip to the server first: a line sent before it would have arrived by now, so an
        // empty result really means that nothing went out.
        QVERIFY(pingThrough(*m_peer));
        // Nothing was sent in either language.
        const QStringList sent = linesStartingWith(m_peer->received(), QStringLiteral("PRIVMSG #"));
        QVERIFY2(sent.isEmpty(), qPrintable(sent.join(u'|')));
    }

    void draftsStayWithTheirConversation()
    {
        type(QStringLiteral("a medias"));
        // Changing the conversation stores the text under the one being left and loads that of the
        // one entered, which has none here.
        m_composer->setConversation(QStringLiteral("ana"));
        QVERIFY(m_composer->input()->text().isEmpty());
        m_composer->setConversation(QStringLiteral("#sala"));
        QCOMPARE(m_composer->input()->text(), QStringLiteral("a medias"));
    }

    void commandsAskTheScreen()
    {
        // The spies must exist before the commands run, because a signal emitted earlier is not
        // recorded.
        QSignalSpy opened(m_composer, &ComposerArea::conversationRequested);
        QSignalSpy logout(m_composer, &ComposerArea::logoutRequested);
        type(QStringLiteral("/query Luis"));
        enter();
        QCOMPARE(opened.size(), 1);
        // The first argument of the first signal: the name reaches the screen in lower case
        // although "Luis" was typed.
        QCOMPARE(opened.first().first().toString(), QStringLiteral("luis"));
        QCOMPARE(m_composer->conversation(), QStringLiteral("luis"));
        type(QStringLiteral("/quit Me voy"));
        enter();
        QCOMPARE(waitLine(QStringLiteral("QUIT :Me voy")), QStringLiteral("QUIT :Me voy"));
        // The composer sends the QUIT line and then leaves the rest of the logout to its owner,
        // passing the reason along.
        QCOMPARE(logout.size(), 1);
        QCOMPARE(logout.first().first().toString(), QStringLiteral("Me voy"));
    }

    void fontSizeControlAndSimpleMode()
    {
        ComposerFontSizeControl *size = m_composer->toolbar()->fontSize();
        QCOMPARE(size->label()->text(), QStringLiteral("A"));
        QTest::mouseClick(size->larger(), Qt::LeftButton);
        // Each click writes the preference, and the label follows it: 2 reads "A+", and the next
        // step, "A++", is the largest, so its button goes off.
        QCOMPARE(m_state->preferences().getInt(QStringLiteral("chat_font_size")), 2);
        QCOMPARE(size->label()->text(), QStringLiteral("A+"));
        QTest::mouseClick(size->larger(), Qt::LeftButton);
        QCOMPARE(size->label()->text(), QStringLiteral("A++"));
        QVERIFY(!size->larger()->isEnabled());
        // Changed behind the control's back: it has to follow the preference itself and not just
        // its own clicks.
        m_state->preferences().setInt(QStringLiteral("chat_font_size"), 0);
        QVERIFY(!size->smaller()->isEnabled());
        QCOMPARE(size->label()->accessibleName(), QStringLiteral("Tamaño de letra: pequeña"));
        // Large boxes under 600 px.
        QCOMPARE(size->smaller()->size(), QSize(28, 32));
        m_window->resize(599, 400);
        QTRY_COMPARE(size->smaller()->size(), QSize(44, 48));
        m_state->preferences().setBool(QStringLiteral("simple_mode_enabled"), true);
        QVERIFY(m_composer->toolbar()->buttons().isEmpty());
        // Simple mode takes the buttons away but leaves the font size within reach.
        QVERIFY(!size->isHidden());
    }

    void theRadioChannelOffersASongRequest()
    {
        QVERIFY(m_composer->songRequestButton()->isHidden());
        // Written with capitals here and in lower case in the next test, and both have to bring up
        // the button.
        m_composer->setConversation(QStringLiteral("#VexariaRadio"));
        QVERIFY(!m_composer->songRequestButton()->isHidden());
        QCOMPARE(m_composer->songRequestButton()->text(), QStringLiteral("Pedir canción"));
    }

    // In a narrow column the song request gives its text up before the field gets too small.
    void aNarrowComposerKeepsTheFieldWide_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::newRow("narrow") << 380;
        QTest::newRow("medium") << 560;
        QTest::newRow("wide") << 1200;
    }
    void aNarrowComposerKeepsTheFieldWide()
    {
        QFETCH(int, windowWidth);
        m_composer->setConversation(QStringLiteral("#vexariaradio"));
        m_window->resize(windowWidth, 400);
        QTRY_COMPARE(m_window->width(), windowWidth);
        // Both sides are doubled to avoid a division: in a composer 380 px wide the field needs at
        // least 190. It polls because the layout settles after the resize.
        QTRY_VERIFY2(m_composer->input()->width() * 2 >= m_composer->width(),
                     qPrintable(QStringLiteral("%1 of %2").arg(m_composer->input()->width())
                                    .arg(m_composer->width())));
        // The button may have dropped its text to save room, yet a screen reader still gets its
        // name.
        QCOMPARE(m_composer->songRequestButton()->accessibleName(), QStringLiteral("Pedir canción"));
        // The empty field shows its whole hint, on two lines where one would cut it.
        ComposerInputField *field = m_composer->input();
        QCOMPARE(field->placeholderText(), QStringLiteral("Mensaje... (Shift+Enter: nueva línea)"));
        // Measures the hint wrapped to the width the field has now. The huge height, 1 << 20,
        // leaves the width as the only limit. As a lambda it is measured afresh at every poll,
        // since the width can still change.
        auto hintHeight = [field] {
            return field->fontMetrics()
                .boundingRect(QRect(0, 0, field->viewport()->width(), 1 << 20),
                              Qt::AlignTop | Qt::TextWordWrap, field->placeholderText())
                .height();
        };
        QTRY_VERIFY2(hintHeight() <= field->viewport()->height(),
                     qPrintable(QStringLiteral("%1 > %2").arg(hintHeight())
                                    .arg(field->viewport()->height())));
        // Typed text takes the hint's place: one line again.
        type(QStringLiteral("hola"));
        // The field may have grown for a hint on two lines, so a short text must bring it back to
        // one.
        QCOMPARE(field->visibleLines(), 1);
    }

    void snapshots_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << QStringLiteral("Oscuro");
        QTest::newRow("light") << QStringLiteral("Claro");
    }

    void snapshots()
    {
        QFETCH(QString, theme);
        const ColorTheme t = themeNamed(theme.toUtf8().constData());
        // The look of the application and the theme held by the state are set separately; with
        // only one of them the picture could mix two themes.
        UiTheme::apply(t);
        m_state->theme().set(t);
        m_composer->setFormattingBarOpen(true);
        QTest::keyClick(m_composer->input(), Qt::Key_B, Qt::ControlModifier);
        // Leaves the suggestion list open, so that one picture shows the list, the formatting bar
        // and an armed button together.
        type(QStringLiteral("/n"));
        // Gives pending layout and painting time to finish before the window is captured.
        QTest::qWait(50);
        saveSnapshot(m_window.get(),
                     QStringLiteral("composer_%1")
                         .arg(theme == QLatin1String("Claro") ? QStringLiteral("light")
                                                              : QStringLiteral("dark")));
        // Cleared before the switch, or "/n" would be stored as the channel's draft.
        m_composer->setInputText(QString());
        m_composer->setConversation(QStringLiteral("ana"));
        // Long enough to wrap, so the picture shows the field grown over several lines in a
        // private chat.
        type(QStringLiteral("Una respuesta larga que ocupa varias líneas para ver cómo crece el "
                            "campo de texto cuando se escribe mucho en un privado"));
        QTest::qWait(50);
        saveSnapshot(m_window.get(),
                     QStringLiteral("composer_private_%1")
                         .arg(theme == QLatin1String("Claro") ? QStringLiteral("light")
                                                              : QStringLiteral("dark")));
    }
};

QTEST_MAIN(TestComposerArea)
#include "tst_composer_area.moc"
