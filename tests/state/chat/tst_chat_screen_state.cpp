// The chat screen's shared state: opening and closing conversations, recents, favourites, the
// sidebar's own order and the reactions to the service's events.
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/chat_view_state.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/settings/privacy_settings.h"
#include "support/temp_home.h"

#include <QSignalSpy>
#include <QTest>

// Checks the chat screen's state object on top of a real AppState, with no connection made: tests
// call the state's methods or notify the service's listener lists directly, then read back values,
// signals and stored preferences. Most tests get their app from a helper that gives it a
// preferences file of its own. Where storage matters, a second state is built over the same app,
// because stored lists are read at construction. Names go in with mixed case throughout and are
// mostly expected back in lower case.
class TestChatScreenState : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Raised before each use, so the files are p1.json, p2.json and so on. With one shared name,
    // favourites or exclusions saved by one test could turn up in the next.
    int m_n = 0;

    // The caller owns the app. Each test declares it before the state built on it, so the state is
    // destroyed first.
    std::unique_ptr<AppState> makeApp()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/p%1.json").arg(++m_n);
        return std::make_unique<AppState>(std::move(o));
    }

private Q_SLOTS:
    void normalize_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The leading colon is dropped, the two hashes become one and the name is lower-cased:
        // ":##Sala" gives "#sala".
        QTest::newRow("colon and doubled hash") << ":##Sala"
                                                << "#sala";
        // A bare name gains its hash after trimming.
        QTest::newRow("blanks") << "  sala  "
                                << "#sala";
        QTest::newRow("upper case") << "#SALA"
                                    << "#sala";
        // Blanks alone must give an empty name and not a lone "#", so that callers can tell there
        // is nothing to open.
        QTest::newRow("empty") << "   "
                               << "";
    }
    void normalize()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(ChatScreenState::normalizeOpenName(input), expected);
    }

    void recents()
    {
        RecentConversations r;
        QSignalSpy changes(&r, &StateNotifier::changed);
        // Names compare without case, so "#A" is the entry already at the front. The second add
        // changes nothing and must not signal.
        r.add(QStringLiteral("#a"));
        r.add(QStringLiteral("#A"));
        QCOMPARE(changes.count(), 1);
        // Together with "#a" this feeds in 22 distinct names, more than the list holds. The
        // newest, "#c20", ends up first and the oldest, "#a", falls off the end.
        for (int i = 0; i < 21; ++i)
            r.add(QStringLiteral("#c%1").arg(i));
        QCOMPARE(r.value().size(), RecentConversations::kMax);
        QCOMPARE(r.value().first(), QStringLiteral("#c20"));
        QVERIFY(!r.value().contains(QStringLiteral("#a")));
        // Adding a known name again moves it to the front and leaves a single copy.
        r.add(QStringLiteral("#c5"));
        QCOMPARE(r.value().first(), QStringLiteral("#c5"));
        QCOMPARE(r.value().count(QStringLiteral("#c5")), 1);
        // Excluding does more than remove: the name is remembered, whatever its case, and the
        // plain add that follows is ignored.
        r.exclude(QStringLiteral("#C5"));
        QVERIFY(!r.value().contains(QStringLiteral("#c5")));
        r.add(QStringLiteral("#c5"));
        QVERIFY(!r.value().contains(QStringLiteral("#c5")));
    }

    void excludedRecentsAreStored()
    {
        auto app = makeApp();
        {
            // The inner block ends this state before the next is built, so the second one can know
            // of the exclusion only through the preferences.
            ChatScreenState s(*app);
            s.recents.exclude(QStringLiteral("#Vieja"));
        }
        QCOMPARE(app->preferences().getStringList(QLatin1String(RecentConversations::kExcludedKey)),
                 QStringList{"#vieja"});
        ChatScreenState again(*app);
        QVERIFY(again.recents.isExcluded(QStringLiteral("#VIEJA")));
    }

    void openingChannelsAndPrivates()
    {
        auto app = makeApp();
        ChatScreenState s(*app);
        // Counted under the normalized name while the channel is opened as ":##Sala". The count
        // reaches 0 only if opening normalizes before it clears.
        app->unseenCounts().increment(QStringLiteral("#sala"));
        s.openChannel(QStringLiteral(":##Sala"));
        QCOMPARE(s.openTarget(), QStringLiteral("#sala"));
        QCOMPARE(app->irc().currentChannel(), QStringLiteral("#sala"));
        QCOMPARE(s.recents.value(), QStringList{"#sala"});
        QCOMPARE(app->unseenCounts().count(QStringLiteral("#sala")), 0);
        // Opening also puts the channel on the service's list to restore, though nothing is
        // connected. That is what makes "#sala" the next conversation once the private is closed
        // below.
        QVERIFY(app->irc().restoreChannels().contains(QStringLiteral("#sala")));

        s.openPrivateChat(QStringLiteral("Ana"));
        // A private's name is lower-cased but gets no hash, and the missing hash is what sets it
        // apart from a channel.
        QCOMPARE(s.openTarget(), QStringLiteral("ana"));
        QVERIFY(app->irc().chat(QStringLiteral("ana")));
        QVERIFY(s.conversationNames().contains(QStringLiteral("ana")));
        QVERIFY(!s.openIsChannel());

        // Closing the private removes it and opens the next conversation (offline, the channel
        // that will be rejoined); a message brings it back.
        s.closeConversation(QStringLiteral("ana"));
        QVERIFY(!s.conversationNames().contains(QStringLiteral("ana")));
        QVERIFY(s.recents.isExcluded(QStringLiteral("ana")));
        QCOMPARE(s.openTarget(), QStringLiteral("#sala"));
        QVERIFY(!app->irc().chat(QStringLiteral("ana"))); // gone from the service too
        app->irc().ensureChat(QStringLiteral("ana"));     // as a new message from Ana does
        s.noteActivity(QStringLiteral("Ana"));
        QVERIFY(s.conversationNames().contains(QStringLiteral("ana")));
        // An empty name opens nothing.
        s.openChannel(QString());
        QCOMPARE(s.openTarget(), QStringLiteral("#sala"));
    }

    void initialTarget()
    {
        // Built by hand because the default channel has to be in the options before the AppState
        // exists.
        IRCService::Options irc;
        NetworkConfig net;
        net.defaultChannel = QStringLiteral("#Inicio");
        irc.network = net;
        AppStateOptions o;
        o.irc = irc;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/initial.json");
        AppState app(std::move(o));
        ChatScreenState s(app);
        // The target is reported as configured, "#Inicio"; lower-casing happens only when it is
        // opened.
        QCOMPARE(s.initialTarget(), QStringLiteral("#Inicio"));
        s.openInitialTarget();
        QVERIFY(s.initialChannelOpened());
        QCOMPARE(s.openTarget(), QStringLiteral("#inicio"));
        // The initial target opens once per state. With the current conversation cleared, a second
        // call must leave it empty and not bring the user back to "#inicio".
        s.setCurrent(std::nullopt);
        s.openInitialTarget();
        QCOMPARE(s.openTarget(), std::nullopt);
    }

    void serviceEvents()
    {
        auto app = makeApp();
        ChatScreenState s(*app);
        // A spy records only what is emitted after it is made, so all three come before the first
        // event.
        QSignalSpy notices(&s, &ChatScreenState::notice);
        QSignalSpy kicks(&s, &ChatScreenState::kicked);
        QSignalSpy refusals(&s, &ChatScreenState::joinRefused);
        app->irc().latencyListeners.notify(120);
        QCOMPARE(s.latency.value(), 120);
        // Zero is a valid measurement and only a negative value means no latency. A test for
        // "greater than zero" would lose this reading.
        app->irc().latencyListeners.notify(0); // a round trip of no time at all
        QCOMPARE(s.latency.value(), 0);
        app->irc().latencyListeners.notify(-1); // the link went
        QCOMPARE(s.latency.value(), std::nullopt);
        // One event has two effects: the stored nick changes and a single notice goes out, with
        // its text as first argument and 2000 as second.
        app->irc().ownNickListeners.notify(QStringLiteral("Lolita"));
        QCOMPARE(s.ownNick.value(), QStringLiteral("Lolita"));
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("Nick cambiado a Lolita"));
        QCOMPARE(notices.first().at(1).toInt(), 2000);

        // Kicked from the open channel with no other joined channel: it stays open.
        s.setCurrent(QStringLiteral("#sala"));
        app->irc().kickedListeners.notify(QStringLiteral("#sala"), QStringLiteral("fuera"));
        QCOMPARE(s.openTarget(), QStringLiteral("#sala"));
        QCOMPARE(kicks.count(), 1);
        app->irc().joinRefusedListeners.notify(QStringLiteral("#vip"), QStringLiteral("clave"),
                                               QStringLiteral("475"));
        QCOMPARE(refusals.count(), 1);
        QCOMPARE(refusals.first().at(2).toString(), QStringLiteral("475"));
    }

    void favouritesAndOrder()
    {
        auto app = makeApp();
        ChatScreenState s(*app);
        s.toggleFavourite(QStringLiteral("#Sala"));
        QVERIFY(s.favourites.value().contains(QStringLiteral("#sala")));
        QCOMPARE(app->preferences().getStringList(QLatin1String(ChatScreenState::kFavouritesKey)),
                 QStringList{"#sala"});
        // Taking a favourite away also records it in a separate excluded list, which the next
        // state applies when it loads its favourites.
        s.toggleFavourite(QStringLiteral("#sala"));
        QVERIFY(s.favourites.value().isEmpty());
        QCOMPARE(app->preferences().getStringList(
                     QLatin1String(ChatScreenState::kFavouritesExcludedKey)),
                 QStringList{"#sala"});

        // #b dragged above #a; an older entry of another section is kept after them.
        app->preferences().setStringList(QLatin1String(ChatScreenState::kSidebarOrderKey), {"ana"});
        // A second state is needed because the order was written to the preferences after the
        // first one had been built.
        ChatScreenState t(*app);
        // The arguments are the section as shown, the dragged name and the name it lands on. "#B"
        // matches "#b", which moves before "#a" to give #b, #a, #c; "ana", known only from the
        // stored order, follows.
        t.dropInSection({"#a", "#b", "#c"}, QStringLiteral("#B"), QStringLiteral("#a"));
        QCOMPARE(t.sidebarOrder.value(), (QStringList{"#b", "#a", "#c", "ana"}));
        QCOMPARE(app->preferences().getStringList(QLatin1String(ChatScreenState::kSidebarOrderKey)),
                 (QStringList{"#b", "#a", "#c", "ana"}));
        t.setArchived(QStringLiteral("Ana"), true);
        QCOMPARE(app->preferences().getStringList(QLatin1String(ChatScreenState::kArchivedKey)),
                 QStringList{"ana"});
    }

    void excludedFavouritesDroppedAtStart()
    {
        auto app = makeApp();
        PreferenceStore &p = app->preferences();
        const QLatin1String key(ChatScreenState::kFavouritesKey);
        p.setStringList(QLatin1String(ChatScreenState::kFavouritesExcludedKey), {"#viejo"});
        // Nothing excluded in it: read as it is, not written back.
        p.setStringList(key, {"#Sala", "ana"});
        {
            ChatScreenState s(*app);
            QCOMPARE(s.favourites.value(), (QSet<QString>{"#sala", "ana"}));
            QCOMPARE(p.getStringList(key), (QStringList{"#Sala", "ana"}));
        }
        // "#VIEJO" matches the excluded "#viejo" despite its case, so this time the list is
        // written back. The whole list is saved in lower case, which also turns "#Sala" into
        // "#sala".
        p.setStringList(key, {"#Sala", "#VIEJO", "ana"});
        ChatScreenState s(*app);
        QCOMPARE(s.favourites.value(), (QSet<QString>{"#sala", "ana"}));
        QCOMPARE(p.getStringList(key), (QStringList{"#sala", "ana"}));
    }

    void closingAllPrivatesKeepsHistoryUnlessConfirmed()
    {
        auto app = makeApp();
        ChatScreenState s(*app);
        // One private line and one channel line, so the counts below show which of them was
        // deleted.
        app->messages().setMessages({ChatMessage("ana", "ana", "hola", Timestamp::now()),
                                     ChatMessage("beto", "#sala", "buenas", Timestamp::now())});
        s.openPrivateChat(QStringLiteral("ana"));
        s.openPrivateChat(QStringLiteral("carla"));
        s.recents.add(QStringLiteral("#sala"));
        // False keeps the message history. "carla", named in the second argument, stays in
        // recents, while "ana" is removed and excluded.
        s.closeAllPrivates(false, {"carla"});
        // Being in recents does not make a conversation: "#sala" and "carla" are both still there,
        // yet no names are listed.
        QVERIFY(s.conversationNames().isEmpty());
        QCOMPARE(app->messages().messages().size(), 2);
        QVERIFY(s.recents.value().contains(QStringLiteral("carla")));
        QVERIFY(!s.recents.value().contains(QStringLiteral("ana")));
        QVERIFY(s.recents.isExcluded(QStringLiteral("ana")));
        // Here "#sala" was only added to recents and never opened, so there is no channel to fall
        // back on and nothing is open.
        QCOMPARE(s.openTarget(), std::nullopt);

        // True deletes private history even though the privates are closed already: two messages
        // become one, the channel's.
        s.closeAllPrivates(true);
        QCOMPARE(app->messages().messages().size(), 1);
        QCOMPARE(app->messages().messages().first().channel, QStringLiteral("#sala"));
    }

    void settingsFollowTheNotifiers()
    {
        auto app = makeApp();
        ChatScreenState s(*app);
        QVERIFY(!s.settings.value().doNotDisturb);
        QVERIFY(s.settings.value().systemNotifications);
        QCOMPARE(s.settings.value().mentionSound, MentionSound::cuack);
        NotificationSettingsNotifier &n = app->notificationSettings();
        n.setDoNotDisturb(true);
        n.setMentionSound(MentionSound::systemClick);
        n.setChannelLevel(QStringLiteral("#Sala"), NotificationLevel::allMessages);
        n.setChannelLevel(QStringLiteral("ana"), NotificationLevel::muted);
        // Only the muted users are named in this update. The checks below show that do-not-disturb
        // and the mention sound set earlier survive it.
        n.update({.mutedUsers = QSet<QString>{QStringLiteral("beto")}});
        // Blocked users come from the privacy settings, a different notifier, yet they end up in
        // the same settings value.
        app->privacySettings().blockUser(QStringLiteral("Troll"));
        const IncomingMessageSettings &v = s.settings.value();
        QVERIFY(v.doNotDisturb);
        QCOMPARE(v.mentionSound, MentionSound::systemClick);
        QCOMPARE(levelForTarget(v, QStringLiteral("#sala")), NotificationLevel::allMessages);
        QCOMPARE(levelForTarget(v, QStringLiteral("ANA")), NotificationLevel::muted);
        // A target with no level of its own falls back to mentions only.
        QCOMPARE(levelForTarget(v, QStringLiteral("#otro")), NotificationLevel::mentionsOnly);
        QVERIFY(isMutedUser(v, QStringLiteral("BETO")));
        QVERIFY(isBlockedUser(v, QStringLiteral("TROLL")));
    }
};

// Runs the private slots as tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestChatScreenState)
#include "tst_chat_screen_state.moc"
