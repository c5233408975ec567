// From one incoming message to its sound, system notification, badge step and unseen count.
#include "base/log.h"
#include "base/platform_sources.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/app/system_notifier.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/chat_view_state.h"
#include "state/chat/incoming_message_handler.h"
#include "state/chat/mention_sound_player.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/settings/privacy_settings.h"
#include "support/recording_alerts.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/log_sink.h"

#include <QTest>
#include <stdexcept>

namespace {

// Fields that the four arguments do not cover keep the constructor's defaults. A test that needs a
// system line therefore sets isSystem on the result itself, as onlyOthersLinesCount() does; a join
// text alone does not mark the message as one.
ChatMessage msg(const QString &nick, const QString &target, const QString &text)
{
    return ChatMessage(nick, target, text, Timestamp::now());
}

// "dnd", "sm" (mention sounds), "sp" (private sounds), "nosys", "alert", "click",
// "all:<t>", "muted:<t>", "mute:<nick>", "block:<nick>", "hl:<word>".
IncomingMessageSettings settingsFrom(const QString &spec)
{
    // Starts from the struct's own defaults, so an empty spec tests exactly those. A word that
    // matches no branch is skipped without a failure: a misspelt "nosis" would leave system
    // notifications at their default, and the row would then test something else than its name
    // says.
    IncomingMessageSettings s;
    QStringList highlights;
    // Commas separate the words, so a nick, channel or highlight given here cannot contain one.
    for (const QString &part : spec.split(u',', Qt::SkipEmptyParts)) {
        // Takes everything after the first colon: "all:#otro" gives "#otro", and a word without a
        // colon such as "dnd" gives an empty text that its branch does not use. "muted:" (a
        // channel level) and "mute:" (a sender) cannot be confused by startsWith, because their
        // fifth characters are "d" and ":".
        const QString arg = part.section(u':', 1);
        if (part == QLatin1String("dnd"))
            s.doNotDisturb = true;
        else if (part == QLatin1String("sm"))
            s.soundMentions = true;
        else if (part == QLatin1String("sp"))
            s.soundPrivates = true;
        else if (part == QLatin1String("nosys"))
            s.systemNotifications = false;
        else if (part == QLatin1String("alert"))
            s.mentionSound = MentionSound::systemAlert;
        else if (part == QLatin1String("click"))
            s.mentionSound = MentionSound::systemClick;
        else if (part.startsWith(QLatin1String("all:")))
            s.channelLevels.insert(arg, NotificationLevel::allMessages);
        else if (part.startsWith(QLatin1String("muted:")))
            s.channelLevels.insert(arg, NotificationLevel::muted);
        else if (part.startsWith(QLatin1String("mute:")))
            s.mutedUsers.insert(arg);
        else if (part.startsWith(QLatin1String("block:")))
            s.blockedUsers.insert(arg);
        else if (part.startsWith(QLatin1String("hl:")))
            highlights.append(arg);
    }
    // The matcher is built once from the finished list, after the loop, so several "hl:" words in
    // one spec count together instead of the last one replacing the others.
    s.highlights = HighlightMatcher(highlights);
    return s;
}

} // namespace

// Two layers are tested. The first tests call decideIncomingMessage(), which takes a message and a
// context and returns a decision, so they need no app. appliedToTheAppState() then runs the
// handler on a real AppState and looks at the effects. QtTest runs the private slots as tests and
// feeds decisions() from the slot of the same name ending in _data. The temporary home belongs to
// the object, so a test that writes preferences there should use a file name of its own.
class TestIncomingMessageHandler : public QObject
{
    Q_OBJECT

    TempHome m_home;

private Q_SLOTS:
    // A row must stream its values in the order of the addColumn calls. Many rows differ from a
    // neighbour in a single setting, so a failure points at the rule that setting controls. The
    // user's own nick is "Lola" throughout; decisions() sets it.
    void decisions_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("open");
        // "" for no sound, else "cuack", "alert", "click"
        QTest::addColumn<QString>("sound");
        // "" for no notification, else its title
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("unseen"); // "clear", "inc", "none"

        // Two foldings of case at once: "LOLA" counts as the nick "Lola", and the target "#Otro"
        // appears in the title as "#otro". The cuack comes from the default mentionSound, since
        // the spec has neither "alert" nor "click".
        QTest::newRow("mention elsewhere with cuack") << "ana"
                                                      << "#Otro"
                                                      << "LOLA: hola"
                                                      << "sm"
                                                      << "#sala"
                                                      << "cuack"
                                                      << "Mencionado en #otro"
                                                      << "inc";
        // An underscore can be part of an IRC nick, so "lola_" is another nick and not "lola"
        // followed by punctuation. Compare "lola!" and "LOLA:" in other rows, which do count. The
        // line still raises the unseen count, as an ordinary message would.
        QTest::newRow("underscore after the nick is no mention") << "ana"
                                                                 << "#otro"
                                                                 << "lola_ hola"
                                                                 << "sm"
                                                                 << "#sala"
                                                                 << ""
                                                                 << ""
                                                                 << "inc";
        // The muted level takes away the sound even with mention sounds on, but it does not stop
        // the notification of a mention. Sound and notification are decided separately, and this
        // row keeps them apart.
        QTest::newRow("mention in a muted channel: silent, still notified") << "ana"
                                                                            << "#otro"
                                                                            << "hola lola"
                                                                            << "sm,muted:#otro"
                                                                            << "#sala"
                                                                            << ""
                                                                            << "Mencionado en #otro"
                                                                            << "inc";
        // Having the channel open does not silence the click. It does turn the unseen step from
        // "inc" into "clear".
        QTest::newRow("all messages clicks in the open channel") << "ana"
                                                                 << "#sala"
                                                                 << "buenas"
                                                                 << "all:#sala"
                                                                 << "#sala"
                                                                 << "click"
                                                                 << ""
                                                                 << "clear";
        // With mention sounds off, a mention in an all-messages channel is treated for sound like
        // any other line there: a click, not silence. The title shows it is still a mention for
        // the notification.
        QTest::newRow("mention sound off falls back to the click") << "ana"
                                                                   << "#otro"
                                                                   << "lola!"
                                                                   << "all:#otro"
                                                                   << "#sala"
                                                                   << "click"
                                                                   << "Mencionado en #otro"
                                                                   << "inc";
        // The same message as the row above, without the all-messages level, so there is no click
        // to fall back to. The notification does not depend on either sound setting.
        QTest::newRow("mention sound off and mentions only: silent") << "ana"
                                                                     << "#otro"
                                                                     << "lola!"
                                                                     << ""
                                                                     << "#sala"
                                                                     << ""
                                                                     << "Mencionado en #otro"
                                                                     << "inc";
        QTest::newRow("chosen alert for mentions") << "ana"
                                                   << "#otro"
                                                   << "lola!"
                                                   << "sm,alert"
                                                   << "#sala"
                                                   << "alert"
                                                   << "Mencionado en #otro"
                                                   << "inc";
        // The text names the user, yet the title is that of a private message and the sound is the
        // alert of private sounds, not the mention sound.
        QTest::newRow("private with private sounds") << "Ana"
                                                     << "ana"
                                                     << "hola lola"
                                                     << "sp"
                                                     << "#sala"
                                                     << "alert"
                                                     << "Mensaje privado"
                                                     << "inc";
        // An all-messages level stored under the nick has no effect: the click belongs to
        // channels. With private sounds off nothing is left to play, while the notification still
        // goes out.
        QTest::newRow("private never clicks") << "Ana"
                                              << "ana"
                                              << "hola"
                                              << "all:ana"
                                              << "#sala"
                                              << ""
                                              << "Mensaje privado"
                                              << "inc";
        // An open conversation suppresses the notification and clears the count, but the private
        // sound still plays.
        QTest::newRow("private in the open conversation") << "Ana"
                                                          << "ana"
                                                          << "hola"
                                                          << "sp"
                                                          << "ana"
                                                          << "alert"
                                                          << ""
                                                          << "clear";
        // The muted entry is "ana" and the sender is "Ana", so the match must ignore case. Muting
        // takes the sound and the notification; the count still rises, which is the difference
        // from the blocked sender in the last row.
        QTest::newRow("muted sender: no sound, no notification, still counted") << "Ana"
                                                                                << "ana"
                                                                                << "hola"
                                                                                << "sp,mute:ana"
                                                                                << "#sala"
                                                                                << ""
                                                                                << ""
                                                                                << "inc";
        QTest::newRow("system notifications off") << "Ana"
                                                  << "ana"
                                                  << "hola"
                                                  << "nosys"
                                                  << "#sala"
                                                  << ""
                                                  << ""
                                                  << "inc";
        // A highlight word makes the line a mention although the nick is absent. No channel level
        // is set, so this click can come only from the sound chosen for mentions, not from the
        // all-messages rule.
        QTest::newRow("custom highlight mentions") << "ana"
                                                   << "#otro"
                                                   << "hay radio hoy"
                                                   << "sm,click,hl:radio"
                                                   << "#sala"
                                                   << "click"
                                                   << "Mencionado en #otro"
                                                   << "inc";
        // The text contains the user's nick and the channel is at all messages, so the line would
        // both sound and notify if it came from someone else. The sender alone stops it.
        QTest::newRow("own line elsewhere: never counted") << "Lola"
                                                           << "#otro"
                                                           << "hola lola"
                                                           << "sm,all:#otro"
                                                           << "#sala"
                                                           << ""
                                                           << ""
                                                           << "none";
        // msg() leaves isSystem unset here, so it is the nick, compared without case, that has to
        // stop this line. onlyOthersLinesCount() covers the join of another user, which is
        // recognised by the flag.
        QTest::newRow("own join after a rejoin, other case") << "LOLA"
                                                             << "#sala"
                                                             << "→ se unió al canal"
                                                             << "all:#sala"
                                                             << "#otro"
                                                             << ""
                                                             << ""
                                                             << "none";
        // The sender and the target differ, unlike in a private line received from "ana". It must
        // still not count as unread in the conversation with her.
        QTest::newRow("own private line: never counted") << "Lola"
                                                         << "ana"
                                                         << "hola"
                                                         << "sp"
                                                         << "#sala"
                                                         << ""
                                                         << ""
                                                         << "none";
        // Do-not-disturb goes further than silence: the unseen count is left alone too, so such a
        // message does not show up later as unread.
        QTest::newRow("do not disturb: nothing at all") << "Ana"
                                                        << "ana"
                                                        << "hola lola"
                                                        << "dnd,sp"
                                                        << "#sala"
                                                        << ""
                                                        << ""
                                                        << "none";
        QTest::newRow("blocked sender: nothing at all") << "Ana"
                                                        << "ana"
                                                        << "hola"
                                                        << "sp,block:ana"
                                                        << "#sala"
                                                        << ""
                                                        << ""
                                                        << "none";
    }
    void decisions()
    {
        QFETCH(QString, nick);
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(QString, settings);
        QFETCH(QString, open);
        QFETCH(QString, sound);
        QFETCH(QString, title);
        QFETCH(QString, unseen);
        IncomingMessageContext c;
        // openConversation is compared with the message's target, which is the peer's nick in a
        // private conversation and the channel name otherwise.
        c.openConversation = open;
        c.ownNick = QStringLiteral("Lola");
        c.settings = settingsFrom(settings);
        const IncomingMessageDecision d = decideIncomingMessage(msg(nick, target, text), c);
        // An unset sound becomes a null QString, which compares equal to the "" of the rows. The
        // last branch takes whatever is neither cuack nor alert, so a new MentionSound value would
        // be reported here as "click" until it gets a branch.
        const QString soundText = !d.sound                                ? QString()
                                  : *d.sound == MentionSound::cuack       ? QStringLiteral("cuack")
                                  : *d.sound == MentionSound::systemAlert ? QStringLiteral("alert")
                                                                          : QStringLiteral("click");
        QCOMPARE(soundText, sound);
        // The title is looked at only when a notification is due, so a decision may carry a title
        // without notifying and still match a row with "".
        QCOMPARE(d.notify ? d.notificationTitle : QString(), title);
        // The badge must step exactly when a notification is shown. A row therefore needs no badge
        // column: "system notifications off" expects no step, "private with private sounds"
        // expects one.
        QCOMPARE(d.badgeStep, d.notify);
        const QString unseenText = d.unseen == IncomingMessageDecision::Unseen::clear ? "clear"
                                   : d.unseen == IncomingMessageDecision::Unseen::increment
                                       ? "inc"
                                       : "none";
        QCOMPARE(unseenText, unseen);
        if (d.notify) {
            // The body keeps the nick as the sender wrote it, while the subtitle is the
            // lower-cased target: "Ana" writing "hola" to "ana" gives "Ana: hola" with the
            // subtitle "ana".
            QCOMPARE(d.notificationBody, nick + QStringLiteral(": ") + text);
            QCOMPARE(d.notificationSubtitle, target.toLower());
        }
    }

    // A join line or the user's own echoed line is not news: no sound, count or recents.
    void onlyOthersLinesCount()
    {
        // Both the mention sound and the all-messages level are on, so either line would be heard
        // if it were let through. The silence checked below is then due to the early stop and not
        // to the settings.
        IncomingMessageContext c;
        c.ownNick = QStringLiteral("Lola");
        c.settings = settingsFrom(QStringLiteral("sm,all:#sala"));
        ChatMessage join = msg("ana", "#sala", "→ se unió al canal");
        // This flag is what separates a join by another user from a chat line; the nick "ana" is
        // not the user's own.
        join.isSystem = true;
        for (const ChatMessage &m : {join, msg("LOLA", "#sala", "hola Lola")}) {
            const auto d = decideIncomingMessage(m, c);
            QCOMPARE(d.stop, IncomingMessageDecision::Stop::notFromOthers);
            // touchRecents has to be off as well, otherwise a mere join would move the channel up
            // in the recent conversations.
            QVERIFY(!d.sound && !d.notify && !d.touchRecents);
            QCOMPARE(d.unseen, IncomingMessageDecision::Unseen::unchanged);
        }
        // The counter-check: an ordinary line under the same context does click. Without it, the
        // loop would also pass if the settings were never applied.
        QCOMPARE(decideIncomingMessage(msg("ana", "#sala", "hola"), c).sound,
                 MentionSound::systemClick);
    }

    // Sender and target are both "ana", which makes the line private. The same text in a channel
    // is a mention that plays the cuack, as the first row of decisions_data() shows. Here mention
    // sounds are on and private sounds are off, so a wrong classification would be heard.
    void privateIsNeverAMention()
    {
        IncomingMessageContext c;
        c.ownNick = QStringLiteral("Lola");
        c.settings = settingsFrom(QStringLiteral("sm"));
        const auto d = decideIncomingMessage(msg("ana", "ana", "LOLA: hola"), c);
        QVERIFY(d.isPrivate);
        QVERIFY(!d.isMention);
        QVERIFY(!d.sound);
        QCOMPARE(d.notificationTitle, QStringLiteral("Mensaje privado"));
    }

    void callInvitations()
    {
        IncomingMessageContext c;
        // One text carries both invitation phrases and a single link, so the two searches have to
        // end at the same address. The link has its own "#", "?" and "=", which must survive
        // whole.
        const QString text = QStringLiteral("Te invita a una videollamada y Te invita a una "
                                            "audiollamada: https://m.example.org/#/video?room=r1");
        auto d = decideIncomingMessage(msg("ana", "ana", text), c);
        QCOMPARE(d.videoInvite, QStringLiteral("https://m.example.org/#/video?room=r1"));
        QCOMPARE(d.audioInvite, d.videoInvite);
        // The same text sent to a channel offers no call: invitations are taken from private
        // conversations.
        d = decideIncomingMessage(msg("ana", "#sala", text), c);
        QVERIFY(!d.videoInvite && !d.audioInvite);
    }

    void nickServiceChatClosesOnceIdentified()
    {
        // The decision does not close anything itself. It raises closeNickServiceChat and names
        // the reason in stop, and carrying that out is left to whoever applies the decision.
        IncomingMessageContext c;
        c.nickIdentified = true;
        const auto d = decideIncomingMessage(msg("nick", "nick", "Contraseña aceptada"), c);
        QVERIFY(d.closeNickServiceChat);
        QCOMPARE(d.stop, IncomingMessageDecision::Stop::nickServiceClosed);
    }

    // The handler on the app's real state: counts, badge, notification, recents and sounds.
    void appliedToTheAppState()
    {
        // The plain pointer stays here so that the test can read what was shown and which badge
        // numbers were set after the options have been moved into the app.
        auto *channel = new RecordingNotifications;
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/applied.json");
        o.platform.notifications = channel;
        AppState app(std::move(o));
        // The order of these objects matters. Locals are destroyed in reverse, so the handler goes
        // before the player and the state it was given, and the state goes before the app.
        ChatScreenState state(app);
        RecordingPlayer player;
        IncomingMessageHandler handler(state, &player);
        // With "#sala" open, both "ana" and "#otro" are conversations elsewhere, so their messages
        // count and notify until setCurrent() is called again near the end.
        state.setCurrent(QStringLiteral("#sala"));
        state.ownNick.set(QStringLiteral("Lola"));
        // These are toggles, not setters: they turn the sounds on only because both start off in
        // this new preferences file. The check on state.settings below confirms that, and that a
        // change in the app's settings reaches the chat state.
        app.notificationSettings().toggleSoundPrivates();
        app.notificationSettings().toggleSoundMentions();
        app.privacySettings().blockUser(QStringLiteral("Troll"));
        QVERIFY(state.settings.value().soundPrivates);

        // A message from the service's listeners reaches the handler.
        app.irc().messageListeners.notify(msg("Ana", "ana", "hola"));
        // The handler was never called directly here. The count shows that constructing it was
        // enough to connect it to the service's listeners.
        QCOMPARE(app.unseenCounts().count(QStringLiteral("ana")), 1);
        QCOMPARE(player.played, QList<MentionSound>{MentionSound::systemAlert});
        // The entry reads title, body and subtitle joined by "|". QTRY_COMPARE keeps the event
        // loop running until the list matches, because the notification need not have arrived when
        // notify() returns.
        QTRY_COMPARE(channel->shown, QStringList{QStringLiteral("Mensaje privado|Ana: hola|ana")});
        QCOMPARE(channel->badges, QList<int>{1});
        QCOMPARE(state.recents.value().first(), QStringLiteral("ana"));

        // A blocked sender changes nothing, not even the recents.
        const QStringList recentsBefore = state.recents.value();
        // The block was entered as "Troll" and the sender is "troll". The text names the user, so
        // without the block this line would notify and count in "#otro".
        handler.onIncomingMessage(msg("troll", "#otro", "hola lola"));
        QCOMPARE(state.recents.value(), recentsBefore);
        QCOMPARE(app.unseenCounts().count(QStringLiteral("#otro")), 0);

        // A failing cuack is logged and the rest goes on.
        player.failCuack = true;
        // Captures the log before the failing message is handled; logged refers to the capture's
        // own list, so the capture must outlive its uses below.
        LogCapture capture;
        QStringList &logged = capture.lines();
        handler.onIncomingMessage(msg("ana", "#otro", "lola, mira"));
        // Log is global to the process. The sink is removed and logging switched off before the
        // check, because a failing QVERIFY2 returns from the function at once and would skip
        // anything placed after it.
        Log::setSink({});
        Log::setEnabled(false);
        QVERIFY2(logged.contains(
                     QStringLiteral("⚠️ [ChatScreen] Error al reproducir cuack: sin altavoz")),
                 qPrintable(logged.join(u'\n')));
        // The sound failed, but the later steps of the same message must still happen: the count,
        // the badge and the notification are checked one by one.
        QCOMPARE(app.unseenCounts().count(QStringLiteral("#otro")), 1);
        // The badge is one number for the whole app: 1 after the private message from "ana", 2
        // after the mention in "#otro". The extra parentheses keep the comma inside the braces
        // from splitting the macro's arguments.
        QTRY_COMPARE(channel->badges, (QList<int>{1, 2}));
        QCOMPARE(channel->shown.last(),
                 QStringLiteral("Mencionado en #otro|ana: lola, mira|#otro"));

        // Do-not-disturb: silent, no notification, no badge and the count stays.
        app.notificationSettings().setDoNotDisturb(true);
        handler.onIncomingMessage(msg("Ana", "ana", "¿sigues ahí?"));
        // Still 1 from the first message; a counted second one would give 2.
        QCOMPARE(app.unseenCounts().count(QStringLiteral("ana")), 1);
        // The player's list holds just the alert from the start. The cuack that failed was not
        // recorded, and do-not-disturb added nothing.
        QCOMPARE(player.played.size(), 1);
        QCOMPARE(channel->badges.size(), 2);
        QCOMPARE(app.systemNotifier().badgeCount(), 2);

        // The open conversation's count is cleared by its next message.
        app.notificationSettings().setDoNotDisturb(false);
        state.setCurrent(QStringLiteral("ana"));
        // The conversation is open now, so this message takes the "clear" path: the count goes
        // from 1 to 0 and no notification is made, which leaves the badge list at its two entries.
        handler.onIncomingMessage(msg("Ana", "ana", "¡aquí!"));
        QCOMPARE(app.unseenCounts().count(QStringLiteral("ana")), 0);
        QCOMPARE(channel->badges.size(), 2);
    }
};

// Makes a main() with a QCoreApplication and no GUI, which still provides the event loop
// QTRY_COMPARE needs. The .moc include after it is required because the class with Q_OBJECT is
// defined in a .cpp.
QTEST_GUILESS_MAIN(TestIncomingMessageHandler)
#include "tst_incoming_message_handler.moc"
