// The notification decision on the real wire: a second client on the local network sends
// each case, and the chat screen gives exactly the decided sound, notification and count.
#include "screens/chat/chat_area_view.h"
#include "screens/chat/chat_screen.h"
#include "screens/settings/chat_notification_sheet.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/system_notifier.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/chat_view_state.h"
#include "state/chat/messages_notifier.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/settings/privacy_settings.h"
#include "support/app_messages.h"
#include "support/recording_alerts.h"
#include "support/temp_home.h"
#include "support/test_kit.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

class TestNotificationDecisionIntegration : public QObject
{
    Q_OBJECT

    QString host;
    // Zero means not configured; initTestCase() refuses to go on with it.
    int plainPort = 0;
    NetworkConfig network;
    // One home serves the whole run, so tests are kept apart by their preferences files and not by
    // their directories.
    TempHome m_home;
    // Raised before each use, giving n1.json, n2.json and so on. recoverNickGoesOutMasked() draws
    // on the same counter for its own file, so no two apps of a run start from each other's
    // settings.
    int m_n = 0;

    // A state on the local network with a preferences file of its own; its desktop notices go
    // to `notifications`, which it then owns.
    std::unique_ptr<AppState> recordingApp(const NetworkConfig &net,
                                           RecordingNotifications *notifications)
    {
        AppStateOptions o;
        o.irc.network = net;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/n%1.json").arg(++m_n);
        // The caller may keep the raw pointer to read the records, but only as long as the app
        // lives, and must not delete it.
        o.platform.notifications = notifications;
        auto app = std::make_unique<AppState>(std::move(o));
        app->irc().autoJoinDefaultChannel = false;
        return app;
    }

    // Connects svc to the local network as nick and waits for the welcome: empty, or what failed.
    QString signOn(IRCService &svc, const QString &nick)
    {
        // A failed connection returns at once with its reason, since waiting for a welcome would
        // then only hide it behind a timeout.
        if (const QString failed = run(svc.connect(host, nick, plainPort, false));
            !failed.isEmpty())
            return failed;
        return run(svc.waitForRegistration());
    }

private Q_SLOTS:
    // A failure here makes Qt Test skip all the test functions, so a missing server gives one
    // clear message instead of a timeout in each case.
    void initTestCase()
    {
        host = qEnvironmentVariable("TERTULIX_IRC_HOST");
        // toInt() gives 0 for an unset variable as well as for text that is no number, so the one
        // test below covers both.
        plainPort = qEnvironmentVariable("TERTULIX_IRC_PLAIN_PORT").toInt();
        if (host.isEmpty() || plainPort == 0)
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        // Loaded once and then left alone: tests that need another default channel change a copy.
        network = NetworkConfig::load();
    }

    void cases_data()
    {
        // setup: "sm" mention sounds, "muted" the second channel muted, "all" it at every
        // message, "mute" the sender muted, "block" the sender blocked, "hl" a highlight.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("privateLine");
        QTest::addColumn<QString>("text"); // %1 is the own nick
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("title"); // %1 the second channel
        QTest::addColumn<int>("unseen");
        // The count still rises for a silent line: unseen is independent of sound and notice.
        QTest::newRow("no level: a plain line is silent") << "" << false << "buenas"
                                                          << ""
                                                          << "" << 1;
        QTest::newRow("no level: a mention with mention sounds") << "sm" << false << "hola %1"
                                                                 << "cuack"
                                                                 << "Mencionado en %1" << 1;
        QTest::newRow("every message clicks") << "all" << false << "buenas"
                                              << "click"
                                              << "" << 1;
        // Muting the channel takes away only the sound; compare the row with mention sounds alone,
        // which has the same title.
        QTest::newRow("muted channel: silent mention, still notified")
            << "sm,muted" << false << "hola %1"
            << ""
            << "Mencionado en %1" << 1;
        // The three spaces and the capitals test the expression itself: \s+ takes the whole gap
        // and the i flag lets "deploy ok" match "deploy   OK".
        QTest::newRow("highlight expression") << "sm,hl" << false << "el deploy   OK salió"
                                              << "cuack"
                                              << "Mencionado en %1" << 1;
        QTest::newRow("muted sender: nothing but the count") << "sm,mute" << true << "hola"
                                                             << ""
                                                             << "" << 1;
        // Differs from the muted sender in the count, 0 against 1: a blocked line must leave no
        // trace.
        QTest::newRow("blocked sender: nothing at all") << "sm,block" << true << "hola"
                                                        << ""
                                                        << "" << 0;
    }
    void cases()
    {
        QFETCH(QString, setup);
        QFETCH(bool, privateLine);
        QFETCH(QString, text);
        QFETCH(QString, sound);
        QFETCH(QString, title);
        QFETCH(int, unseen);

        // Fresh names for each row, so that users and channels left on the server by an earlier
        // row or run cannot interfere.
        const QString nick = uniqueNick("tx");
        const QString otherNick = uniqueNick("otro");
        const QString open = QStringLiteral("#") + uniqueNick("sala");
        const QString second = QStringLiteral("#") + uniqueNick("otra");
        NetworkConfig net = network;
        net.defaultChannel = open;
        // The app takes ownership in recordingApp(); this pointer stays only to read the records
        // before the app goes.
        auto *notifications = new RecordingNotifications;
        const std::unique_ptr<AppState> made = recordingApp(net, notifications);
        AppState &app = *made;

        // All settings are made before signing on, so they are in force for the first line that
        // arrives.
        NotificationSettingsNotifier &n = app.notificationSettings();
        // Skipping empty parts makes an empty setup an empty list, and none of the branches below
        // applies.
        const QStringList parts = setup.split(u',', Qt::SkipEmptyParts);
        if (parts.contains("sm"))
            n.toggleSoundMentions();
        if (parts.contains("muted"))
            n.setChannelLevel(second, NotificationLevel::muted);
        if (parts.contains("all"))
            n.setChannelLevel(second, NotificationLevel::allMessages);
        // The set is filled directly and holds the nick in lower case, whereas blockUser() is
        // handed the nick as it is.
        if (parts.contains("mute"))
            n.update({.mutedUsers = QSet<QString>{otherNick.toLower()}});
        if (parts.contains("block"))
            app.privacySettings().blockUser(otherNick);
        if (parts.contains("hl"))
            n.setCustomHighlights({QStringLiteral("/deploy\\s+ok/i")});

        IRCService &irc = app.irc();
        QCOMPARE(signOn(irc, nick), QString());
        ChatScreen screen(app);
        RecordingPlayer player;
        // Installed before the screen is shown and any channel is joined, so no sound escapes the
        // recorder.
        screen.setSoundPlayer(&player);
        screen.resize(1000, 700);
        screen.show();
        // Nothing here asks for this join: with the service's own auto-join off, the default
        // channel is expected once the screen is up.
        QTRY_VERIFY_WITH_TIMEOUT(irc.isJoined(open.toLower()), 10000);
        irc.joinChannel(second);
        QTRY_VERIFY_WITH_TIMEOUT(irc.isJoined(second.toLower()), 10000);

        IRCService::Options oo;
        oo.network = network;
        // A service without an AppState or a screen, so whatever the recorders hold comes from the
        // app under test.
        IRCService other(oo);
        other.autoJoinDefaultChannel = false;
        QCOMPARE(signOn(other, otherNick), QString());
        other.joinChannel(second);
        // The sender must be in the channel before it speaks, or the server could turn the line
        // away.
        QTRY_VERIFY_WITH_TIMEOUT(other.isJoined(second.toLower()), 10000);

        // arg() is called only when there is a %1 to fill, since Qt warns about a string without
        // one.
        const QString line = text.contains(QLatin1String("%1")) ? text.arg(nick) : text;
        // The conversation in which the line is filed: the sender's nick for a private line, the
        // channel otherwise, both in lower case as the counts are looked up.
        const QString target = privateLine ? otherNick.toLower() : second.toLower();
        if (privateLine)
            QVERIFY(other.sendPrivateMessage(nick, line));
        else
            QVERIFY(other.sendMessage(second.toLower(), line));
        // A marker line in the open channel, sent after: once it is here, the case is too.
        other.joinChannel(open);
        // The marker comes from the same connection as the case line, so the server passes them on
        // in that order. It goes to the default channel, which has no level of its own, and holds
        // no mention or highlight, so it must add nothing to the records.
        QTRY_VERIFY_WITH_TIMEOUT(other.isJoined(open.toLower()), 10000);
        QVERIFY(other.sendMessage(open.toLower(), QStringLiteral("marca")));
        QTRY_VERIFY_WITH_TIMEOUT(hasMessage(app, QStringLiteral("marca")), 10000);

        // Sounds become words to match the data column; a value that is neither cuack nor
        // systemAlert reads as "click".
        QStringList played;
        for (MentionSound s : player.played)
            played.append(s == MentionSound::cuack         ? "cuack"
                          : s == MentionSound::systemAlert ? "alert"
                                                           : "click");
        // The whole list is compared, so a sound played twice fails just like a missing one.
        QCOMPARE(played, sound.isEmpty() ? QStringList() : QStringList{sound});
        QTest::qWait(100); // the notification goes out over D-Bus-like async calls
        // Title, body and conversation in one string. For a mention by otro1 to tx1 in #otra1 it
        // is "Mencionado en #otra1|otro1: hola tx1|#otra1"; with no title nothing may have been
        // shown.
        const QString expected =
            title.isEmpty() ? QString()
                            : QStringLiteral("%1|%2: %3|%4")
                                  .arg(title.arg(second.toLower()), otherNick, line, target);
        // A second notice would add another line to the joined text and fail the comparison.
        QCOMPARE(notifications->shown.join(u'\n'), expected);
        // Each notice moves the launcher's count once, and a case without a notice must not touch
        // it.
        QCOMPARE(notifications->badges.size(), title.isEmpty() ? 0 : 1);
        QCOMPARE(app.unseenCounts().count(target), unseen);
        if (parts.contains("block")) {
            // Nor is the line shown when its conversation is opened.
            screen.screenState().selectConversation(target);
            // Rebuilds the view at once, so the check reads the lines of the conversation just
            // selected and not those of the one before.
            screen.rebuildNow();
            QVERIFY(!screen.chatArea()->plainList()->lines().join(u'\n').contains(line));
        }

        QCOMPARE(run(other.disconnect(QStringLiteral("adiós"))), QString());
        QCOMPARE(run(irc.disconnect(QStringLiteral("adiós"))), QString());
    }

    // Others' joins and departures: a click in the open channel with join/part sounds on,
    // silence otherwise, and never an unread count.
    void joinPartClicks_data()
    {
        // setup: "jp" join/part sounds on, "dnd" do-not-disturb, "quiet" all sounds off,
        // "elsewhere" the other client joins and leaves a channel that is not the open one.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("clicks");
        // Two clicks are one for the join and one for the departure; the other rows each take away
        // one condition and expect none.
        QTest::newRow("on, open channel: join and part click") << "jp" << 2;
        QTest::newRow("off: silent") << "" << 0;
        QTest::newRow("do-not-disturb: silent") << "jp,dnd" << 0;
        QTest::newRow("all sounds off: silent") << "jp,quiet" << 0;
        QTest::newRow("another channel: silent") << "jp,elsewhere" << 0;
    }
    void joinPartClicks()
    {
        QFETCH(QString, setup);
        QFETCH(int, clicks);
        const QStringList parts = setup.split(u',', Qt::SkipEmptyParts);
        const QString nick = uniqueNick("tx");
        const QString otherNick = uniqueNick("otro");
        const QString open = QStringLiteral("#") + uniqueNick("sala");
        const QString second = QStringLiteral("#") + uniqueNick("otra");
        NetworkConfig net = network;
        net.defaultChannel = open;
        // This test never reads the notices, so it keeps no pointer; the recorder only keeps them
        // off the desktop.
        const std::unique_ptr<AppState> made = recordingApp(net, new RecordingNotifications);
        AppState &app = *made;
        NotificationSettingsNotifier &n = app.notificationSettings();
        // A toggle turns the sounds on only because they start off in a new preferences file,
        // which the row with an empty setup relies on too.
        if (parts.contains("jp"))
            n.toggleSoundJoinPart();
        if (parts.contains("dnd"))
            n.setDoNotDisturb(true);
        // Only the master switch is named in the update; the join/part choice made above must be
        // overruled, not cleared.
        if (parts.contains("quiet"))
            n.update({.soundsEnabled = false});

        IRCService &irc = app.irc();
        QCOMPARE(signOn(irc, nick), QString());
        ChatScreen screen(app);
        RecordingPlayer player;
        screen.setSoundPlayer(&player);
        screen.resize(1000, 700);
        screen.show();
        QTRY_VERIFY_WITH_TIMEOUT(irc.isJoined(open.toLower()), 10000);
        irc.joinChannel(second);
        QTRY_VERIFY_WITH_TIMEOUT(irc.isJoined(second.toLower()), 10000);
        // Selects the open channel explicitly, so the result does not depend on which of the two
        // joins came last.
        screen.screenState().selectConversation(open.toLower());
        QCOMPARE(screen.screenState().currentTarget.value().value_or(QString()).toLower(),
                 open.toLower());

        IRCService::Options oo;
        oo.network = network;
        IRCService other(oo);
        other.autoJoinDefaultChannel = false;
        QCOMPARE(signOn(other, otherNick), QString());
        const QString where = (parts.contains("elsewhere") ? second : open).toLower();
        // Looks the channel up again at each poll, and a channel that is not there counts as not
        // listing the nick instead of being dereferenced.
        auto listed = [&] {
            const ChatChannel *c = irc.chat(where);
            return c && c->listedNick(otherNick);
        };
        other.joinChannel(where);
        // Reads the app's own member list, not the other client's: its join must have reached the
        // app before the departure is sent.
        QTRY_VERIFY_WITH_TIMEOUT(listed(), 10000);
        other.partChannel(where);
        QTRY_VERIFY_WITH_TIMEOUT(!listed(), 10000);
        // Both lines were handled when the member list changed: the clicks are all there.
        QCOMPARE(player.played.size(), qsizetype(clicks));
        // True for an empty list as well, so the silent rows pass here and rest on the size check
        // above.
        QVERIFY(std::all_of(player.played.begin(), player.played.end(),
                            [](MentionSound s) { return s == MentionSound::systemClick; }));
        // Neither channel may count a join or a departure, whichever of them it happened in.
        QCOMPARE(app.unseenCounts().count(open.toLower()), 0);
        QCOMPARE(app.unseenCounts().count(second.toLower()), 0);

        QCOMPARE(run(other.disconnect(QStringLiteral("adiós"))), QString());
        QCOMPARE(run(irc.disconnect(QStringLiteral("adiós"))), QString());
    }

    // The launcher's count rises with each notice while the user is at another window and
    // goes back to none when the chat window is in front again.
    void badgeClearsWhenTheWindowIsBack()
    {
        const QString nick = uniqueNick("tx");
        const QString otherNick = uniqueNick("otro");
        auto *notifications = new RecordingNotifications;
        const std::unique_ptr<AppState> made = recordingApp(network, notifications);
        AppState &app = *made;
        IRCService &irc = app.irc();
        QCOMPARE(signOn(irc, nick), QString());
        ChatScreen screen(app);
        RecordingPlayer player;
        screen.setSoundPlayer(&player);
        screen.resize(1000, 700);
        screen.show();
        // Exposed and then active: the window must really be in front before the starting state is
        // read.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        // Coming to the window with nothing counted sends nothing.
        QCOMPARE(notifications->badges, QList<int>{});

        // A second top-level window of the same program takes the focus, which stands for the user
        // working elsewhere.
        QWidget elsewhere;
        elsewhere.resize(200, 100);
        elsewhere.show();
        elsewhere.activateWindow();
        // The messages must not leave before the focus has moved, or they would arrive with the
        // chat window still in front.
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));

        IRCService::Options oo;
        oo.network = network;
        IRCService other(oo);
        other.autoJoinDefaultChannel = false;
        QCOMPARE(signOn(other, otherNick), QString());
        QVERIFY(other.sendPrivateMessage(nick, QStringLiteral("hola")));
        QVERIFY(other.sendPrivateMessage(nick, QStringLiteral("¿estás?")));
        // The records are running totals, so two messages give 1 and then 2, not 1 twice. The
        // parentheses keep the commas of the list from splitting the macro's arguments.
        QTRY_COMPARE_WITH_TIMEOUT(notifications->badges, (QList<int>{1, 2}), 10000);
        QCOMPARE(app.systemNotifier().badgeCount(), 2);

        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        // The earlier records stay in the list: coming back adds exactly one 0 after 1 and 2.
        QTRY_COMPARE(notifications->badges, (QList<int>{1, 2, 0}));
        QCOMPARE(app.systemNotifier().badgeCount(), 0);

        QCOMPARE(run(other.disconnect(QStringLiteral("adiós"))), QString());
        QCOMPARE(run(irc.disconnect(QStringLiteral("adiós"))), QString());
    }

    // "Recover nick" reaches the local NickServ, which answers; the password is never shown
    // nor kept.
    void recoverNickGoesOutMasked()
    {
        const QString nick = uniqueNick("tx");
        // The unique part makes a chance match impossible in practice, so finding this text
        // anywhere below means the password leaked.
        const QString password = QStringLiteral("s3creta-") + uniqueNick("p");
        AppStateOptions o;
        o.irc.network = network;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/r%1.json").arg(++m_n);
        AppState app(std::move(o));
        app.irc().autoJoinDefaultChannel = false;
        QCOMPARE(run(app.irc().connect(host, nick, plainPort, false)), QString());
        QCOMPARE(run(app.irc().waitForRegistration()), QString());
        QStringList raw;
        // Listening starts before the dialog sends anything, so the feed covers the command and
        // all that follows it.
        app.irc().rawDataListeners.add(&app, [&raw](const QString &l) { raw.append(l); });

        RecoverNickDialog dialog(app);
        dialog.show();
        // The dialog proposes the nick in use, so only the password has to be typed.
        QCOMPARE(dialog.nickField()->text(), nick);
        dialog.passwordField()->setText(password);
        // The button is found by its visible text; if that label changes, nothing is clicked and
        // the visibility check below fails.
        for (auto *b : dialog.findChildren<QPushButton *>()) {
            if (b->text() == QLatin1String("Enviar"))
                b->click();
        }
        QVERIFY(!dialog.isVisible());
        const QString service = network.nickServNick.toLower();
        // The macro evaluates the expression again at each poll, so the lambda searches the
        // current messages every time. A match needs the service as both sender and conversation,
        // which leaves out lines the user sent to it.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const ChatMessage &m : app.messages().messages()) {
                    if (m.nick.toLower() == service && m.channel.toLower() == service)
                        return true;
                }
                return false;
            }(),
            10000);
        // NickServ answered the command, so it went out whole.
        for (const ChatMessage &m : app.messages().messages())
            QVERIFY2(!m.message.contains(password), qPrintable(m.message));
        // The service conversation keeps its own message list beside the app's, so both are
        // searched; without such a conversation an empty list is used.
        for (const ChatMessage &m :
             app.irc().chat(service) ? app.irc().chat(service)->messages : QList<ChatMessage>())
            QVERIFY(!m.message.contains(password));
        // Nor does the server's echo of the command in the raw-data feed (the debug window).
        QVERIFY(!raw.join(u'\n').contains(password));
        // Both saves are forced before the file is read, otherwise a password still waiting to be
        // written would go unnoticed.
        app.messages().saveHistoryNow();
        QVERIFY(app.preferences().flush());
        QFile prefs(app.preferences().filePath());
        QVERIFY(prefs.open(QIODevice::ReadOnly));
        // Searches the raw bytes of the whole file, so the password is found under whatever key it
        // might have been stored.
        QVERIFY(!prefs.readAll().contains(password.toUtf8()));
        QCOMPARE(run(app.irc().disconnect(QStringLiteral("adiós"))), QString());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestNotificationDecisionIntegration)
#include "tst_notification_decision_integration.moc"
