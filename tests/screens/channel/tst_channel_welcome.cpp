// The channel welcome strip: the text from the channel's "parlanet.welcome" metadata (sent by
// the scripted peer), "Cerrar" for this run, "No volver a mostrar" kept in the preferences
// until the text changes, and the cap on what is kept.
#include "base/app_error.h"
#include "screens/channel/channel_welcome_banner.h"
#include "services/irc/irc_service.h"
#include "state/app/preference_store.h"
#include "state/channel/welcome_dismissals.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <qcoro/qcorotask.h>

// Checks when the welcome strip is visible, with metadata lines from a scripted peer and a
// preferences file in a temporary home. Closing the strip is remembered only by the
// WelcomeDismissals object, while dismissing it forever passes through that object into the
// PreferenceStore. A new run is therefore played by building a new store and new dismissals over
// the same file, with the service still connected. Store, dismissals and banner are made in that
// order, since each is handed to the next.
class TestChannelWelcome : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<IRCService> svc;

    void connectPeer()
    {
        peer->autoRegister(QStringLiteral("peer.test"), true, {});
        IRCService::Options o;
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        svc->autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(*svc, *peer), QString());
    }

    void sync() { QVERIFY(pingThrough(*peer)); }

    // No test here joins a channel: the metadata line alone is enough for the strip.
    void welcome(const QString &channel, const QString &text)
    {
        peer->send(QStringLiteral(":peer.test METADATA %1 parlanet.welcome * :%2")
                       .arg(channel, text));
        sync();
    }

    // Both runs inside a test must use this same path. The home is new for each test, so nothing
    // kept by one reaches the next.
    QString prefsPath() const { return home->path() + QStringLiteral("/prefs.json"); }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TempHome>();
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        connectPeer();
    }
    void cleanup()
    {
        svc.reset();
        peer.reset();
        home.reset();
    }

    void shownFromTheMetadata_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("value"); // empty: none sent
        QTest::addColumn<QString>("shown"); // empty: no strip
        QTest::newRow("channel") << "#Sala" << "\x02Hola\x02 y bienvenidos" << "Hola y bienvenidos";
        QTest::newRow("no metadata") << "#sala" << "" << "";
        QTest::newRow("spaces only") << "#sala" << "   " << "";
        QTest::newRow("private chat") << "bob" << "Hola" << "";
    }
    void shownFromTheMetadata()
    {
        QFETCH(QString, channel);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        PreferenceStore prefs(prefsPath());
        WelcomeDismissals dismissals(prefs);
        ChannelWelcomeBanner banner(*svc, dismissals);
        // The channel is set before the text arrives, so the strip has to react to the incoming
        // metadata. In the first row it is set as #Sala while the peer writes #sala.
        banner.setChannel(channel);
        if (!value.isEmpty())
            welcome(channel.toLower(), value);
        QCOMPARE(banner.shown(), !shown.isEmpty());
        QCOMPARE(banner.text(), shown);
        if (banner.shown())
            QVERIFY(unnamedControls(&banner).isEmpty());
    }

    void closedForTheRunOnly()
    {
        {
            // The inner block ends the first run: the store, dismissals and banner are destroyed
            // before the second set is made.
            PreferenceStore prefs(prefsPath());
            WelcomeDismissals dismissals(prefs);
            ChannelWelcomeBanner banner(*svc, dismissals);
            banner.setChannel(QStringLiteral("#sala"));
            welcome(QStringLiteral("#sala"), QStringLiteral("Hola"));
            QVERIFY(banner.shown());
            banner.closeButton()->click();
            QVERIFY(!banner.shown());
            // Going to another channel and back makes the strip decide anew, so the closing must
            // be remembered outside the strip's current state.
            banner.setChannel(QStringLiteral("#otra"));
            banner.setChannel(QStringLiteral("#SALA")); // reopened, other case: still hidden
            QVERIFY(!banner.shown());
            // Written out so that the second run loads whatever closing left behind; the strip
            // showing again proves that it stored no dismissal.
            prefs.flush();
        }
        // A new run shows it again.
        PreferenceStore prefs(prefsPath());
        prefs.load();
        WelcomeDismissals dismissals(prefs);
        ChannelWelcomeBanner banner(*svc, dismissals);
        banner.setChannel(QStringLiteral("#sala"));
        // No text is sent again: the service still holds the one received during the first run.
        QVERIFY(banner.shown());
    }

    void dismissedUntilTheTextChanges()
    {
        {
            PreferenceStore prefs(prefsPath());
            WelcomeDismissals dismissals(prefs);
            ChannelWelcomeBanner banner(*svc, dismissals);
            // Both strips share one dismissals object, so a dismissal that ignored the channel
            // would hide this one too.
            ChannelWelcomeBanner other(*svc, dismissals);
            welcome(QStringLiteral("#sala"), QStringLiteral("Hola"));
            welcome(QStringLiteral("#otra"), QStringLiteral("Hola"));
            banner.setChannel(QStringLiteral("#sala"));
            other.setChannel(QStringLiteral("#otra"));
            banner.foreverButton()->click();
            QVERIFY(!banner.shown());
            QVERIFY(other.shown()); // the same text elsewhere still shows
            QVERIFY(prefs.flush());
        }
        PreferenceStore prefs(prefsPath());
        QVERIFY(prefs.load());
        // An entry is the channel, the character \x01 and the text. The same text in #otra or a
        // new text in #sala gives another entry, which is why both still show.
        QCOMPARE(prefs.getStringList(QString::fromLatin1(WelcomeDismissals::kKey)),
                 QStringList{QStringLiteral("#sala\x01Hola")});
        WelcomeDismissals dismissals(prefs);
        ChannelWelcomeBanner banner(*svc, dismissals);
        banner.setChannel(QStringLiteral("#sala"));
        QVERIFY(!banner.shown());
        welcome(QStringLiteral("#sala"), QStringLiteral("Hola de nuevo"));
        QVERIFY(banner.shown());
    }

    void keepsTheNewest200()
    {
        PreferenceStore prefs(prefsPath());
        WelcomeDismissals dismissals(prefs);
        // One more than the cap: the 201st entry pushes out the oldest, #c1, and leaves #c2 to
        // #c201, which is 200.
        for (int i = 1; i <= 201; ++i)
            dismissals.dismissForever(QStringLiteral("#c%1").arg(i), QStringLiteral("Hola"));
        const QStringList kept = prefs.getStringList(QString::fromLatin1(WelcomeDismissals::kKey));
        QCOMPARE(kept.size(), 200);
        QCOMPARE(kept.first(), WelcomeDismissals::dismissalKey("#c2", "Hola"));
        QCOMPARE(kept.last(), WelcomeDismissals::dismissalKey("#c201", "Hola"));
        QVERIFY(!dismissals.isHidden(QStringLiteral("#c1"), QStringLiteral("Hola")));
        // Stored as #c2 and asked as #C2, so the lookup ignores the case of the channel.
        QVERIFY(dismissals.isHidden(QStringLiteral("#C2"), QStringLiteral("Hola")));
    }
};

QTEST_MAIN(TestChannelWelcome)
#include "tst_channel_welcome.moc"
