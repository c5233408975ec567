// The metadata notifier fed by the service's own line handling: every value is readable as soon
// as its line is handled, and a burst in one turn of the event loop is published once, at the
// end of that turn.
#include "services/irc/irc_service.h"
#include "state/avatars/metadata_notifier.h"

#include <QSignalSpy>
#include <QTest>

// The tests depend on when the event loop runs: handleLine() works within the current turn, and
// changed() can arrive only after a wait gives control back to the loop.
class TestMetadataNotifier : public QObject
{
    Q_OBJECT

    static QString setLine(int nick, const QString &key, const QString &value)
    {
        // Key and value go in through one arg() call, so a percent sign followed by a digit in the
        // key is not taken for a placeholder. For nick 0 the line reads ":peer.test METADATA Nick0
        // avatar * :v0-0".
        return QStringLiteral(":peer.test METADATA Nick%1 %2 * :%3").arg(nick).arg(key, value);
    }
    static QString clearLine(int nick, const QString &key)
    {
        // Without the trailing value the line means that the key is removed.
        return QStringLiteral(":peer.test METADATA Nick%1 %2 *").arg(nick).arg(key);
    }
    static const QStringList &keys()
    {
        // Built on the first call and shared afterwards. Five keys over 2,000 nicks give the
        // 10,000 values named in the row below.
        static const QStringList k{QStringLiteral("avatar"), QStringLiteral("display-name"),
                                   QStringLiteral("viriri.city"), QStringLiteral("viriri.about"),
                                   QStringLiteral("color")};
        return k;
    }

private Q_SLOTS:
    void aBurstIsPublishedOncePerTurn_data()
    {
        QTest::addColumn<int>("nicks");
        QTest::addColumn<bool>("thenCleared");
        QTest::newRow("one value") << 1 << false;
        QTest::newRow("10,000 values over 2,000 nicks") << 2000 << false;
        QTest::newRow("set and cleared in one turn") << 300 << true;
    }
    void aBurstIsPublishedOncePerTurn()
    {
        QFETCH(int, nicks);
        QFETCH(bool, thenCleared);
        IRCService irc;
        MetadataNotifier metadata(irc);
        QSignalSpy changed(&metadata, &StateNotifier::changed);
        QSignalSpy keyChanged(&metadata, &MetadataNotifier::keyChanged);
        // The single-value row uses just the first key; the others set all five.
        const int perNick = nicks == 1 ? 1 : int(keys().size());
        for (int n = 0; n < nicks; ++n) {
            for (int k = 0; k < perNick; ++k) {
                irc.handleLine(setLine(n, keys()[k], QStringLiteral("v%1-%2").arg(n).arg(k)));
                // Readable in the very same turn, before anything is published.
                QCOMPARE(metadata.valueOf(QStringLiteral("NICK%1").arg(n), keys()[k]),
                         std::optional<QString>(QStringLiteral("v%1-%2").arg(n).arg(k)));
            }
        }
        // Still the same turn, so the removals join the sets in a single publication.
        if (thenCleared) {
            for (int n = 0; n < nicks; ++n) {
                for (int k = 0; k < perNick; ++k)
                    irc.handleLine(clearLine(n, keys()[k]));
            }
        }
        // No event loop has run since the first line, so nothing can have been published yet.
        QCOMPARE(changed.size(), 0);
        // keyChanged() is not batched: it fires once per line, 10,000 times for 2,000 nicks, and
        // 300 × 5 × 2 = 3,000 times when the values are cleared again.
        QCOMPARE(keyChanged.size(), nicks * perNick * (thenCleared ? 2 : 1));
        // The signal carries the nick in lower case, although the line said "Nick". The lookup
        // above with "NICK" depends on the same folding.
        QCOMPARE(keyChanged.last().at(0).toString(), QStringLiteral("nick%1").arg(nicks - 1));
        // A nick disappears from the table with its last key, so clearing leaves no empty entries.
        QCOMPARE(metadata.value().size(), thenCleared ? 0 : nicks);
        QCOMPARE(metadata.value(), irc.metadata());
        QTRY_COMPARE(changed.size(), 1);
        // The extra wait would expose a second, late publication of the same burst.
        QTest::qWait(20);
        QCOMPARE(changed.size(), 1);

        // The next turn's change is published in its own turn.
        irc.handleLine(setLine(0, QStringLiteral("viriri.age"), QStringLiteral("25")));
        QTRY_COMPARE(changed.size(), 2);
        QCOMPARE(metadata.valueOf(QStringLiteral("nick0"), QStringLiteral("viriri.age")),
                 std::optional<QString>(QStringLiteral("25")));
    }

    void nothingChangedIsNotPublished()
    {
        IRCService irc;
        irc.handleLine(setLine(1, QStringLiteral("avatar"), QStringLiteral("https://a.example/1")));
        // Created after the line was handled, so the value checked next must come from what the
        // service already held, not from a signal.
        MetadataNotifier metadata(irc);
        QCOMPARE(metadata.valueOf(QStringLiteral("nick1"), QStringLiteral("avatar")),
                 std::optional<QString>(QStringLiteral("https://a.example/1")));
        QSignalSpy changed(&metadata, &StateNotifier::changed);
        QSignalSpy keyChanged(&metadata, &MetadataNotifier::keyChanged);
        // The same value again, a key never set, a nick never seen.
        metadata.apply(QStringLiteral("Nick1"), QStringLiteral("avatar"),
                       QStringLiteral("https://a.example/1"));
        irc.handleLine(clearLine(1, QStringLiteral("viriri.city")));
        irc.handleLine(clearLine(7, QStringLiteral("avatar")));
        // An empty optional stands for removal, here for a nick that has no entry. The final count
        // of 1 shows that it does not create one.
        metadata.apply(QStringLiteral("Nick7"), QStringLiteral("avatar"), std::nullopt);
        QTest::qWait(20);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(keyChanged.size(), 0);
        QCOMPARE(metadata.value().size(), 1);
    }
};

// No window system is needed, because these tests use only the event loop and signals.
QTEST_GUILESS_MAIN(TestMetadataNotifier)
#include "tst_metadata_notifier.moc"
