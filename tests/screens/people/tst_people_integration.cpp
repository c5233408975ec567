// WHOIS, WHO and LIST from the chat screen against the local network: another user over TLS,
// away and IRC operator, as the WHOIS dialog shows them; /who of two channels at once; the
// browser listing a channel made for the test and joining it.
#include "screens/chat/chat_screen.h"
#include "screens/people/channel_list_dialogs.h"
#include "screens/chat/sidebar_panel.h"
#include "screens/people/whois_dialog.h"
#include "state/people/user_search.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/composer/command_dispatcher.h"
#include "state/composer/composer_actions.h"
#include "support/away_operator_scene.h"
#include "support/irc_test_kit.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"

#include <QApplication>
#include <QListView>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

// Sets up one scene in initTestCase and runs the cases against it: app and screen belong to the
// user under test, while bob is a second connected client whose topic, privates and joins give
// that user something to see. Requests go out through the app's IRC service or the screen, and the
// answers come back through the event loop, so the cases poll with timeouts. Qt Test runs the
// slots in the order they are declared, and state carries over between them. The channel browser
// case needs Bob to be alone in the channel, so it has to run before anything joins the app to it.
class TestPeopleIntegration : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Declared ahead of the references below, which bind to its members.
    AwayOperatorScene scene;
    // The scene's parts under the names the cases use.
    QString &host = scene.host;
    std::unique_ptr<AppState> &app = scene.app;
    // This aliases the scene's owning pointer. When userSearchAndMutedPrivates assigns a new
    // ChatScreen here, the scene holds the new one as well.
    std::unique_ptr<ChatScreen> &screen = scene.screen;
    std::unique_ptr<IRCService> &bob = scene.bob;
    QString &anaNick = scene.anaNick;
    QString &bobNick = scene.bobNick;
    QString &channel = scene.channel;

private Q_SLOTS:
    void initTestCase()
    {
        // An empty string means the scene is up. QFAIL leaves the function at once, and a failed
        // initTestCase keeps Qt Test from running the cases on a half-built scene.
        const QString failed =
            scene.start(m_home.configPath() + QStringLiteral("/people.json"), "pa", "pb", "#pq");
        if (!failed.isEmpty())
            QFAIL(qPrintable(failed));
        // browserListsAndJoins expects exactly this topic on the channel's card.
        QVERIFY(bob->sendRaw(QStringLiteral("TOPIC %1 :Sala de pruebas").arg(channel)));
    }
    void cleanupTestCase() { scene.stop(); }
    void cleanup()
    {
        // Runs after failed cases too, so visibleDialog in the next case cannot pick up a dialog
        // left open by this one.
        closeOpenDialogs();
    }

    void whoisOfASecureAwayOperator()
    {
        app->irc().sendWhois(bobNick);
        screen->showWhoisDialog(bobNick);
        WhoisDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = visibleDialog<WhoisDialog>()), 8000);
        // The texts are read once, with no further wait, so the record has to be complete by the
        // time the dialog is visible.
        const QStringList texts = dialog->shownTexts();
        for (const QString &t :
             {QStringLiteral("Conexión: Segura (SSL/TLS)"), QStringLiteral("Estado: Ausente"),
              QStringLiteral("Mensaje ausente: en la radio"),
              QStringLiteral("Staff / Operador IRC"), QStringLiteral("Canales (1)")})
            QVERIFY2(texts.contains(t), qPrintable(t + QStringLiteral(" in ") + texts.join('|')));
        // Bob's channel is accepted with or without the operator sign in front, since this case is
        // not about his status there.
        QVERIFY(texts.contains(IRCService::normalizeChannel(channel)) ||
                texts.contains(u'@' + IRCService::normalizeChannel(channel)));
        saveSnapshot(dialog, QStringLiteral("whois_dialog_network"));
    }

    void whoisOfNobodyShowsAnEmptyRecord()
    {
        const QString nobody = uniqueNick("nadie");
        app->irc().sendWhois(nobody);
        screen->showWhoisDialog(nobody);
        WhoisDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = visibleDialog<WhoisDialog>()), 8000);
        // The whole list is compared, so any extra row, such as an empty host or channel section,
        // fails the case.
        QCOMPARE(dialog->shownTexts(),
                 (QStringList{nobody, QStringLiteral("Información de conexión")}));
    }

    void browserListsAndJoins()
    {
        screen->openChannelBrowser();
        // There is no polling here: the browser has to be visible as soon as openChannelBrowser
        // returns, and only its list may arrive later.
        ChannelListBrowser *b = visibleDialog<ChannelListBrowser>();
        QVERIFY(b);
        const QString wanted = IRCService::normalizeChannel(channel);
        QTRY_VERIFY_WITH_TIMEOUT(!b->isLoading(), 8000);
        // The leading # is dropped and the rest upper-cased, so a channel "#pqx" is searched as
        // "PQX". The filter has to match without the prefix and without regard to case.
        typeInto(b->searchField(), wanted.mid(1).toUpper());
        QCOMPARE(b->list().shown().size(), 1);
        QCOMPARE(b->list().shown().first().topic, QStringLiteral("Sala de pruebas"));
        // The one user is Bob. If the app had joined the channel earlier, the count would be 2.
        QCOMPARE(b->list().shown().first().users, 1);
        // From the keyboard: the card under the cursor, then Enter.
        b->cards()->setFocus();
        b->cards()->setCurrentIndex(b->cards()->model()->index(0, 0));
        QTest::keyClick(b->cards(), Qt::Key_Return);
        QTRY_VERIFY(app->irc().isJoined(wanted));
        QCOMPARE(screen->screenState().openTarget(), std::optional<QString>(wanted));
    }

    // "Buscar Usuario" finds the other user; with the privates muted their private does not
    // show, the switch holds for a new start of the app, and off again it shows.
    void userSearchAndMutedPrivates()
    {
        UserSearch search(app->irc());
        // Searched in capitals, yet the result must carry the nick as Bob spells it.
        search.searchUser(bobNick.toUpper());
        QTRY_VERIFY_WITH_TIMEOUT(!search.isSearching(), 8000);
        QVERIFY(search.result());
        QCOMPARE(search.result()->nick, bobNick);
        QVERIFY(search.result()->host);

        auto shown = [this](const QString &text) {
            // Private chats are looked up by the lower-case nick. A chat that does not exist
            // counts as "not shown", so a muted private passes whether or not a conversation was
            // created.
            const ChatChannel *chat = app->irc().chat(bobNick.toLower());
            if (!chat)
                return false;
            for (const ChatMessage &m : chat->messages) {
                if (m.message == text)
                    return true;
            }
            return false;
        };
        // The answer to a WHOIS sent after the private comes after it on the same connection.
        auto privateThenWhois = [&](const QString &text) {
            // A failed check in this lambda returns only from the lambda; the case itself goes on
            // to its next line.
            QVERIFY(bob->sendRaw(QStringLiteral("PRIVMSG %1 :%2").arg(anaNick, text)));
            // Bob's client queues its lines. The WHOIS leaves on the app's own connection, so it
            // could overtake a private still waiting in Bob's queue and its answer would prove
            // nothing.
            QTRY_VERIFY(bob->sendThrottle().queuedCount() == 0);
            search.searchUser(bobNick);
            QTRY_VERIFY_WITH_TIMEOUT(!search.isSearching(), 8000);
        };
        // Emitting the list's signal stands in for the user flipping the switch.
        Q_EMIT screen->sidebar()->list()->mutePrivatesToggled(true);
        privateThenWhois(QStringLiteral("silencio uno"));
        QVERIFY(!shown(QStringLiteral("silencio uno")));

        // A new start of the screen takes the stored switch.
        app->irc().setIgnoreAllPrivates(false);
        screen = std::make_unique<ChatScreen>(*app);
        screen->show();
        // The flag was cleared just before the new screen was built, so finding it set shows that
        // the stored preference was applied again.
        QVERIFY(app->irc().ignoreAllPrivateMessages);
        privateThenWhois(QStringLiteral("silencio dos"));
        QVERIFY(!shown(QStringLiteral("silencio dos")));

        Q_EMIT screen->sidebar()->list()->mutePrivatesToggled(false);
        // No WHOIS is needed as a marker here: the message is expected to arrive, so polling for
        // it is enough.
        QVERIFY(bob->sendRaw(QStringLiteral("PRIVMSG %1 :ya se oye").arg(anaNick)));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("ya se oye")), 8000);
    }

    void twoWhoAtOnce()
    {
        // A second channel with Bob alone.
        app->irc().joinChannel(channel);
        // Joins here even though the browser case may have done so already, so that this case can
        // also run alone.
        QTRY_VERIFY(app->irc().isJoined(IRCService::normalizeChannel(channel)));
        const QString other = uniqueNick("#pr");
        bob->joinChannel(other);
        QTRY_VERIFY(bob->isJoined(IRCService::normalizeChannel(other)));

        // Records each WHO answer as its target and nicks, and ignores every other command
        // callback. The nicks are sorted because the order of the server's replies is not part of
        // what is checked.
        struct Host : CommandHost
        {
            QList<std::pair<QString, QStringList>> lists;
            std::optional<QString> currentTarget() const override { return std::nullopt; }
            bool isIrcOperator() const override { return false; }
            void showToast(const QString &, int) override {}
            void showNoOperatorRights() override {}
            void openConversation(const std::optional<QString> &) override {}
            void joinChannel(const QString &, const std::optional<QString> &) override {}
            void logout(const QString &) override {}
            void showWhoisDialog(const QString &) override {}
            void showWhoList(const QString &t, const QList<WhoEntry> &entries) override
            {
                QStringList nicks;
                for (const WhoEntry &e : entries)
                    nicks.append(e.nick);
                nicks.sort(Qt::CaseInsensitive);
                lists.append({t, nicks});
            }
            void showChannelList(const std::optional<QString> &,
                                 const QList<ChannelListEntry> &) override
            {}
            void showChannelUsers(const QString &) override {}
            void showCommandHelp() override {}
            void requestChannelSummary() override {}
            void sendText(const QString &) override {}
            void showAliasList(const QMap<QString, QString> &) override {}
        } h;
        ComposerActions actions(app->irc());
        CommandDispatcher dispatcher(actions, h);
        // Both commands go out with no wait between them, so the second is asked while the first
        // is still unanswered.
        dispatcher.handleSlashCommand(QStringLiteral("/who ") + channel);
        dispatcher.handleSlashCommand(QStringLiteral("/who ") + other);
        QTRY_COMPARE_WITH_TIMEOUT(h.lists.size(), 2, 8000);
        QStringList both{anaNick, bobNick};
        both.sort(Qt::CaseInsensitive);
        // The channels have different members, so mixed answers would show: the first list must
        // hold both nicks and the second only Bob's. The order of the lists must also follow the
        // order of the commands.
        QCOMPARE(h.lists.at(0), (std::pair<QString, QStringList>{channel, both}));
        QCOMPARE(h.lists.at(1), (std::pair<QString, QStringList>{other, {bobNick}}));
    }
};

QTEST_MAIN(TestPeopleIntegration)
#include "tst_people_integration.moc"
