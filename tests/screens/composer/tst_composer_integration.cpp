// The composer and the message list against the local network, with a second client as the
// other user: what is typed arrives as typed, what the other user sends shows in the open
// conversation, grouped and folded.
#include "base/app_error.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_input_field.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/composer/scheduled_messages_service.h"
#include "state/composer/scheduled_messages_store.h"
#include "state/messages/irc_format.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"
#include "ui/theme.h"

#include <QRandomGenerator>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Wraps one UTF-16 unit as a string, so that the expected format codes can be joined to text with
// + in the data rows.
QString ch(char16_t c)
{
    return QString(QChar(c));
}

} // namespace

// The test functions run in declaration order and share one window, one channel and the two
// clients that initTestCase logs in. A function that leaves the channel or switches the
// conversation has to restore both, since the next one types straight into it.
class TestComposerIntegration : public QObject
{
    Q_OBJECT

    TempHome m_home;
    QString m_host;
    int m_tlsPort = 0;
    NetworkConfig m_network;

    // The list and the composer are built on *m_state, so the state has to outlive m_window. The
    // declaration order gives that on destruction, and cleanupTestCase does the same by hand.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<IRCService> m_other;
    std::unique_ptr<QWidget> m_window;
    // Both widgets are children of m_window, which deletes them; these pointers are invalid once
    // the window is reset.
    MessageListView *m_list = nullptr;
    ComposerArea *m_composer = nullptr;
    QString m_channel;
    QString m_me;
    QString m_them;
    // Grows through the whole run and is never cleared. A test notes the size before it acts and
    // looks only at entries from that index on. The listener filters by sender alone, so private
    // messages from us land here too.
    QList<ChatMessage> m_theyGot;

    // Returns a client that is not connected yet. With auto-join off it enters only the channels a
    // test asks for, which keeps the member list and the join lines predictable.
    std::unique_ptr<IRCService> makeService()
    {
        IRCService::Options o;
        o.network = m_network;
        auto s = std::make_unique<IRCService>(o);
        s->autoJoinDefaultChannel = false;
        return s;
    }

    // Hides QObject::connect inside this class; a signal connection here would have to be written
    // with the QObject:: prefix.
    void connect(IRCService &service, const QString &nick)
    {
        // An empty string is the success value of both steps, so on failure the comparison prints
        // the text that came back.
        QCOMPARE(run(service.connect(m_host, nick, m_tlsPort, true)), QString());
        QCOMPARE(run(service.waitForRegistration()), QString());
    }

    // keyClicks takes ASCII; other characters go as key events with their text.
    void type(const QString &text)
    {
        // Collects a run of plain characters so that they go out in one keyClicks call.
        QString ascii;
        // Has to run before any key event sent another way, or the characters would reach the
        // field out of order. For "¡Hola! ¿Qué", "Hola! " is flushed before "¿" is sent, and "Qu"
        // before "é".
        auto flush = [&] {
            if (!ascii.isEmpty())
                QTest::keyClicks(m_composer->input(), ascii);
            ascii.clear();
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'\n') {
                flush();
                // Shift+Return puts a line break in the text, while the plain Return in enter()
                // submits it.
                QTest::keyClick(m_composer->input(), Qt::Key_Return, Qt::ShiftModifier);
                continue;
            }
            // Printable ASCII, from the space to the tilde; DEL at 0x7F is left out.
            if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
                ascii.append(c);
                continue;
            }
            flush();
            QString unit(c);
            // An emoji such as 😀 takes two QChars. The low half is consumed here and both go in
            // one event; sent apart, each event would carry half a character.
            if (c.isHighSurrogate() && i + 1 < text.size())
                unit.append(text[++i]);
            QTest::sendKeyEvent(QTest::Click, m_composer->input(), Qt::Key_unknown, unit,
                                Qt::NoModifier);
        }
        // Sends what is left after the last special character. For "importante" this is the only
        // flush that sends anything.
        flush();
    }

    void enter() { QTest::keyClick(m_composer->input(), Qt::Key_Return); }

    // What the other user received from us in the channel, one message a line, in arrival order.
    QString receivedText(qsizetype from) const
    {
        // The newline goes between messages only, so a text typed on three lines and received as
        // three messages joins back to exactly what was typed. With nothing new since from, the
        // result is empty and the QTRY comparisons keep waiting.
        QString text;
        for (qsizetype i = from; i < m_theyGot.size(); ++i)
            text += (i > from ? QStringLiteral("\n") : QString()) + m_theyGot[i].message;
        return text;
    }

    // Goes through the delegate, so the checks see the texts and heights that are laid out for the
    // row and not just the model's data.
    const MessageRowLayout *rowLayout(int row) const
    {
        return m_list->delegate()->layoutFor(m_list->model()->index(row));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_host = qEnvironmentVariable("TERTULIX_IRC_HOST");
        // Gives 0 when the variable is unset or not a number, which the check below treats as
        // missing.
        m_tlsPort = qEnvironmentVariableIntValue("TERTULIX_IRC_TLS_PORT");
        if (m_host.isEmpty() || m_tlsPort == 0 ||
            qEnvironmentVariable("TERTULIX_TEST_CA").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        m_network = NetworkConfig::load();

        AppState::Options o;
        o.irc.network = m_network;
        // Preferences and history live under the temporary home, so a run neither reads nor
        // changes the user's own.
        o.preferencesPath = m_home.configPath() + QStringLiteral("/prefs.json");
        o.history.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/chat_history");
        o.themes = UiTheme::themeList();
        m_state = std::make_unique<AppState>(std::move(o));
        m_state->irc().autoJoinDefaultChannel = false;
        m_state->theme();
        QCoreApplication::processEvents();
        // If no theme has this name, the current one stays and the run goes on.
        if (const auto dark = UiTheme::themeNamed(QStringLiteral("Oscuro"))) {
            UiTheme::apply(*dark);
            m_state->theme().set(*dark);
        }

        m_me = uniqueNick("tc");
        m_them = uniqueNick("tb");
        m_channel = QStringLiteral("#") + uniqueNick("tcmp");
        connect(m_state->irc(), m_me);
        m_other = makeService();
        connect(*m_other, m_them);
        // Registered before either client joins the channel, so nothing we send there can be
        // missed.
        m_other->messageListeners.add(this, [this](const ChatMessage &m) {
            if (m.nick == m_me)
                m_theyGot.append(m);
        });
        // The waits make sure that both are in and that our side already lists the other user
        // before the first test types anything.
        m_state->irc().joinChannel(m_channel);
        QTRY_VERIFY_WITH_TIMEOUT(m_state->irc().isJoined(m_channel), 10000);
        m_other->joinChannel(m_channel);
        QTRY_VERIFY_WITH_TIMEOUT(m_other->isJoined(m_channel), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_state->irc().chat(m_channel)->listedNick(m_them), 10000);

        m_window = std::make_unique<QWidget>();
        m_window->resize(760, 900);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_list = new MessageListView(*m_state, m_channel, m_window.get());
        m_composer = new ComposerArea(*m_state, m_channel, m_window.get());
        // The stretch of 1 gives all spare height to the list; the composer takes only what it
        // needs.
        layout->addWidget(m_list, 1);
        layout->addWidget(m_composer);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_composer->input()->setFocus();
    }

    // Also runs when initTestCase stopped early, hence the null checks. The window goes first
    // because its widgets use the state, then both clients say goodbye while their services still
    // exist.
    void cleanupTestCase()
    {
        m_window.reset();
        if (m_other)
            run(m_other->disconnect(QStringLiteral("fin")));
        if (m_state)
            run(m_state->irc().disconnect(QStringLiteral("fin")));
        m_other.reset();
        m_state.reset();
    }

    // An empty colour means none is set. The received column is the raw message text, format codes
    // included, with several messages joined by newlines.
    void whatIsTypedArrivesAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("received");
        QTest::addColumn<bool>("action");
        QTest::newRow("text") << QStringLiteral("¡Hola! ¿Qué tal va todo? 😀") << false << QString()
                              << QStringLiteral("¡Hola! ¿Qué tal va todo? 😀") << false;
        QTest::newRow("action") << QStringLiteral("/me saluda a todos") << false << QString()
                                << QStringLiteral("saluda a todos") << true;
        QTest::newRow("bold and red")
            << QStringLiteral("importante") << true << QStringLiteral("04")
            << ch(IrcFormat::kBold) + ch(IrcFormat::kColor) + QStringLiteral("04importante") +
                   ch(IrcFormat::kReset)
            << false;
        const QString lines =
            QStringLiteral("Primera línea del plan\nSegunda: quedamos a las ocho\n"
                           "Tercera: ¡no faltéis!");
        QTest::newRow("several lines") << lines << false << QString() << lines << false;
        // Forty phrases of 40 or 41 characters come to about 1,600, well over the 512 bytes of an
        // IRC line.
        QString longText;
        for (int i = 0; i < 40; ++i)
            longText += QStringLiteral("frase número %1 de un mensaje muy largo; ").arg(i);
        // Drops the blank after the last phrase.
        longText = longText.trimmed();
        QTest::newRow("longer than one IRC line")
            << longText << false << QString() << longText << false;
    }

    void whatIsTypedArrivesAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, bold);
        QFETCH(QString, colour);
        QFETCH(QString, received);
        QFETCH(bool, action);
        // Formatting stays in the composer between rows, so each one starts from none.
        m_composer->clearFormatting();
        if (bold)
            QTest::keyClick(m_composer->input(), Qt::Key_B, Qt::ControlModifier);
        if (!colour.isEmpty())
            m_composer->setFormatColor(colour);
        const qsizetype from = m_theyGot.size();
        type(typed);
        enter();
        // Only the long row exceeds 400 characters; the others must match exactly.
        if (received.size() < 400) {
            QTRY_COMPARE_WITH_TIMEOUT(receivedText(from), received, 10000);
        } else {
            // A text beyond one IRC line arrives in pieces, and a blank where it was cut is not
            // kept by the receiving side: every other character arrives, in order.
            auto compact = [](QString t) { return t.remove(u' ').remove(u'\n'); };
            QTRY_COMPARE_WITH_TIMEOUT(compact(receivedText(from)), compact(received), 10000);
            // Shows that the text really was split and did not arrive as one message.
            QVERIFY(m_theyGot.size() - from > 1);
        }
        for (qsizetype i = from; i < m_theyGot.size(); ++i) {
            QCOMPARE(m_theyGot[i].isAction, action);
            // Only the received name is lowered, so m_channel itself has to be lowercase.
            QCOMPARE(m_theyGot[i].channel.toLower(), m_channel);
        }
        m_composer->clearFormatting();
        // Our own line shows in our list too.
        QTRY_VERIFY(!m_list->model()->messages().isEmpty() &&
                    m_list->model()->messages().last().nick == m_me);
    }

    void whatTheOtherSendsShowsGroupedAndFolded_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("compact") << QStringLiteral("compact");
        QTest::newRow("plain") << QStringLiteral("plain");
        QTest::newRow("bubble") << QStringLiteral("bubble");
    }

    // Runs once per format in the same channel, with earlier rows still in the list. Each text
    // therefore carries the format name, so that a lookup finds this run's message.
    void whatTheOtherSendsShowsGroupedAndFolded()
    {
        QFETCH(QString, format);
        m_state->preferences().setString(QStringLiteral("message_format_channel"), format);
        const QString first = QStringLiteral("primer mensaje en %1").arg(format);
        const QString second = QStringLiteral("y un segundo seguido (%1)").arg(format);
        QVERIFY(m_other->sendMessage(m_channel, first));
        QVERIFY(m_other->sendMessage(m_channel, second));
        QVERIFY(m_other->sendAction(m_channel, QStringLiteral("se despereza (%1)").arg(format)));
        // Two more users come in: their joins fold into one line.
        auto c = makeService();
        auto d = makeService();
        connect(*c, uniqueNick("tj"));
        connect(*d, uniqueNick("tk"));
        // Waiting for the first join before starting the second fixes the order of the two join
        // lines.
        c->joinChannel(m_channel);
        QTRY_VERIFY_WITH_TIMEOUT(c->isJoined(m_channel), 10000);
        d->joinChannel(m_channel);
        QTRY_VERIFY_WITH_TIMEOUT(d->isJoined(m_channel), 10000);

        MessageModel *model = m_list->model();
        // Returns the first row whose text matches exactly, or -1 while it has not arrived.
        auto indexOf = [&](const QString &text) {
            for (int r = 0; r < model->rowCount(); ++r) {
                if (model->item(r)->message.message == text)
                    return r;
            }
            return -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(indexOf(second) >= 0, 10000);
        // The last row must be a system line standing for both joins. The rowCount() test comes
        // first so that item(-1) is never asked for.
        QTRY_VERIFY_WITH_TIMEOUT(model->rowCount() > 0 &&
                                     model->item(model->rowCount() - 1)->message.isSystem &&
                                     model->item(model->rowCount() - 1)->group.collapsedCount == 2,
                                 10000);
        const int a = indexOf(first);
        const int b = indexOf(second);
        QCOMPARE(b, a + 1);
        QVERIFY(!model->item(a)->group.continuesGroup);
        QVERIFY(model->item(b)->group.continuesGroup);
        const QStringList secondRow = rowLayout(b)->texts();
        // A bubble repeats the sender's name on a follow-up message, while the compact and plain
        // formats leave it out.
        QCOMPARE(secondRow.contains(m_them), format == QLatin1String("bubble"));
        // The action line names the sender itself.
        const int action = indexOf(QStringLiteral("se despereza (%1)").arg(format));
        QVERIFY(action > b);
        QVERIFY(model->item(action)->message.isAction);
        QVERIFY(rowLayout(action)->texts().contains(
            m_them + QStringLiteral(" se despereza (%1)").arg(format)));
        // The first join is folded into the second, which counts it.
        const int last = model->rowCount() - 1;
        // The folded row stays in the model and still counts in rowCount(); it just takes no
        // height.
        QCOMPARE(rowLayout(last - 1)->height(), 0);
        // The line names one user and counts the rest, so two joins give "y 1 usuario más". Only
        // the ending is compared, as the nick before it changes on each run.
        const QString folded = QStringLiteral("  y 1 usuario más se unieron al canal");
        bool found = false;
        for (const QString &t : rowLayout(last)->texts())
            found = found || t.endsWith(folded);
        QVERIFY2(found, qPrintable(rowLayout(last)->texts().join(u'|')));

        saveSnapshot(m_window.get(), QStringLiteral("conversation_live_%1").arg(format));
        // Both leave here so that the next format starts with the same two users.
        run(c->disconnect(QStringLiteral("adiós")));
        run(d->disconnect(QStringLiteral("adiós")));
    }

    void everydayCommandsReachTheOtherUser()
    {
        // A private message, a notice, the topic.
        QString privateText;
        QString noticeText;
        m_other->messageListeners.add(this, [&](const ChatMessage &m) {
            if (m.nick == m_me && !m.channel.startsWith(u'#')) {
                if (m.message.contains(QLatin1String("en privado")))
                    privateText = m.message;
                if (m.message.contains(QLatin1String("aviso")))
                    noticeText = m.message;
            }
        });
        type(QStringLiteral("/msg %1 hola en privado").arg(m_them));
        enter();
        QTRY_COMPARE_WITH_TIMEOUT(privateText, QStringLiteral("hola en privado"), 10000);
        // /msg opened the private chat; back to the channel.
        QCOMPARE(m_composer->conversation(), m_them.toLower());
        m_composer->setConversation(m_channel);
        type(QStringLiteral("/topic Tema de prueba ñ"));
        enter();
        // Compared as an optional, so a topic that is still unset does not match and the wait
        // continues.
        QTRY_COMPARE_WITH_TIMEOUT(m_other->chat(m_channel)->topic,
                                  std::optional<QString>(QStringLiteral("Tema de prueba ñ")),
                                  10000);
        // A bare command runs on one Enter, its suggestion list open or not.
        type(QStringLiteral("/part"));
        enter();
        QCOMPARE(m_composer->input()->text(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!m_other->chat(m_channel)->listedNick(m_me), 10000);
        QVERIFY(m_composer->conversation().isEmpty() || m_composer->conversation() != m_channel);
        // Parting moved the composer away from the channel, so it is put back before typing.
        m_composer->setConversation(m_channel);
        type(QStringLiteral("/join ") + m_channel);
        enter();
        // The next test needs us in the channel again, so this waits until the other user sees us
        // there.
        QTRY_VERIFY_WITH_TIMEOUT(m_other->chat(m_channel)->listedNick(m_me), 10000);
    }

    void anAliasAndARecurringMessageReachTheOtherUser()
    {
        m_composer->setConversation(m_channel);
        // ${1} stands for the first word after the alias: "/saluda Ana" becomes "/me saluda a
        // Ana", which arrives as an action with the text "saluda a Ana".
        type(QStringLiteral("/alias saluda /me saluda a ${1}"));
        enter();
        const qsizetype from = m_theyGot.size();
        type(QStringLiteral("/saluda Ana"));
        enter();
        QTRY_VERIFY_WITH_TIMEOUT(m_theyGot.size() > from, 10000);
        QCOMPARE(m_theyGot.at(from).message, QStringLiteral("saluda a Ana"));
        QVERIFY(m_theyGot.at(from).isAction);

        // Every second, two repetitions: three in all, then gone from the store.
        const qsizetype before = m_theyGot.size();
        // The first sending is due 300,000 µs (0.3 s) from now, and the final 2 counts the
        // repetitions after it: about 0.3, 1.3 and 2.3 s, three messages.
        m_composer->scheduledMessages().add(
            m_channel, QStringLiteral("recordatorio"),
            Timestamp::fromMicros(Timestamp::now().micros() + 300'000), true,
            std::chrono::seconds(1), 2);
        // Counts by exact text, so other messages from us do not disturb the total.
        auto received = [&] {
            int n = 0;
            for (qsizetype i = before; i < m_theyGot.size(); ++i)
                n += m_theyGot.at(i).message == QLatin1String("recordatorio");
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(received(), 3, 10000);
        QVERIFY(m_state->scheduledMessages().messages().isEmpty());
        // Longer than the one-second interval, so a fourth sending would show up in the count
        // below.
        QTest::qWait(1500);
        QCOMPARE(received(), 3);
    }
};

QTEST_MAIN(TestComposerIntegration)
#include "tst_composer_integration.moc"
