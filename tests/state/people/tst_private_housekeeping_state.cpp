// Wipes the user confirmed and the exit purge, in a temporary home: favourites forgotten in
// memory and stored; private lines and the stored private chats of the purge hosts go, other
// servers' and channels' stay.
#include "models/network_config.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "state/history/chat_history.h"
#include "state/history/message_history_store.h"
#include "state/people/private_housekeeping.h"
#include "support/temp_home.h"

#include <QFile>
#include <QTest>
#include <qcoro/qcorotask.h>

// Runs the wipes on a real application state whose files lie in a temporary home, then looks at
// both memory and storage. Favourites are changed through the chat screen state, wiped, and
// searched for in the preference store. For the exit purge, the same private and channel messages
// are put in the stored history and in the message list, the purge is run to its end, and what
// remains is compared.
class TestPrivateHousekeepingState : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Goes up with each makeApp call, so an app never starts from the preferences an earlier test
    // wrote.
    int m_n = 0;

    std::unique_ptr<AppState> makeApp()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/h%1.json").arg(++m_n);
        return std::make_unique<AppState>(std::move(o));
    }

    // The fixed date makes two calls with the same arguments give equal messages; purgeAtExit
    // compares against a freshly built one.
    static ChatMessage msg(const QString &nick, const QString &channel)
    {
        return ChatMessage(nick, channel, QStringLiteral("hola"),
                           Timestamp::fromDateTime(QDateTime(QDate(2025, 1, 1), QTime(10, 0))));
    }

private Q_SLOTS:
    void clearingFavourites()
    {
        auto app = makeApp();
        ChatScreenState s(*app);
        PreferenceStore &p = app->preferences();
        // Nothing stored: still fine.
        QCOMPARE(PrivateHousekeeping::clearFavoriteChannels(s, p), std::nullopt);
        s.toggleFavourite(QStringLiteral("#a"));
        s.toggleFavourite(QStringLiteral("#b"));
        // Toggling #b a second time removes it, so the wipe meets both a present favourite and a
        // removed one.
        s.toggleFavourite(QStringLiteral("#b"));
        QCOMPARE(PrivateHousekeeping::clearFavoriteChannels(s, p), std::nullopt);
        QVERIFY(s.favourites.value().isEmpty());
        // The keys themselves must be gone; an empty list left under them would fail here.
        QVERIFY(!p.contains(QLatin1String(ChatScreenState::kFavouritesKey)));
        QVERIFY(!p.contains(QLatin1String(ChatScreenState::kFavouritesExcludedKey)));
        // The removed favourite is forgotten in memory too: marking another does not bring the
        // old exclusion back.
        s.toggleFavourite(QStringLiteral("#c"));
        // Marking #c may write the exclusion key again, so an empty list is accepted as well as no
        // key. What must not return is #b.
        QVERIFY(!p.contains(QLatin1String(ChatScreenState::kFavouritesExcludedKey)) ||
                p.getStringList(QLatin1String(ChatScreenState::kFavouritesExcludedKey)).isEmpty());
        QVERIFY(!PrivateHousekeeping::favouritesClearedText().isEmpty());
    }

    void clearingFavouritesUnwritable()
    {
        // The settings file cannot be written (its folder is a file): the wipe says so.
        AppStateOptions o;
        o.preferencesPath = m_home.unwritablePreferencesPath();
        AppState app(std::move(o));
        ChatScreenState s(app);
        s.toggleFavourite(QStringLiteral("#a"));
        const std::optional<QString> error =
            PrivateHousekeeping::clearFavoriteChannels(s, app.preferences());
        // No value means success, so a failure needs a value, and one with text in it to show.
        QVERIFY(error && !error->isEmpty());
        // Memory is cleared even when the file could not be written.
        QVERIFY(s.favourites.value().isEmpty());
    }

    void exitPurgeHosts()
    {
        NetworkConfig n;
        n.thirdServer = QStringLiteral("irc3.example");
        n.primaryServer = QStringLiteral("irc.example");
        n.secondServer = QStringLiteral("irc2.example");
        // Once trimmed this equals primaryServer, and the expected list holds that host just once.
        n.mainHost = QStringLiteral(" irc.example ");
        // "default" comes first although no field names it, and secondServer is left out.
        // purgeAtExit relies on that to have a server whose chats stay.
        QCOMPARE(PrivateHousekeeping::exitPurgeHosts(n),
                 (QStringList{"default", "irc3.example", "irc.example"}));
    }

    void purgeAtExit()
    {
        auto app = makeApp();
        // Both references point into app and are valid just while it lives.
        const NetworkConfig &n = app->irc().network();
        ChatHistory &files = app->history().chatHistory();
        const QString kept = n.secondServer;
        // Checks the premise: were this server a purge host, the last comparison would fail for a
        // reason unrelated to the purge.
        QVERIFY(!PrivateHousekeeping::exitPurgeHosts(n).contains(kept));
        files.appendMessage(msg(QStringLiteral("Ana"), QStringLiteral("ana")), n.primaryServer);
        files.appendMessage(msg(QStringLiteral("Ana"), QStringLiteral("#sala")), n.primaryServer);
        files.appendMessage(msg(QStringLiteral("Ana"), QStringLiteral("ana")), kept);
        app->messages().setMessages({msg(QStringLiteral("Ana"), QStringLiteral("ana")),
                                     msg(QStringLiteral("Ana"), QStringLiteral("#sala"))});
        // Pending history work is finished here, so the purge starts from stored chats and not
        // from writes still under way.
        app->history().flush();

        // waitFor runs the event loop until the task ends, so the checks below see the finished
        // purge.
        QCoro::waitFor(PrivateHousekeeping::purgePrivateHistoryOnExit(*app));
        QCOMPARE(app->messages().messages(),
                 QList<ChatMessage>{msg(QStringLiteral("Ana"), QStringLiteral("#sala"))});
        QCOMPARE(QCoro::waitFor(files.listChatKeys(n.primaryServer)),
                 QSet<QString>{ChatHistory::chatKey(n.primaryServer, QStringLiteral("#sala"))});
        // The same private chat with Ana, stored under the other server, is untouched: the host
        // decides, not the nick.
        QCOMPARE(QCoro::waitFor(files.listChatKeys(kept)),
                 QSet<QString>{ChatHistory::chatKey(kept, QStringLiteral("ana"))});
    }
};

QTEST_GUILESS_MAIN(TestPrivateHousekeepingState)
#include "tst_private_housekeeping_state.moc"
