// The notification settings record and the privacy settings: stored forms, loading rules and
// what comes back after a restart.
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/messages_notifier.h"
#include "state/history/chat_history.h"
#include "state/history/history_enabled_notifier.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/settings/privacy_settings.h"
#include "support/temp_home.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Writes settings through the notifiers or straight into a preference store, then reads them back
// from the record, the store or a second notifier on the same file. Notifiers work on a reference
// to their store, so a test opens the store first and keeps it alive longer. Stored texts and
// in-memory values are checked separately, since their names differ, as with "all" and
// allMessages. The last test goes through a whole AppState, where privacy and history switches
// together decide what is written.
class TestNotificationSettings : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Raised before use, so files are named n-1.json, n-2.json and so on, and no test finds keys
    // left by another.
    int m_files = 0;

    QString freshPath()
    {
        return m_home.configPath() + QStringLiteral("/n-%1.json").arg(++m_files);
    }

    // Loads at once, also when the file does not exist yet, as with a fresh path. The caller owns
    // the store and must keep it longer than the notifiers built on it.
    static std::unique_ptr<PreferenceStore> open(const QString &path)
    {
        auto p = std::make_unique<PreferenceStore>(path);
        p->load();
        return p;
    }

private Q_SLOTS:
    void defaultsWithAnEmptyStore()
    {
        auto p = open(freshPath());
        NotificationSettingsNotifier n(*p);
        // Loading from nothing must equal a default-built record. The lines below also pin single
        // defaults, because this comparison would still pass if a default changed on both sides.
        QCOMPARE(n.value(), NotificationSettings{});
        QCOMPARE(n.value().mentionSound, MentionSound::cuack);
        QCOMPARE(n.value().sendSound, MentionSound::systemClick);
        QCOMPARE(n.value().timestampPosition, MessageTimestampPosition::beforeNick);
        QVERIFY(n.value().systemNotifications);
        // A channel without an entry counts as mentionsOnly. That differs from an entry with an
        // unknown text, which loads as allMessages.
        QCOMPARE(n.levelFor(QStringLiteral("#nueva")), NotificationLevel::mentionsOnly);
    }

    // Each row puts a raw text under one key and names the member it should load as. The fallback
    // for an unknown text belongs to the key: "beep" becomes cuack for mentions but systemClick
    // for sending.
    void storedTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("loaded");
        const QString level = QLatin1String(NotificationSettings::kChannelLevelsKey);
        QTest::newRow("level mentions") << level << R"({"#a":"mentions"})"
                                        << "mentionsOnly";
        QTest::newRow("level muted") << level << R"({"#a":"muted"})"
                                     << "muted";
        QTest::newRow("level unknown is all") << level << R"({"#a":"loud"})"
                                              << "allMessages";
        // Text that isn't a JSON object gives an empty map, reported as "none" by the test.
        QTest::newRow("levels not an object") << level << "[no es un objeto"
                                              << "none";
        const QString mention = QLatin1String(NotificationSettings::kMentionSoundKey);
        QTest::newRow("mention alert") << mention << "alert"
                                       << "systemAlert";
        QTest::newRow("mention click") << mention << "click"
                                       << "systemClick";
        QTest::newRow("mention other is cuack") << mention << "beep"
                                                << "cuack";
        const QString send = QLatin1String(NotificationSettings::kSendSoundKey);
        QTest::newRow("send cuack") << send << "cuack"
                                    << "cuack";
        QTest::newRow("send other is click") << send << "beep"
                                             << "systemClick";
        const QString time = QLatin1String(NotificationSettings::kTimestampPositionKey);
        QTest::newRow("time afterMessage") << time << "afterMessage"
                                           << "afterMessage";
        // An unknown text gives afterNick, although an absent key gives beforeNick, so the two
        // cases must not be merged when loading.
        QTest::newRow("time other is afterNick") << time << "x"
                                                 << "afterNick";
        const QString avatar = QLatin1String(NotificationSettings::kChannelAvatarPositionKey);
        QTest::newRow("avatar hidden") << avatar << "hidden"
                                       << "hidden";
        QTest::newRow("avatar other is left") << avatar << "up"
                                              << "left";
        const QString actions = QLatin1String(NotificationSettings::kCustomActionsKey);
        QTest::newRow("actions") << actions << R"([{"emoji":"👋","label":"Hola"}])"
                                 << "👋Hola";
        // An action whose emoji is a number and whose label is absent is dropped, which leaves the
        // joined text empty.
        QTest::newRow("actions damaged") << actions << R"([{"emoji":1}])"
                                         << "";
    }
    void storedTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, loaded);
        auto p = open(freshPath());
        // The text must be in the store before the notifier is built, because the record is read
        // straight after construction.
        p->setString(key, stored);
        const NotificationSettings s = NotificationSettingsNotifier(*p).value();
        QString got;
        // Turns the loaded value into text so that one column serves different enums. The empty
        // map is tested first, since value() on it would return a default level and hide the
        // missing entry.
        if (key == QLatin1String(NotificationSettings::kChannelLevelsKey))
            got = s.channelLevels.isEmpty() ? QStringLiteral("none")
                                            : QString(memberName(s.channelLevels.value("#a")));
        else if (key == QLatin1String(NotificationSettings::kMentionSoundKey))
            got = memberName(s.mentionSound);
        else if (key == QLatin1String(NotificationSettings::kSendSoundKey))
            got = memberName(s.sendSound);
        else if (key == QLatin1String(NotificationSettings::kTimestampPositionKey))
            got = memberName(s.timestampPosition);
        else if (key == QLatin1String(NotificationSettings::kChannelAvatarPositionKey))
            got = memberName(s.channelAvatarPosition);
        else
            for (const CustomAction &a : s.customActions)
                got += a.emoji + a.label;
        QCOMPARE(got, loaded);
    }

    // Every setter stores at once; a second run on the same file sees the same record.
    void everyChangeComesBackAfterARestart()
    {
        // The first store and notifier live in an inner block, so they are gone before the file is
        // opened again, as in a real restart.
        const QString path = freshPath();
        NotificationSettings before;
        {
            auto p = open(path);
            NotificationSettingsNotifier n(*p);
            // The toggles move each switch away from its default. A setter that failed to store
            // would then show up as a difference after the reload.
            n.toggleSoundPrivates();
            n.toggleSoundMentions();
            n.toggleSoundJoinPart();
            n.toggleConnectionMusic();
            n.toggleSystemNotifications();
            n.setDoNotDisturb(true);
            n.setMentionSound(MentionSound::systemAlert);
            // One plain word and one expression between slashes, where the trailing i makes it
            // ignore case. The second is matched below against "Deploy   OK", three spaces
            // included.
            n.setCustomHighlights({QStringLiteral("ejemplo"), QStringLiteral("/deploy\\s+ok/i")});
            n.setChannelLevel(QStringLiteral("#Sala"), NotificationLevel::muted);
            // Only the fields named in the update change. The age set here must survive the next
            // update, which does not mention it.
            n.update({.nickColor = 0x7f112233, .age = 30, .birthdayDay = 4});
            // The colour is an optional inside an optional: the outer one says that the field
            // changes, the empty inner one that it is cleared. Leaving the field out would keep
            // the old colour.
            n.update({.nickColor = std::make_optional(std::optional<int>()),
                      .gender = QStringLiteral("x")});
            before = n.value();
            // Clearing a colour removes its key, so the next load finds nothing instead of a
            // placeholder number.
            QVERIFY(!p->contains(QLatin1String(NotificationSettings::kNickColorKey)));
            QCOMPARE(p->getInt(QLatin1String(NotificationSettings::kAgeKey)), 30);
            // The file is complete only after the flush, so it comes before the store is closed
            // and read again.
            QVERIFY(p->flush());
        }
        auto p = open(path);
        NotificationSettingsNotifier again(*p);
        QCOMPARE(again.value(), before);
        // Set as "#Sala" and asked for as "#SALA": the lookup ignores case, like the stored key.
        QCOMPARE(again.levelFor(QStringLiteral("#SALA")), NotificationLevel::muted);
        QVERIFY(again.highlights().matches(QStringLiteral("el Deploy   OK salió")));
        QVERIFY(!again.value().nickColor);
        QCOMPARE(again.value().age, 30);
    }

    // The chat levels go alone under their key, keyed by the lower-cased name.
    void channelLevelAloneUnderItsKey()
    {
        auto p = open(freshPath());
        NotificationSettingsNotifier n(*p);
        n.setChannelLevel(QStringLiteral("#Sala"), NotificationLevel::allMessages);
        // The same chat in another spelling must land on the same entry, not add a second one.
        n.setChannelLevel(QStringLiteral("#sala"), NotificationLevel::allMessages);
        // Exactly one key exists afterwards, so setting a level does not write the rest of the
        // record with its defaults.
        QCOMPARE(p->keys(), QStringList{NotificationSettings::kChannelLevelsKey});
        QCOMPARE(p->getString(QLatin1String(NotificationSettings::kChannelLevelsKey)),
                 QStringLiteral(R"({"#sala":"all"})"));
    }

    // Starts from an allowed combination and changes one switch per row, so each of them is shown
    // to block the music alone.
    void connectionMusic_data()
    {
        QTest::addColumn<bool>("music");
        QTest::addColumn<bool>("sounds");
        QTest::addColumn<bool>("dnd");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("defaults") << true << true << false << true;
        QTest::newRow("music off") << false << true << false << false;
        QTest::newRow("sounds off") << true << false << false << false;
        QTest::newRow("do not disturb") << true << true << true << false;
    }
    void connectionMusic()
    {
        QFETCH(bool, music);
        QFETCH(bool, sounds);
        QFETCH(bool, dnd);
        QFETCH(bool, allowed);
        auto p = open(freshPath());
        NotificationSettingsNotifier n(*p);
        n.update({.doNotDisturb = dnd, .soundsEnabled = sounds, .connectionMusic = music});
        QCOMPARE(n.isConnectionMusicAllowed(), allowed);
    }

    void nickAuraRevision()
    {
        auto p = open(freshPath());
        NotificationSettingsNotifier n(*p);
        n.setNickAura(QStringLiteral("heart"));
        // Setting the same aura again does not raise the revision. Two calls with "heart" give 1,
        // then "fire" gives 2.
        n.setNickAura(QStringLiteral("heart"));
        QCOMPARE(n.value().nickAuraRevision, 1);
        n.setNickAura(QStringLiteral("fire"));
        QCOMPARE(n.value().nickAuraRevision, 2);
        QCOMPARE(p->getString(QLatin1String(NotificationSettings::kNickAuraKey)),
                 QStringLiteral("fire"));
    }

    // The list is compiled when it changes; a broken expression is skipped.
    void highlightsFollowTheList()
    {
        auto p = open(freshPath());
        NotificationSettingsNotifier n(*p);
        QVERIFY(!n.highlights().matches(QStringLiteral("algo importante")));
        // "/[/" holds an unclosed character class and can't compile. It comes first to show that
        // the entries after it still work.
        n.setCustomHighlights({QStringLiteral("/[/"), QStringLiteral("importante")});
        QVERIFY(n.highlights().matches(QStringLiteral("algo importante")));
        // A plain word matches as a whole word: "importante" is not found inside "importantes".
        QVERIFY(!n.highlights().matches(QStringLiteral("algo importantes")));
        // An empty list must also drop what was compiled before, or the old word would go on
        // matching.
        n.setCustomHighlights({});
        QVERIFY(!n.highlights().matches(QStringLiteral("algo importante")));
    }

    void privacyIncognito()
    {
        const QString path = freshPath();
        {
            auto p = open(path);
            PrivacySettings s(*p);
            QVERIFY(s.saveHistory());
            s.setIncognito(true);
            QVERIFY(!s.saveHistory());
            // The fallback passed here is true, so the check fails if the key is missing and not
            // just if it holds the wrong value.
            QCOMPARE(p->getBool(QLatin1String(PrivacySettings::kSaveHistoryKey), true), false);
            QVERIFY(p->getBool(QLatin1String(PrivacySettings::kIncognitoKey)));
            s.setSaveHistory(true); // refused while incognito
            QVERIFY(!s.saveHistory());
            // Leaving incognito does not switch saving back on. The user has to do that, as the
            // next lines show.
            s.setIncognito(false);
            QVERIFY(!s.saveHistory());
            s.setSaveHistory(true);
            s.setHideTyping(true);
            s.setAllowWhois(false);
            s.blockUser(QStringLiteral("Troll"));
            // Names are kept in lower case, so a second spelling adds no entry, and "Otro" below
            // takes out "otro".
            s.blockUser(QStringLiteral("TROLL"));
            s.blockUser(QStringLiteral("otro"));
            s.unblockUser(QStringLiteral("Otro"));
            s.allowUser(QStringLiteral("Ana"));
            QCOMPARE(s.blockedUsers(), QStringList{QStringLiteral("troll")});
            QVERIFY(s.isBlocked(QStringLiteral("tRoLl")));
            QVERIFY(p->flush());
        }
        // Opened from the same file after the block above has closed its own store, so these
        // values come from disk.
        auto p = open(path);
        PrivacySettings again(*p);
        QVERIFY(!again.incognito());
        QVERIFY(again.saveHistory());
        QVERIFY(again.hideTyping());
        QVERIFY(!again.allowWhois());
        QCOMPARE(again.blockedUsers(), QStringList{QStringLiteral("troll")});
        QCOMPARE(again.allowedUsers(), QStringList{QStringLiteral("ana")});
    }

    // History files and the stored message list change only while both switches allow it.
    void historyWritesFollowBothSwitches_data()
    {
        // The written column holds for both places at once: the chat's file and the message list
        // kept in the preferences.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("written");
        // An empty change matches no branch below. This row proves that writing works at all,
        // without which the false rows would mean nothing.
        QTest::newRow("both on") << "" << true;
        QTest::newRow("saving off in privacy") << "privacy" << false;
        QTest::newRow("incognito") << "incognito" << false;
        QTest::newRow("history off") << "history" << false;
    }
    void historyWritesFollowBothSwitches()
    {
        QFETCH(QString, change);
        QFETCH(bool, written);
        // Each row gets its own home, so the file written by the first row can't be counted in a
        // later one.
        TempHome home;
        AppStateOptions o;
        o.preferencesPath = home.configPath() + QStringLiteral("/p.json");
        AppState app(std::move(o));
        // The switch is set before the message arrives, as the rows are about what gets written,
        // not about removing what is already stored.
        if (change == QLatin1String("privacy"))
            app.privacySettings().setSaveHistory(false);
        else if (change == QLatin1String("incognito"))
            app.privacySettings().setIncognito(true);
        else if (change == QLatin1String("history"))
            app.historyEnabled().set(false);
        const ChatMessage m(QStringLiteral("ana"), QStringLiteral("#sala"), QStringLiteral("hola"),
                            Timestamp::now());
        // Two separate paths lead to disk: this one feeds the chat files, and the message list
        // below stores itself under its own key. Both have to ask the switches.
        app.history().saveMessage(QStringLiteral("irc.example.org"), m);
        app.messages().onMessage(m);
        app.messages().saveHistoryNow();
        // Pending chat lines are forced out before the folder is listed. Otherwise an empty folder
        // could just mean that the write was still waiting.
        app.chatHistory().flush();
        const QString dir = app.chatHistory().directory();
        QCOMPARE(!QDir(dir).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty(), written);
        QCOMPARE(app.preferences().contains(QLatin1String(MessagesNotifier::kKey)), written);
    }
};

QTEST_GUILESS_MAIN(TestNotificationSettings)
#include "tst_notification_settings.moc"
