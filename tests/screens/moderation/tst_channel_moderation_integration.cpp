// A channel moderator acting on a member from the chat screen, against the local network: the
// moderation rows of the member's options sheet and the moderator menu, as the member sees
// them arrive.
#include "screens/channel/channel_dialogs.h"
#include "screens/channel/channel_owner_badge.h"
#include "screens/chat/chat_screen.h"
#include "screens/moderation/moderation_section.h"
#include "screens/people/user_options_sheet.h"
#include "screens/profile/profile_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/composer/command_dispatcher.h"
#include "state/composer/composer_actions.h"
#include "support/irc_test_kit.h"
#include "ui/effects/effect_runner.h"
#include "ui/effects/kick_banner.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"

#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

// Runs the app and a second client, bob, against a real local IRC server, and judges a moderation
// action by the lines bob receives or by what the app then shows. One pair of connections and one
// main channel serve the whole run, so ranks, bans and membership carry over from case to case.
// Cases therefore call bobIn() to bring bob back and undo the bans they set. Order matters: the
// voice case makes the app an IRC operator, and the later cases rely on that to send SAMODE.
class TestChannelModerationIntegration : public QObject
{
    Q_OBJECT

    TempHome m_home;
    NetworkConfig network;
    QString host;
    int plainPort = 0;
    // The screen is built on a reference to the app state. Declared after it, it is destroyed
    // before it.
    std::unique_ptr<AppState> app;
    std::unique_ptr<ChatScreen> screen;
    std::unique_ptr<IRCService> bob;
    QString anaNick, bobNick, channel;
    // Grows for the whole run unless a case clears it, so a case clears it just before acting;
    // otherwise a line from an earlier case could satisfy bobSaw().
    QStringList bobLines; // every line bob received

    // Gives null when connecting or registering fails; run() yields an empty string for success.
    // Automatic joining is turned off before the connection starts, so bob enters only the
    // channels a case names.
    std::unique_ptr<IRCService> connectAs(const QString &nick)
    {
        IRCService::Options o;
        o.network = network;
        auto s = std::make_unique<IRCService>(o);
        s->autoJoinDefaultChannel = false;
        if (!run(s->connect(host, nick, plainPort, false)).isEmpty() ||
            !run(s->waitForRegistration()).isEmpty())
            return nullptr;
        return s;
    }
    bool bobSaw(const QString &fragment, int ms = 8000)
    {
        // qWaitFor runs the event loop between checks, which is what lets the listener append new
        // lines to bobLines while this waits.
        return QTest::qWaitFor(
            [&] {
                for (const QString &l : std::as_const(bobLines)) {
                    if (l.contains(fragment))
                        return true;
                }
                return false;
            },
            ms);
    }
    // bob in `ch`, as the app's member list shows him.
    bool bobIn(const QString &ch)
    {
        // Joins only when bob is out, for example after a kick, so a case can call this whatever
        // the one before it did.
        const QString key = IRCService::normalizeChannel(ch);
        if (!bob->isJoined(key))
            bob->joinChannel(ch);
        // Both sides have to agree: bob knows he is in, and the app lists him. Without the second
        // half a sheet could be opened on a member the app does not show yet. The chat is looked
        // up again at each check because it may not exist at first.
        return QTest::qWaitFor([&] {
            const ChatChannel *c = app->irc().chat(key);
            return bob->isJoined(key) && c && c->listedNick(bobNick);
        });
    }
    // True when stamp, card and countdown all lie inside the banner and follow one another from
    // top to bottom with a gap between them. The comparisons are strict, so pieces that merely
    // touch count as a failure; the rectangles are then logged.
    static bool piecesApart(const KickBanner *banner)
    {
        const KickBanner::Layout at = banner->layout();
        const QRectF all(QPointF(0, 0), QSizeF(banner->size()));
        const bool ok = all.contains(at.stamp) && all.contains(at.card) &&
                        all.contains(at.countdown) && at.stamp.bottom() < at.card.top() &&
                        at.card.bottom() < at.countdown.top();
        if (!ok)
            qWarning() << "stamp" << at.stamp << "card" << at.card << "count" << at.countdown;
        return ok;
    }
    // Looks for the sheet at once, without waiting, and gives null if none is visible, so callers
    // check the result before using it.
    UserOptionsSheet *openSheetOnBob()
    {
        screen->showUserOptions(bobNick);
        return visibleDialog<UserOptionsSheet>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        host = env("TERTULIX_IRC_HOST");
        plainPort = env("TERTULIX_IRC_PLAIN_PORT").toInt();
        // A failure here keeps Qt Test from running the cases, so a missing network shows as one
        // clear message and not as a row of timeouts.
        if (host.isEmpty() || plainPort == 0 || env("TERTULIX_OPER_NAME").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source "
                  "its env file.");
        network = NetworkConfig::load();
        anaNick = uniqueNick("mana");
        bobNick = uniqueNick("mbob");
        // Capitals: the lines still go out under the channel's normalised name.
        channel = QStringLiteral("#Mod") + uniqueNick("s").mid(1);

        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/moderation.json");
        o.irc.network = network;
        app = std::make_unique<AppState>(std::move(o));
        // Set before connecting, so the app does not enter a default channel and the test channel
        // is the one it works in.
        app->irc().autoJoinDefaultChannel = false;
        QCOMPARE(run(app->irc().connect(host, anaNick, plainPort, false)), QString());
        QCOMPARE(run(app->irc().waitForRegistration()), QString());
        screen = std::make_unique<ChatScreen>(*app);
        screen->resize(1100, 750);
        screen->show();

        bob = connectAs(bobNick);
        QVERIFY(bob);
        // One chunk of data can hold several lines: "A\r\nB\r\n" gives two entries, and the empty
        // piece after the last line break is dropped.
        bob->rawDataListeners.add([this](const QString &data) {
            bobLines += data.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        });
        // The app founds the channel, so it is its operator.
        screen->screenState().openChannel(channel);
        // The chat is null until the server confirms the join, so its existence is tested before
        // the role. Waiting for "@" matters because the moderation rows depend on that rank.
        QTRY_VERIFY_WITH_TIMEOUT(
            app->irc().chat(IRCService::normalizeChannel(channel)) &&
                app->irc().chat(IRCService::normalizeChannel(channel))->userRole(anaNick) ==
                    QLatin1String("@"),
            8000);
        QVERIFY(bobIn(channel));
    }
    void cleanupTestCase()
    {
        // The screen goes while the app state it refers to still exists. The two checks below are
        // needed because this also runs after initTestCase() has failed, when app or bob may never
        // have been created.
        screen.reset();
        if (app)
            run(app->irc().disconnect(QStringLiteral("adiós")));
        if (bob)
            run(bob->disconnect(QStringLiteral("adiós")));
    }
    // A sheet or dialog left open by a failed case could otherwise be the one visibleDialog()
    // finds in the next.
    void cleanup() { closeOpenDialogs(); }

    void operatorSeesTheTenRows()
    {
        UserOptionsSheet *sheet = openSheetOnBob();
        QVERIFY(sheet);
        auto *section = sheet->findChild<ModerationSection *>();
        QVERIFY(section);
        QVERIFY(section->isVisible());
        // Compares the order of the rows as well as their texts.
        QCOMPARE(section->rowTitles(),
                 (QStringList{"Expulsar (Kick)", "Banear", "Desbanear", "Dar Op", "Quitar Op",
                              "Dar Halfop", "Quitar Halfop", "Dar Voz", "Quitar Voz",
                              "Cambiar Topic"}));
        saveSnapshot(sheet, QStringLiteral("moderation_section"));
    }

    void rowsReachTheMember_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed"); // into the row's dialog, if it has one
        QTest::addColumn<QString>("seen");  // %1 channel, %2 bob, %3 the app's nick
        // The server widens the bare nick to a mask; the unban of the bare nick it leaves
        // alone, so that line is read at the scripted peer.
        QTest::newRow("ban with a reason") << "ban" << "spam" << " MODE %1 +b :%2!*@*";
        // The expected text starts with a space because the sender's prefix comes before the
        // command on the line. For a nick x in #c the row looks for " MODE #c +b :x!*@*".
        QTest::newRow("op") << "op" << "" << " MODE %1 +o :%2";
        QTest::newRow("deop") << "deop" << "" << " MODE %1 -o :%2";
        QTest::newRow("halfop") << "halfop" << "" << " MODE %1 +h :%2";
        QTest::newRow("dehalfop") << "dehalfop" << "" << " MODE %1 -h :%2";
        QTest::newRow("voice") << "voice" << "" << " MODE %1 +v :%2";
        QTest::newRow("devoice") << "devoice" << "" << " MODE %1 -v :%2";
        // Typed with spaces around it and expected without them: the outer spaces are trimmed, the
        // inner one is kept.
        QTest::newRow("topic") << "topic" << "  normas nuevas " << " TOPIC %1 :normas nuevas";
        QTest::newRow("kick with a reason") << "kick" << "flood" << " KICK %1 %2 :flood";
        // The server puts the kicker's nick where no reason came.
        QTest::newRow("kick without a reason") << "kick" << "  " << " KICK %1 %2 :%3";
    }
    void rowsReachTheMember()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, seen);
        // The kick rows put bob out of the channel, so the row after one of them needs him back
        // before the sheet opens.
        QVERIFY(bobIn(channel));
        const QString wanted = seen.arg(IRCService::normalizeChannel(channel), bobNick, anaNick);
        bobLines.clear();
        UserOptionsSheet *sheet = openSheetOnBob();
        QVERIFY(sheet);
        auto *section = sheet->findChild<ModerationSection *>();
        QVERIFY(section && section->rowButton(key));
        section->rowButton(key)->click();
        // The sheet has to close first; the row's dialog, if there is one, is awaited after that.
        QTRY_VERIFY(!sheet->isVisible());
        // Three keys open a dialog that must be filled in and confirmed. The op, halfop and voice
        // rows match no branch: their click alone sends the mode.
        if (key == QLatin1String("kick")) {
            KickDialog *d = nullptr;
            QTRY_VERIFY((d = visibleDialog<KickDialog>()));
            typeInto(d->field(), typed);
            d->kickButton()->click();
        } else if (key == QLatin1String("ban")) {
            BanReasonDialog *d = nullptr;
            QTRY_VERIFY((d = visibleDialog<BanReasonDialog>()));
            typeInto(d->field(), typed);
            d->banButton()->click();
        } else if (key == QLatin1String("topic")) {
            TopicDialog *d = nullptr;
            QTRY_VERIFY((d = visibleDialog<TopicDialog>()));
            d->field()->setPlainText(typed);
            d->changeButton()->click();
        }
        QVERIFY2(bobSaw(wanted), qPrintable(wanted + QStringLiteral(" not in ") +
                                            bobLines.join(QStringLiteral(" | "))));
        // A ban left in place would stop bob from rejoining after the kick rows, and bobIn() would
        // time out there. It is lifted by the mask the server stored, not by the bare nick.
        if (key == QLatin1String("ban"))
            QVERIFY(app->irc().removeBan(channel, bobNick + QStringLiteral("!*@*")));
    }

    // "/ban" and "/unban" typed with the bare nick: the server keeps the ban as a mask, and the
    // unban lifts that one, so bob can come back.
    void typedUnbanLiftsTheBan()
    {
        // The least a dispatcher needs from its host: a target channel and a place for toasts. The
        // other calls do nothing, so what this case sees comes from the server's lines and the
        // toast list.
        struct Host : CommandHost
        {
            QString target;
            QStringList toasts;
            std::optional<QString> currentTarget() const override { return target; }
            bool isIrcOperator() const override { return false; }
            void showToast(const QString &text, int) override { toasts.append(text); }
            void showNoOperatorRights() override {}
            void openConversation(const std::optional<QString> &) override {}
            void joinChannel(const QString &, const std::optional<QString> &) override {}
            void logout(const QString &) override {}
            void showWhoisDialog(const QString &) override {}
            void showWhoList(const QString &, const QList<WhoEntry> &) override {}
            void showChannelList(const std::optional<QString> &,
                                 const QList<ChannelListEntry> &) override
            {}
            void showChannelUsers(const QString &) override {}
            void showCommandHelp() override {}
            void requestChannelSummary() override {}
            void sendText(const QString &) override {}
            void showAliasList(const QMap<QString, QString> &) override {}
        } h;
        // Normalised here because the same string is used to build the expected MODE lines, which
        // carry the channel in that form.
        h.target = IRCService::normalizeChannel(channel);
        ComposerActions actions(app->irc());
        CommandDispatcher dispatcher(actions, h);
        QVERIFY(bobIn(channel));
        bobLines.clear();
        dispatcher.handleSlashCommand(QStringLiteral("/ban ") + bobNick);
        const QString mask = bobNick + QStringLiteral("!*@*");
        QVERIFY(bobSaw(QStringLiteral(" MODE %1 +b :%2").arg(h.target, mask)));
        dispatcher.handleSlashCommand(QStringLiteral("/unban ") + bobNick);
        // The command named only the nick, yet the line must remove the full mask. A removal of
        // the bare nick would leave the stored ban in force.
        QVERIFY2(bobSaw(QStringLiteral(" MODE %1 -b :%2").arg(h.target, mask)),
                 qPrintable(bobLines.join(QStringLiteral(" | "))));
        QCOMPARE(h.toasts, (QStringList{QStringLiteral("Baneando %1...").arg(bobNick),
                                        QStringLiteral("Desbaneando %1...").arg(bobNick)}));
        // The practical proof: the server refuses a banned user's join, so leaving and coming back
        // succeeds only if the ban is really gone.
        QVERIFY(bob->partChannel(h.target));
        QTRY_VERIFY(!bob->isJoined(h.target));
        QVERIFY(bobIn(channel));
    }

    // Spaces are no topic: the dialog stays and nothing goes out.
    void blankTopicSendsNothing()
    {
        // Opens the row's dialog directly, without going through the options sheet.
        screen->actOnModerationRow(channel, bobNick, QStringLiteral("topic"));
        TopicDialog *d = nullptr;
        QTRY_VERIFY((d = visibleDialog<TopicDialog>()));
        d->field()->setPlainText(QStringLiteral("    "));
        d->changeButton()->click();
        QVERIFY(d->isVisible());
        // Still empty because the blank text was not accepted as a change.
        QVERIFY(d->confirmation().isEmpty());
    }

    // The menu's ban notice carries "Ver bans": the channel's list opens from it even after
    // another conversation was opened; the bans 367 sent fill it.
    void banNoticeOpensTheBanList()
    {
        screen->screenState().openChannel(channel);
        QVERIFY(bobIn(channel));
        UserOptionsSheet *sheet = openSheetOnBob();
        QVERIFY(sheet);
        auto *section = sheet->findChild<ModerationSection *>();
        QVERIFY(section && section->menuButton()->isVisible());
        QAction *ban = nullptr;
        // The menu is built once here and the action taken from it, found by its visible text.
        for (QAction *a : section->menuButton()->buildMenu()->actions()) {
            if (a->text() == QLatin1String("Banear"))
                ban = a;
        }
        QVERIFY(ban);
        bobLines.clear();
        ban->trigger();
        QTRY_VERIFY(!sheet->isVisible());
        QCOMPARE(screen->noticeText(), QStringLiteral("Usuario baneado: ") + bobNick);
        QPushButton *action = screen->noticeAction();
        QVERIFY(action && action->isVisible());
        QCOMPARE(action->accessibleName(), QStringLiteral("Ver bans"));
        const auto *notice = screen->findChild<QLabel *>(QStringLiteral("chatNotice"));
        QVERIFY(!action->geometry().intersects(notice->geometry()));
        const QString key = IRCService::normalizeChannel(channel);
        QVERIFY(bobSaw(QStringLiteral(" MODE %1 +b :%2!*@*").arg(key, bobNick)));
        saveSnapshot(screen.get(), QStringLiteral("ban_notice_action"));
        // Moves away from the channel on purpose: the notice's button must open the list of the
        // channel where the ban was made, not of the conversation now on screen.
        screen->screenState().openPrivateChat(bobNick);
        QTest::mouseClick(action, Qt::LeftButton);
        // The button works once: it is gone as soon as it has been used.
        QVERIFY(!screen->noticeAction());
        BanListDialog *list = nullptr;
        QTRY_VERIFY((list = visibleDialog<BanListDialog>()));
        QCOMPARE(list->channel(), key);
        // The dialog opens before the server has sent the list, so the rows are awaited, and the
        // emptiness test protects the call to first().
        QTRY_VERIFY_WITH_TIMEOUT(!list->rows().isEmpty() &&
                                     list->rows().first().mask == bobNick + QStringLiteral("!*@*"),
                                 8000);
        list->close();
        // Lifts the ban so that later cases can bring bob back, then returns to the channel they
        // expect to find open.
        QVERIFY(app->irc().removeBan(channel, bobNick + QStringLiteral("!*@*")));
        screen->screenState().openChannel(channel);
    }

    void privateChatHasNoSection()
    {
        screen->screenState().openPrivateChat(bobNick);
        UserOptionsSheet *sheet = openSheetOnBob();
        QVERIFY(sheet);
        // In a private chat the section is not created at all. In a channel without enough rank it
        // exists but is hidden, as the next case shows.
        QVERIFY(!sheet->findChild<ModerationSection *>());
        screen->screenState().openChannel(channel);
    }

    // Last: the app stays an IRC operator from here on.
    void voicedMemberSeesRowsOnlyAsOperator()
    {
        // bob founds a channel and gives the app voice there.
        const QString voiced = uniqueNick("#mv");
        bob->joinChannel(voiced);
        QTRY_VERIFY(bob->isJoined(IRCService::normalizeChannel(voiced)));
        screen->screenState().openChannel(voiced);
        // Both must be in before bob sets the mode, since a server gives voice only to a nick that
        // is present in the channel.
        QTRY_VERIFY(app->irc().isJoined(IRCService::normalizeChannel(voiced)));
        QVERIFY(bob->setMode(voiced, QStringLiteral("+v"), anaNick));
        QTRY_COMPARE(app->irc().chat(IRCService::normalizeChannel(voiced))->userRole(anaNick),
                     QStringLiteral("+"));
        UserOptionsSheet *sheet = openSheetOnBob();
        QVERIFY(sheet);
        auto *section = sheet->findChild<ModerationSection *>();
        QVERIFY(section);
        // Voice alone gives no moderation rows, so the section stays hidden.
        QVERIFY(!section->isVisible());
        QVERIFY(operUp(app->irc()));
        // The same section of the same open sheet appears once the app has become an IRC operator,
        // so it has to follow that change while it is on screen.
        QTRY_VERIFY(section->isVisible());
        // An IRC operator with voice is no channel moderator: no menu.
        QVERIFY(!section->menuButton()->isVisible());
    }

    // As an IRC operator the app sets its own rank with SAMODE; the local network's owner "~"
    // and admin "&" both reach ChanServ from the menu, a half-operator does not.
    void menuByLocalRank_data()
    {
        QTest::addColumn<QString>("modes"); // applied to the app's nick in the channel
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("chanServ");
        // Takes operator away and gives half-operator in one command, as "@" would otherwise still
        // be the rank shown.
        QTest::newRow("half-operator") << "-o+h" << "%" << false;
        QTest::newRow("admin") << "+a" << "&" << true;
        QTest::newRow("owner") << "+q" << "~" << true;
    }
    void menuByLocalRank()
    {
        QFETCH(QString, modes);
        QFETCH(QString, role);
        QFETCH(bool, chanServ);
        screen->screenState().openChannel(channel);
        QVERIFY(bobIn(channel));
        const QString key = IRCService::normalizeChannel(channel);
        // A mode command needs one nick per mode letter. "-o+h" has two letters, so the nick is
        // listed twice; "+a" has one, so it is listed once.
        QStringList args(modes.count(QRegularExpression(QStringLiteral("[a-z]"))), anaNick);
        QVERIFY(app->irc().sendRaw(
            QStringLiteral("SAMODE %1 %2 %3").arg(key, modes, args.join(u' '))));
        // The server's answer has to reach the app before the sheet opens, because the menu is
        // built from the rank the app knows.
        QTRY_COMPARE_WITH_TIMEOUT(app->irc().chat(key)->userRole(anaNick), role, 8000);
        UserOptionsSheet *sheet = openSheetOnBob();
        QVERIFY(sheet);
        auto *section = sheet->findChild<ModerationSection *>();
        QVERIFY(section && section->menuButton()->isVisible());
        QMenu *menu = section->menuButton()->buildMenu(); // the sheet owns it
        QAction *access = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->text() == QLatin1String("ChanServ ACCESS"))
                access = a;
        }
        // Both outcomes are tested: the half-operator must not find the entry, the admin and the
        // owner must.
        QCOMPARE(access != nullptr, chanServ);
        // The half-operator row ends here without restoring operator, so the rows and cases after
        // it start from that lower rank and go on through SAMODE.
        if (!access)
            return;
        saveSnapshot(sheet, QStringLiteral("moderator_menu_sheet"));
        access->trigger();
        ChanServDialog *d = nullptr;
        QTRY_VERIFY((d = visibleDialog<ChanServDialog>()));
        d->sendButton()->click();
        QVERIFY(!d->isVisible());
        // ChanServ's answer shows in its own conversation.
        QTRY_VERIFY_WITH_TIMEOUT(
            app->irc().chat(QStringLiteral("chanserv")) &&
                !app->irc().chat(QStringLiteral("chanserv"))->messages.isEmpty() &&
                app->irc().chat(QStringLiteral("chanserv"))->messages.last().nick.compare(
                    QLatin1String("ChanServ"), Qt::CaseInsensitive) == 0,
            8000);
        // Takes back only the mode this row gave: the last character of "+a" makes "-a", that of
        // "+q" makes "-q".
        app->irc().sendRaw(QStringLiteral("SAMODE %1 -%2 %3").arg(key, modes.right(1), anaNick));
    }

    // bob, owner ("~") of two channels the app shares with him, shows both on his profile.
    void ownerOfTwoChannelsOnTheProfile()
    {
        const QString second = uniqueNick("#mo");
        bob->joinChannel(second);
        QTRY_VERIFY(bob->isJoined(IRCService::normalizeChannel(second)));
        screen->screenState().openChannel(second);
        // The app must list bob in both channels, as the badge counts the ones it shares with him.
        QVERIFY(bobIn(channel) && bobIn(second));
        for (const QString &ch : {channel, second}) {
            const QString key = IRCService::normalizeChannel(ch);
            // SAMODE comes from the app as IRC operator, so it works whatever rank the app itself
            // holds in the channel.
            QVERIFY(app->irc().sendRaw(QStringLiteral("SAMODE %1 +q %2").arg(key, bobNick)));
            QTRY_COMPARE_WITH_TIMEOUT(app->irc().chat(key)->userRole(bobNick),
                                      QStringLiteral("~"), 8000);
        }
        screen->openProfile(bobNick);
        // The profile rebuilds its page when the user's record comes again: asked each time.
        auto title = [] {
            // Profile and badge are searched for on each call, because a pointer kept across a
            // rebuild could refer to a deleted badge. With no visible badge the result is an empty
            // string, which matches no expected start, so the wait goes on.
            ProfileScreen *profile = visibleDialog<ProfileScreen>();
            ChannelOwnerBadge *b = profile ? profile->findChild<ChannelOwnerBadge *>() : nullptr;
            return b && b->isVisible() ? b->title() + u'|' + b->channelsText() : QString();
        };
        const QString key = IRCService::normalizeChannel(second);
        // The bar in the expected text marks the end of the title, so the whole title has to match
        // and not just its beginning.
        QTRY_VERIFY_WITH_TIMEOUT(title().startsWith(QStringLiteral("Dueño de 2 canales|")),
                                 10000);
        QVERIFY(title().contains(key));
        saveSnapshot(visibleDialog<ProfileScreen>(), QStringLiteral("profile_owner_badge"));
        // He loses it in one: the badge follows.
        QVERIFY(app->irc().sendRaw(QStringLiteral("SAMODE %1 -q %2").arg(key, bobNick)));
        // With one of the two channels lost the wording changes to the singular, without the
        // profile being reopened.
        QTRY_VERIFY_WITH_TIMEOUT(title().startsWith(QStringLiteral("Dueño del canal|")), 8000);
        visibleDialog<ProfileScreen>()->close();
        // The owner rank in the main channel goes too. The kick case waits for bob's role to be
        // exactly "@", and a remaining "~" would be shown instead.
        app->irc().sendRaw(QStringLiteral("SAMODE %1 -q %2")
                               .arg(IRCService::normalizeChannel(channel), bobNick));
        screen->screenState().openChannel(channel);
    }

    // bob, made operator, kicks the app: the banner counts 10 to 0 and goes; a second kick's
    // banner goes at once on a tap.
    void kickedShowsTheBanner()
    {
        screen->screenState().openChannel(channel);
        QVERIFY(bobIn(channel));
        const QString key = IRCService::normalizeChannel(channel);
        QVERIFY(app->irc().sendRaw(QStringLiteral("SAMODE %1 +o %2").arg(key, bobNick)));
        // Read from bob's side, since he is the one about to kick: his client has then seen the
        // rank, so the server has already granted it.
        QTRY_COMPARE(bob->chat(key)->userRole(bobNick), QStringLiteral("@"));
        QVERIFY(bob->kick(channel, anaNick, QStringLiteral("por pesado")));
        KickBanner *banner = nullptr;
        QTRY_VERIFY((banner = KickBanner::current(screen.get())));
        QCOMPARE(banner->style().word, QStringLiteral("KICKEADO"));
        QCOMPARE(banner->style().emoji, QStringLiteral("👢"));
        QCOMPARE(banner->channel(), key);
        QCOMPARE(banner->reason(), QStringLiteral("por pesado"));
        QVERIFY(piecesApart(banner));
        QCOMPARE(banner->layout().stampScale, 1.0);
        // The listener is attached as soon as the banner is found, because the list checked at the
        // end has to begin with the first value, 10.
        QList<int> counted;
        connect(&banner->runner(), &EffectRunner::countdownChanged, this,
                [&counted](int n) { counted.append(n); });
        // The banner deletes itself when it ends, so this pointer turning null is the sign that it
        // has gone.
        QPointer<KickBanner> watched(banner);
        // Two values mean the countdown is really moving when the picture is taken.
        QTRY_VERIFY(counted.size() >= 2);
        saveSnapshot(screen.get(), QStringLiteral("kick_banner"));
        // The limit is long because nothing is clicked here: the countdown has to run to its end
        // by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!watched, 20000);
        // Eleven values, from 10 down to 0 inclusive, with none skipped or repeated.
        QCOMPARE(counted, (QList<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));

        // The smallest window: nothing of the banner covers another piece of it.
        screen->resize(760, 480);
        // The kick put the app out of the channel, so opening it again joins it. Bob never left
        // and still has the rank for a second kick.
        screen->screenState().openChannel(channel);
        QTRY_VERIFY(app->irc().isJoined(key));
        QVERIFY(bob->kick(channel, anaNick, QString()));
        QTRY_VERIFY((banner = KickBanner::current(screen.get())));
        QCOMPARE(banner->reason(), bobNick); // the server names the kicker
        // The banner covers the whole screen widget, so its pieces have to fit in 760 by 480.
        QCOMPARE(banner->size(), QSize(760, 480));
        QVERIFY(piecesApart(banner));
        // Points the watcher at the second banner; it was null since the first one ended.
        watched = banner;
        QTest::mouseClick(banner, Qt::LeftButton);
        // Closing begins with the click itself. The 3 s limit that follows, against 20 s for the
        // full countdown above, leaves time only for the closing.
        QVERIFY(banner->runner().isClosing());
        QTRY_VERIFY_WITH_TIMEOUT(!watched, 3000);
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots in the
// order they are declared, as the shared state requires.
QTEST_MAIN(TestChannelModerationIntegration)
#include "tst_channel_moderation_integration.moc"
