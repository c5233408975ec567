// The channel tools' widgets against the scripted peer: the header bar's forms and buttons, the
// scrolling topic, the mode switches (which follow the server), the key and limit prompts, the
// ban list with its search, the topic and mode-text dialogs and the settings sheet by rights.
#include "base/app_error.h"
#include "screens/channel/channel_dialogs.h"
#include "screens/channel/channel_header_bar.h"
#include "ui/motion.h"
#include "ui/motion/shared_ticker.h"
#include "screens/channel/channel_owner_badge.h"
#include "state/channel/channel_tools.h"
#include "services/irc/irc_service.h"
#include "state/channel/channel_header.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/widget_test_kit.h"
#include "ui/toast_notice.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

// Runs the channel widgets and a real IRCService against a scripted IRC peer and checks both ends:
// what the widgets show and which protocol lines the peer receives. A fresh peer and parent window
// are made for each test, while the service appears only in tests that connect. connectAndJoin
// leaves the session in #sala with its outgoing lines already drained, so that expectLines can
// then demand exact traffic. The tests play the server by sending replies with peer->send and
// calling sync before they look at the result. Dialogs that need no connection are built on the
// window alone.
class TestChannelDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    // Stays null until a test connects, because the options need the port of a peer that is
    // already listening.
    std::unique_ptr<IRCService> svc;
    std::unique_ptr<QWidget> window;

    // ownSign goes in front of Ana in the NAMES reply: the default gives "@Ana Bob", so Ana is an
    // operator and Bob a plain member. A failed check in here ends this helper only, not the test
    // that called it.
    void connectAndJoin(const QString &ownSign = QStringLiteral("@"))
    {
        peer->autoRegister(QStringLiteral("peer.test"), true, {});
        IRCService::Options o;
        // Each delay is below the 150 ms wait at the end of this method, the longest being 90. A
        // value raised past that wait could let a late line land among those a test compares.
        o.timings.throttleIntervalMs = 20;
        o.timings.defaultJoinDelayMs = 30;
        o.timings.namesRefreshFirstMs = 30;
        o.timings.namesRefreshSecondMs = 60;
        o.timings.namesRefreshThirdMs = 90;
        o.timings.whoAfterNamesMs = 30;
        o.timings.whoDebounceMs = 30;
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        // Off, so that #sala comes from the scripted JOIN below and not from a channel the service
        // picks by itself.
        svc->autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(*svc, *peer), QString());
        // These three lines play the server's side of a join: the JOIN itself, the names (353) and
        // their end (366). The test never asks the service to join; it takes the channel from what
        // it receives.
        peer->send(QStringLiteral(":Ana!a@h JOIN #sala"));
        peer->send(QStringLiteral(":peer.test 353 Ana = #sala :%1Ana Bob").arg(ownSign));
        peer->send(QStringLiteral(":peer.test 366 Ana #sala :End of /NAMES list."));
        QTRY_VERIFY(svc->joinedChannels().contains(QStringLiteral("#sala")));
        sync();
        // Wait first, then drain: the lines that follow a join get time to go out and are thrown
        // away together. Draining earlier would leave the late ones for the first expectLines to
        // trip over.
        QTest::qWait(150);
        peer->takeNewLines();
    }

    // Needed after peer->send, since the lines travel over a socket and a check made at once could
    // run before the service has read them.
    void sync() { QVERIFY(pingThrough(*peer)); }

    // The client sends exactly these lines next, and nothing else before a marker.
    void expectLines(const QStringList &lines)
    {
        for (const QString &line : lines)
            QCOMPARE(peer->waitForLine(QString()), line);
        // The marker leaves the same service after the expected lines, so it must be the very next
        // line the peer reads. If the client sent "MODE #sala" and then a WHO, the WHO would be
        // compared with the marker and fail.
        QVERIFY(svc->sendRaw(QStringLiteral("PING marker")));
        QCOMPARE(peer->waitForLine(QString()), QStringLiteral("PING marker"));
    }

    // Without a notice on w the text is empty, so a missing toast fails as a plain text mismatch
    // and not as a null access. The widget asked matters: a dialog that stays open carries its own
    // toast, one that closes leaves it on the window.
    static QString toastOver(QWidget *w)
    {
        ToastNotice *t = ToastNotice::current(w);
        return t ? t->text() : QString();
    }

private Q_SLOTS:
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        // Listening comes first because the connecting code reads peer->port().
        QVERIFY(peer->listen());
        window = std::make_unique<QWidget>();
        window->resize(900, 600);
        // A child widget counts as visible only while its parent is shown, and the header bar,
        // topic ticker and owner badge are put straight into this window.
        window->show();
    }
    void cleanup()
    {
        // The order matters: a TopicDialog left on the heap by a failed check is still a child of
        // the window and was built on *svc, so the window goes before the service, and the service
        // before the peer it is connected to.
        window.reset();
        svc.reset();
        peer.reset();
    }

    void headerForms_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("topicLine"); // sent by the peer first; empty for none
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("official");
        QTest::addColumn<bool>("key");
        QTest::addColumn<QString>("topic");
        const QString sala = QStringLiteral("#sala");
        QTest::newRow("topic in other case")
            << "#SALA" << ":peer.test 332 Ana #sala :\x02Hola\x02 \x03" "4a todos"
            << int(ChannelHeaderForm::topic) << false << false << "Hola a todos";
        QTest::newRow("no topic") << sala << "" << int(ChannelHeaderForm::noTopic) << false
                                  << false << "";
        // The topicLine column carries a mode reply here, not a topic. The k in +nkt is enough to
        // set the key flag, though no key value follows it.
        QTest::newRow("keyed channel")
            << sala << ":peer.test 324 Ana #sala +nkt" << int(ChannelHeaderForm::noTopic)
            << false << true << "";
        QTest::newRow("private chat") << "Bob" << "" << int(ChannelHeaderForm::privateChat)
                                      << false << false << "";
    }
    void headerForms()
    {
        QFETCH(QString, open);
        QFETCH(QString, topicLine);
        QFETCH(int, form);
        QFETCH(bool, official);
        QFETCH(bool, key);
        QFETCH(QString, topic);
        connectAndJoin();
        if (!topicLine.isEmpty())
            peer->send(topicLine);
        sync();
        const ChannelHeaderFacts f = channelHeaderFacts(*svc, open, false);
        QCOMPARE(int(f.form), form);
        QCOMPARE(f.official, official);
        QCOMPARE(f.roomKey, key);
        QCOMPARE(f.topic, topic);
        // connectAndJoin made Ana an operator, so any channel row can be managed, in whatever case
        // it is opened, and only the private chat cannot.
        QCOMPARE(f.manage, open.startsWith(u'#'));
        ChannelHeaderBar bar(window.get());
        bar.setFacts(f);
        bar.show();
        QCOMPARE(bar.height(), 40);
        if (!topic.isEmpty())
            QCOMPARE(bar.marquee()->accessibleName(), QStringLiteral("Tema del canal: ") + topic);
        QVERIFY2(unnamedControls(&bar).isEmpty(), qPrintable(unnamedControls(&bar).join('\n')));
    }

    void officialAndShieldByPrefix_data()
    {
        QTest::addColumn<QString>("sign");
        QTest::addColumn<bool>("shield");
        QTest::newRow("owner") << "~" << true;
        QTest::newRow("admin") << "&" << true;
        QTest::newRow("operator") << "@" << true;
        QTest::newRow("half-operator") << "%" << true;
        QTest::newRow("voice") << "+" << false;
        QTest::newRow("member") << "" << false;
    }
    // Connects by hand, not through connectAndJoin, because the PREFIX line has to arrive before
    // the NAMES reply whose signs it explains. Outgoing lines are not compared here, so the
    // timings can keep their defaults.
    void officialAndShieldByPrefix()
    {
        QFETCH(QString, sign);
        QFETCH(bool, shield);
        peer->autoRegister(QStringLiteral("peer.test"), true, {});
        IRCService::Options o;
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        svc->autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(*svc, *peer), QString());
        // PREFIX pairs letters and signs by position: q with ~, a with &, o with @, h with % and v
        // with +. With that known, "~Ana" is the nick Ana with rank q, and not a nick that starts
        // with a tilde.
        peer->send(QStringLiteral(":peer.test 005 Ana PREFIX=(qaohv)~&@%+ :are supported"));
        peer->send(QStringLiteral(":Ana!a@h JOIN #Parlanet"));
        peer->send(QStringLiteral(":peer.test 353 Ana = #parlanet :%1Ana").arg(sign));
        peer->send(QStringLiteral(":peer.test 366 Ana #parlanet :End"));
        peer->send(QStringLiteral(":peer.test 332 Ana #parlanet :Bienvenidos"));
        sync();
        // The channel is joined as #Parlanet, named as #parlanet and looked up as #PARLANET, so
        // the facts must be found regardless of case.
        const ChannelHeaderFacts f = channelHeaderFacts(*svc, QStringLiteral("#PARLANET"), true);
        QCOMPARE(f.form, ChannelHeaderForm::topic);
        QVERIFY(f.official);
        QVERIFY(f.translation);
        QCOMPARE(f.manage, shield);
    }

    void marqueeScrollsOnlyWhenItMustAndMayMove()
    {
        TopicTicker m(window.get());
        m.resize(200, 40);
        m.show();
        m.setText(QStringLiteral("Un tema muy largo que no cabe de ninguna manera en este espacio"));
        QVERIFY(m.isScrolling());
        QVERIFY(SharedTicker::indicators().contains(&m));
        // One beat takes the clock from 0 to 66 ms. The event loop does not run between setText
        // and this call, so no timer beat can add to the exact value.
        SharedTicker::indicators().tickNow();
        QCOMPARE(m.clockMs(), 66);
        m.setClockForTest(TopicScroll::kPassMs / 2);
        // One full pass moves the text left by its width plus 32 plus kGap, so half the time gives
        // half that distance. For a text 400 wide it is -(432 + kGap) / 2; the check allows 5
        // pixels for rounding.
        const double half = -(m.textWidth() + 32 + TopicScroll::kGap) / 2.0;
        QVERIFY(qAbs(m.offset() - half) < 5);
        m.setClockForTest(TopicScroll::kPassMs);
        QVERIFY(m.offset() > -5); // back at its start after one pass
        // A new topic starts from its beginning.
        m.setClockForTest(4000);
        m.setText(QStringLiteral("Otro tema larguísimo que tampoco cabe de ninguna manera aquí"));
        QCOMPARE(m.clockMs(), 0);
        // The setting is shared by the whole process and has to be turned on again, or the checks
        // below and the tests after this one would find everything at rest.
        UiMotion::setAnimationsOff(true);
        QVERIFY(!m.isScrolling());
        QVERIFY(!SharedTicker::indicators().contains(&m));
        UiMotion::setAnimationsOff(false);
        QVERIFY(m.isScrolling());
        m.resize(m.textWidth() + 100, 40); // wide enough: it stands
        QVERIFY(!m.isScrolling());
        // The width returns to 200, where the long topic scrolled, so now it is the short text
        // alone that keeps it still.
        m.setText(QStringLiteral("Corto"));
        m.resize(200, 40);
        QVERIFY(!m.isScrolling());
    }

    void switchesFollowTheServer()
    {
        connectAndJoin();
        // Opened as #Sala on purpose: the lines the dialog sends must carry the name the service
        // joined, #sala.
        ChannelModeSwitchesDialog d(*svc, QStringLiteral("#Sala"), window.get());
        // Fixed answers replace the key and limit prompts, so a click on k or l leads straight to
        // a MODE line without a second dialog to operate.
        d.setAskers([](QWidget *) { return std::optional<QString>(QStringLiteral("clave")); },
                    [](QWidget *) { return std::optional<int>(0); });
        d.show();
        QVERIFY2(unnamedControls(&d).isEmpty(), qPrintable(unnamedControls(&d).join('\n')));
        // Opening the dialog asks the server for the modes. Until the 324 reply comes, the summary
        // shows none.
        expectLines({"MODE #sala"});
        QCOMPARE(d.summary(), QStringLiteral("Sin modos especiales"));
        peer->send(QStringLiteral(":peer.test 324 Ana #sala +tn"));
        sync();
        QTRY_VERIFY(d.switchFor(u'n')->isChecked());

        d.switchFor(u's')->click();
        expectLines({"MODE #sala +s"});
        QVERIFY(!d.switchFor(u's')->isChecked()); // not until the server says so
        peer->send(QStringLiteral(":Ana!a@h MODE #sala +s"));
        sync();
        QTRY_VERIFY(d.switchFor(u's')->isChecked());
        // The letters are sorted: +tn from the reply and the later +s give "+nst", not "+tns".
        QCOMPARE(d.summary(), QStringLiteral("+nst"));
        // Read with its caption, not the caption alone.
        QCOMPARE(readNameOfLabel(&d, QStringLiteral("+nst")),
                 QStringLiteral("Modos activos: +nst"));

        d.switchFor(u'k')->click();
        expectLines({"MODE #sala +k clave"});
        // The toast reports that the request was sent. The switch itself turns only with the MODE
        // line that the peer sends next.
        QCOMPARE(toastOver(&d), QStringLiteral("Clave establecida"));
        peer->send(QStringLiteral(":Ana!a@h MODE #sala +k clave"));
        sync();
        QTRY_VERIFY(d.switchFor(u'k')->isChecked());
        d.switchFor(u'k')->click();
        expectLines({"MODE #sala -k clave"});
        QCOMPARE(toastOver(&d), QStringLiteral("Clave eliminada"));

        d.switchFor(u'l')->click(); // the asker answers 0: the limit goes
        // No limit was set and the switch is off, yet -l goes out: the answer 0 alone decides the
        // direction, and no number follows.
        expectLines({"MODE #sala -l"});
        QCOMPARE(toastOver(&d), QStringLiteral("Límite eliminado"));

        // A refusal shows over the dialog for 3 s, and the switch stays off.
        d.switchFor(u'm')->click();
        expectLines({"MODE #sala +m"});
        // 482 is the reply for missing operator rights. The server's own words are kept and appear
        // in brackets after the Spanish message.
        peer->send(QStringLiteral(":peer.test 482 Ana #sala :You must have channel op access"));
        sync();
        QTRY_COMPARE(toastOver(&d),
                     QStringLiteral("⚠️ #sala: No tienes permisos suficientes en el canal (You must "
                                    "have channel op access)"));
        QCOMPARE(ToastNotice::current(&d)->durationMs(), 3000);
        QVERIFY(!d.switchFor(u'm')->isChecked());
    }

    void keyAndLimitPrompts()
    {
        ChannelKeyDialog key(window.get());
        key.show();
        // A space would split the key into two parameters of the MODE line, so inner spaces are
        // refused, while those at the ends are trimmed below.
        typeInto(key.field(), QStringLiteral("dos palabras"));
        key.acceptButton()->click();
        QVERIFY(key.isVisible()); // one token only: it stays open
        typeInto(key.field(), QStringLiteral("  clave  "));
        QTest::keyClick(key.field(), Qt::Key_Return);
        QVERIFY(!key.isVisible());
        QCOMPARE(key.result(), QStringLiteral("clave"));

        ChannelLimitDialog limit(window.get());
        limit.show();
        // The dialog is asked for its focus widget, not the application, so the check holds even
        // if the window system never activates the dialog.
        QCOMPARE(limit.focusWidget(), limit.field());
        typeInto(limit.field(), QStringLiteral("25"));
        QTest::keyClick(limit.field(), Qt::Key_Return);
        QCOMPARE(limit.result(), 25);
    }

    void banList()
    {
        connectAndJoin();
        // This ban reaches the service before the dialog exists. Without it, the "0 ban(s)" below
        // would hold even if opening did not empty the list.
        peer->send(QStringLiteral(":peer.test 367 Ana #sala viejo!*@* op 1700000000"));
        sync();
        BanListDialog d(*svc, QStringLiteral("#sala"), window.get());
        d.setMaskAsker([](QWidget *) { return std::optional<QString>("nick!*@host"); });
        d.show();
        // Opening empties the list and asks again.
        QCOMPARE(d.countText(), QStringLiteral("0 ban(s)"));
        QVERIFY(d.showsEmptyText());
        expectLines({"MODE #sala +b"});
        // Built from local time, so the expected "7/3/2025 09:05" holds in whatever time zone the
        // test runs.
        const qint64 at = QDateTime(QDate(2025, 3, 7), QTime(9, 5)).toSecsSinceEpoch();
        peer->send(QStringLiteral(":peer.test 367 Ana #sala troll!*@* op %1").arg(at));
        // This reply names neither who set the ban nor when, so its row must have an empty detail
        // and not a half-filled one.
        peer->send(QStringLiteral(":peer.test 367 Ana #sala *!*@spam.net"));
        peer->send(QStringLiteral(":peer.test 368 Ana #sala :End of channel ban list"));
        sync();
        QTRY_COMPARE(d.countText(), QStringLiteral("2 ban(s)"));
        QCOMPARE(readNameOfLabel(&d, QStringLiteral("2 ban(s)")),
                 QStringLiteral("Número de bans: 2 ban(s)"));
        QVERIFY(!d.showsEmptyText());
        QCOMPARE(d.rows()[0].detail, QStringLiteral("por op · 7/3/2025 09:05"));
        QCOMPARE(d.rows()[1].detail, QString());
        QVERIFY2(unnamedControls(&d).isEmpty(), qPrintable(unnamedControls(&d).join('\n')));

        // Upper case finds "*!*@spam.net", so the search ignores case. It narrows the rows only
        // and asks the server nothing.
        typeInto(d.search(), QStringLiteral("SPAM"));
        QCOMPARE(d.rows().size(), 1);
        QCOMPARE(d.countText(), QStringLiteral("2 ban(s)")); // the total stays
        QVERIFY(d.clearSearchButton()->isVisible());
        d.clearSearchButton()->click();
        QCOMPARE(d.rows().size(), 2);
        QVERIFY(!d.clearSearchButton()->isVisible());

        // Rows are fetched anew after each change and not held, since filtering changes which ones
        // exist. With the search cleared, the first is troll again.
        d.rows()[0].remove->click();
        expectLines({"MODE #sala -b troll!*@*"});
        QCOMPARE(toastOver(&d), QStringLiteral("Ban eliminado: troll!*@*"));
        d.addButton()->click();
        expectLines({"MODE #sala +b nick!*@host"});
        QCOMPARE(toastOver(&d), QStringLiteral("Ban enviado para: nick!*@host"));

        // The list follows the server's confirmations, without a reload.
        peer->send(QStringLiteral(":Ana!a@h MODE #sala -b troll!*@*"));
        peer->send(QStringLiteral(":Ana!a@h MODE #sala +b nick!*@host"));
        sync();
        QTRY_COMPARE(d.countText(), QStringLiteral("2 ban(s)"));
        // The count is 2 both before and after (2 - 1 + 1), so the masks are what prove the
        // change: troll is gone, spam.net moves up and the new ban goes to the end.
        QCOMPARE(d.rows()[0].mask, QStringLiteral("*!*@spam.net"));
        QCOMPARE(d.rows()[1].mask, QStringLiteral("nick!*@host"));
        // The setter comes from the source of the MODE line, Ana. Only the start is compared
        // because the time depends on when the test runs.
        QVERIFY(d.rows()[1].detail.startsWith(QStringLiteral("por Ana · ")));
        QCOMPARE(readNameOfLabel(&d, QStringLiteral("2 ban(s)")),
                 QStringLiteral("Número de bans: 2 ban(s)"));
        // A bare "MODE #sala +b" would be a request for the list, so finding none shows that the
        // rows changed from the confirmations alone.
        QVERIFY(linesStartingWith(peer->takeNewLines(), QStringLiteral("MODE #sala +b")).isEmpty());
    }

    void addBanPrompt()
    {
        AddBanDialog d(window.get());
        d.show();
        QCOMPARE(d.focusWidget(), d.field());
        d.banButton()->click();
        QVERIFY(d.isVisible()); // empty: nothing
        // Placed after "MODE #sala +b", this text would carry a second mode change, +o for Eva.
        // The prompt takes a single word and stays open otherwise.
        typeInto(d.field(), QStringLiteral("Bob +o Eva"));
        QTest::keyClick(d.field(), Qt::Key_Return);
        QVERIFY(d.isVisible());
        typeInto(d.field(), QStringLiteral(" Bob "));
        QTest::keyClick(d.field(), Qt::Key_Return);
        // A bare nick is returned trimmed but otherwise as typed; the prompt does not turn it into
        // a mask.
        QCOMPARE(d.result(), QStringLiteral("Bob"));
    }

    void topicAndModeText()
    {
        connectAndJoin();
        peer->send(QStringLiteral(":peer.test 332 Ana #sala :Tema viejo"));
        sync();
        // Made with new because the pointer is used again for a second dialog. isVisible() is read
        // after closing and the test deletes the dialog itself, so it must not delete itself on
        // close.
        auto *topic = new TopicDialog(*svc, QStringLiteral("#Sala"), window.get());
        topic->show();
        QCOMPARE(topic->field()->toPlainText(), QStringLiteral("Tema viejo"));
        topic->field()->setPlainText(QStringLiteral("   "));
        topic->changeButton()->click();
        QVERIFY(topic->isVisible());
        topic->field()->setPlainText(QStringLiteral(" texto "));
        topic->changeButton()->click();
        QVERIFY(!topic->isVisible());
        // This also shows that the blank attempt above sent nothing, since its line would have
        // come first.
        expectLines({"TOPIC #sala :texto"});
        // The dialog has closed by now, so its toast has to be on the parent window to be seen.
        QCOMPARE(toastOver(window.get()), QStringLiteral("Cambiando topic a: texto..."));
        delete topic;

        // Enter changes it as in the composer; a topic is one line, so Shift+Enter adds none.
        topic = new TopicDialog(*svc, QStringLiteral("#sala"), window.get());
        topic->show();
        topic->field()->clear();
        QTest::keyClicks(topic->field(), QStringLiteral("por teclado"));
        QTest::keyClick(topic->field(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(topic->field()->toPlainText(), QStringLiteral("por teclado"));
        QVERIFY(topic->isVisible());
        QTest::keyClick(topic->field(), Qt::Key_Return);
        QVERIFY(!topic->isVisible());
        expectLines({"TOPIC #sala :por teclado"});
        delete topic;

        ChannelModeTextDialog modes(*svc, QStringLiteral("#sala"), window.get());
        modes.show();
        QCOMPARE(modes.focusWidget(), modes.field());
        modes.applyButton()->click();
        QVERIFY(modes.isVisible());
        typeInto(modes.field(), QStringLiteral(" +nt "));
        modes.applyButton()->click();
        // The earlier press on an empty field sent nothing, or that line would be read here
        // instead. The spaces around "+nt" are trimmed.
        expectLines({"MODE #sala +nt"});
        QCOMPARE(modes.confirmation(), QStringLiteral("Aplicando modos: +nt..."));
    }

    // The two rights act separately: topic alone brings the topic entry, moderate brings modes and
    // templates, and clear and gift are there in every row. The order of the entries is compared
    // too.
    void settingsSheetByRights_data()
    {
        QTest::addColumn<bool>("moderate");
        QTest::addColumn<bool>("topic");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("operator") << true << true << QStringList{"topic", "modes", "templates", "clear", "gift"};
        QTest::newRow("voice") << false << true << QStringList{"topic", "clear", "gift"};
        QTest::newRow("member") << false << false << QStringList{"clear", "gift"};
    }
    void settingsSheetByRights()
    {
        QFETCH(bool, moderate);
        QFETCH(bool, topic);
        QFETCH(QStringList, entries);
        ChannelSettingsSheet sheet(QStringLiteral("#sala"), moderate, topic, window.get());
        sheet.show();
        QCOMPARE(sheet.entries(), entries);
        QVERIFY(unnamedControls(&sheet).isEmpty());
        sheet.entryButton(QStringLiteral("clear"))->click();
        // The sheet only records the chosen entry and closes; acting on it is left to whoever
        // opened it.
        QCOMPARE(sheet.chosen(), QStringLiteral("clear"));
        QVERIFY(!sheet.isVisible());
    }

    void roomKeyCopies()
    {
        RoomKeyDialog d(QStringLiteral("#sala"), QStringLiteral("clave"), window.get());
        d.show();
        d.copyButton()->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("clave"));
        QCOMPARE(toastOver(window.get()), QStringLiteral("Clave copiada al portapapeles"));
        // Without a key the button is not created at all, so copyButton() returns null and a
        // caller has to check for that.
        RoomKeyDialog none(QStringLiteral("#sala"), std::nullopt, window.get());
        QCOMPARE(none.copyButton(), nullptr);
    }

    void insightsDialog()
    {
        ChannelInsights in;
        in.total = 9;
        in.lastDay = 2;
        // Seven users, from n0 with 7 messages down to n6 with 1, which is more than the dialog
        // lists.
        for (int i = 0; i < 7; ++i)
            in.topUsers.append({QStringLiteral("n%1").arg(i), 7 - i});
        ChannelInsightsDialog d(QStringLiteral("#sala"), in, window.get());
        QCOMPARE(d.windowTitle(), QStringLiteral("Insights de #sala"));
        QCOMPARE(d.lines().mid(0, 4),
                 (QStringList{"Mensajes totales: 9", "Mensajes últimas 24h: 2",
                              "Top usuarios por mensajes:", "• n0 — 7 mensajes"}));
        // Three fixed lines (total, last day, heading) and five users: n5 and n6 are left out.
        QCOMPARE(d.lines().size(), 3 + 5);
        ChannelInsightsDialog empty(QStringLiteral("#sala"), {}, window.get());
        QCOMPARE(empty.lines().last(), QStringLiteral("Sin datos suficientes todavía."));
    }

    void ownerBadgeFollowsTheChannels()
    {
        connectAndJoin();
        // Declares q as a rank, so that the MODE +q below is read as making Bob an owner. The
        // badge was asked for "bob", so the nick has to match regardless of case.
        peer->send(QStringLiteral(":peer.test 005 Ana PREFIX=(qaohv)~&@%+ :are supported"));
        sync();
        ChannelOwnerBadge badge(*svc, QStringLiteral("bob"), window.get());
        QVERIFY(badge.isHidden());
        peer->send(QStringLiteral(":Ana!a@h MODE #sala +q Bob"));
        sync();
        QTRY_VERIFY(badge.isVisible());
        QCOMPARE(badge.title(), QStringLiteral("Dueño del canal"));
        QCOMPARE(badge.channelsText(), QStringLiteral("#sala"));
        peer->send(QStringLiteral(":Ana!a@h MODE #sala -q Bob"));
        sync();
        QTRY_VERIFY(badge.isHidden());
    }
};

// Supplies main() with an application object and runs the private slots. The .moc include after it
// is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestChannelDialogs)
#include "tst_channel_dialogs.moc"
