// The points economy below the screens: the level curve, the gift text and who a gift line
// counts for, the session's GP on a hand-moved clock, the month's season in the preferences,
// and the leaderboard over a local HTTP peer.
#include "base/clock.h"
#include "models/chat_message.h"
#include "state/app/preference_store.h"
#include "state/economy/gifts.h"
#include "state/economy/gp_wallet.h"
#include "state/economy/level_curve.h"
#include "state/economy/season_stats.h"
#include "support/local_http_peer.h"
#include "support/manual_clock.h"
#include "support/temp_home.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// The zero-width space that gift lines carry at both ends.
const QChar kZw(0x200B);

// Builds the wire form by hand, so the parser can be given malformed lines that
// Gifts::messageText() would not be asked to write.
QString framed(const QString &inner)
{
    return QString(kZw) + inner + kZw;
}

// Noon keeps the moment well away from midnight, so a date such as 1 April does not sit on the
// edge between two months.
Timestamp at(int year, int month, int day)
{
    return Timestamp::fromDateTime(QDateTime(QDate(year, month, day), QTime(12, 0)));
}

} // namespace

// Covers the economy from pure functions up to the network: level curve and gift text by data
// rows, the wallet and season on a clock moved by hand, and the leaderboard against a local peer.
// Tests of the season get their objects from season().
class TestEconomy : public QObject
{
    Q_OBJECT

    TempHome m_home;

    // Keeps together what a SeasonStats works with, because it uses the preferences by reference
    // and asks for the server address through a callback.
    struct Season
    {
        // Starts in mid-March 2026, which is where the "2026-03" expected by the tests comes from.
        ManualClock clock{at(2026, 3, 15)};
        std::unique_ptr<PreferenceStore> prefs;
        std::unique_ptr<SeasonStats> stats;
        QString base = QStringLiteral("http://127.0.0.1:9");
    };

    // Each test names its own file, so points saved by one are not read by another. An empty base
    // keeps the default address of the struct.
    std::unique_ptr<Season> season(const QString &file, const QString &base = {})
    {
        auto s = std::make_unique<Season>();
        if (!base.isEmpty())
            s->base = base;
        s->prefs = std::make_unique<PreferenceStore>(m_home.configPath() + u'/' + file);
        s->prefs->load();
        // The callback holds the address of the Season itself. That address stays the same when
        // the unique_ptr is returned, whereas a reference to the local s would be left dangling.
        Season *raw = s.get();
        s->stats = std::make_unique<SeasonStats>(*s->prefs, [raw] { return raw->base; });
        // Set before the caller uses the object, so the month comes from the manual clock and not
        // from today's date.
        s->stats->setClock(s->clock.clock());
        return s;
    }

private Q_SLOTS:
    // The rows sit on both sides of the thresholds: 79 is still level 1 and 80 is level 2. The
    // remaining text gives the next threshold: 80 + 211 = 291 for level 3, and 291 + 372 = 663 for
    // level 4.
    void levels_data()
    {
        QTest::addColumn<qint64>("points");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("remaining");
        QTest::newRow("nothing") << qint64(0) << 1 << QStringLiteral("Faltan 80 pts para el nivel 2");
        QTest::newRow("79") << qint64(79) << 1 << QStringLiteral("Faltan 1 pts para el nivel 2");
        QTest::newRow("80") << qint64(80) << 2 << QStringLiteral("Faltan 211 pts para el nivel 3");
        QTest::newRow("290") << qint64(290) << 2 << QStringLiteral("Faltan 1 pts para el nivel 3");
        QTest::newRow("291") << qint64(291) << 3 << QStringLiteral("Faltan 372 pts para el nivel 4");
        QTest::newRow("1219") << qint64(1219) << 4 << QStringLiteral("Faltan 1 pts para el nivel 5");
        QTest::newRow("1220") << qint64(1220) << 5 << QStringLiteral("Faltan 761 pts para el nivel 6");
        // An empty text below the top level means that the row checks only the level and the bar.
        QTest::newRow("7388") << qint64(7388) << 10 << QString();
        QTest::newRow("71904") << qint64(71904) << 25 << QString();
        QTest::newRow("top") << LevelCurve::threshold(99) << 99 << QString();
        QTest::newRow("far beyond") << qint64(1) * 1'000'000'000 << 99 << QString();
        // Fewer than zero points must still give level 1 and a bar inside its range.
        QTest::newRow("negative") << qint64(-5) << 1 << QString();
    }
    void levels()
    {
        QFETCH(qint64, points);
        QFETCH(int, level);
        QFETCH(QString, remaining);
        QCOMPARE(LevelCurve::levelFor(points), level);
        if (!remaining.isEmpty())
            QCOMPARE(LevelCurve::remainingLine(points), remaining);
        // Level 99 is the last one, so points far beyond its threshold must not lead to a level
        // 100.
        if (level == 99) {
            // The top level: a full bar and nothing left to reach.
            QCOMPARE(LevelCurve::progress(points), 1.0);
            QCOMPARE(LevelCurve::remainingLine(points), QString());
        } else {
            const double p = LevelCurve::progress(points);
            // Below the top the bar may not reach 1.0, since a full bar would mean the next level,
            // where it starts again.
            QVERIFY(p >= 0.0 && p < 1.0);
        }
        QCOMPARE(LevelCurve::cost(1), 80);
        // Agrees with the row for 1220 points: 761 are left to level 6, and 1220 + 761 = 1981.
        QCOMPARE(LevelCurve::threshold(6), 1981);
        // 9990 + 30 would be 10020, which is cut to the cap of 9999.
        QCOMPARE(LevelCurve::addCapped(9990, 30), 9999);
        // The last minute of the month still belongs to March.
        QCOMPARE(LevelCurve::monthKey(QDateTime(QDate(2026, 3, 31), QTime(23, 59))),
                 QStringLiteral("2026-03"));
    }

    // The fields are emoji, name, price, sender and recipient, separated by bars after "GIFT". The
    // sender has no column here; arrival() covers it.
    void giftText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isGift");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("price");
        QTest::addColumn<QString>("recipient");
        // Written by messageText() and read back by parse(), so the two cannot drift apart
        // unnoticed.
        QTest::newRow("sent form") << Gifts::messageText(Gifts::catalogue().first(),
                                                         QStringLiteral("Ana"),
                                                         QStringLiteral("Bob"))
                                   << true << QStringLiteral("🌹") << QStringLiteral("Rosa") << 50
                                   << QStringLiteral("Bob");
        // Only four fields: the recipient may be left out altogether. The next row has it present
        // but empty, and both mean everybody.
        QTest::newRow("for everybody") << framed(QStringLiteral("GIFT 🎈|Globo|50|Ana"))
                                       << true << QStringLiteral("🎈") << QStringLiteral("Globo")
                                       << 50 << QString();
        // A missing emoji is replaced by the gift box, and the line still counts as a gift.
        QTest::newRow("no emoji") << framed(QStringLiteral("GIFT |Regalo|120|Ana|"))
                                  << true << QStringLiteral("🎁") << QStringLiteral("Regalo")
                                  << 120 << QString();
        // A price that cannot be used does not reject the gift; it becomes 30. The same holds for
        // -400 and 10000, which are replaced and not cut to the nearest limit.
        QTest::newRow("price no number") << framed(QStringLiteral("GIFT 🎁|X|mucho|Ana|Bob"))
                                         << true << QStringLiteral("🎁") << QStringLiteral("X")
                                         << 30 << QStringLiteral("Bob");
        QTest::newRow("price negative") << framed(QStringLiteral("GIFT 🎁|X|-400|Ana|Bob"))
                                        << true << QStringLiteral("🎁") << QStringLiteral("X")
                                        << 30 << QStringLiteral("Bob");
        QTest::newRow("price too high") << framed(QStringLiteral("GIFT 🎁|X|10000|Ana|Bob"))
                                        << true << QStringLiteral("🎁") << QStringLiteral("X")
                                        << 30 << QStringLiteral("Bob");
        // The highest price taken as written, one below the 10000 that falls back to 30.
        QTest::newRow("price at the cap") << framed(QStringLiteral("GIFT 🎁|X|9999|Ana|Bob"))
                                          << true << QStringLiteral("🎁") << QStringLiteral("X")
                                          << 9999 << QStringLiteral("Bob");
        // Without a sender field the line is no gift at all, unlike a line that lacks only the
        // recipient.
        QTest::newRow("three fields") << framed(QStringLiteral("GIFT 🎁|X|50")) << false
                                      << QString() << QString() << 0 << QString();
        // Has all the fields but no frame, and other text in front, so it must remain an ordinary
        // chat line.
        QTest::newRow("not a gift") << QStringLiteral("hola GIFT 🎁|X|50|Ana|Bob") << false
                                    << QString() << QString() << 0 << QString();
    }
    void giftText()
    {
        QFETCH(QString, text);
        QFETCH(bool, isGift);
        const std::optional<Gifts::Parsed> p = Gifts::parse(text);
        QCOMPARE(p.has_value(), isGift);
        // Nothing was parsed, so the remaining columns of these rows are only fillers.
        if (!p)
            return;
        QTEST(p->emoji, "emoji");
        QTEST(p->name, "name");
        QTEST(p->price, "price");
        QTEST(p->recipient, "recipient");
    }

    // Who a gift line counts for: us, sent by the nick that wrote the line, not our own.
    void arrival_data()
    {
        QTest::addColumn<QString>("lineSender");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("counts");
        // Names Ana as sender and "nacho" as recipient, while the test's own nick is "Nacho", so a
        // match has to ignore case.
        const QString toMe = framed(QStringLiteral("GIFT 💣|Bomba|400|Ana|nacho"));
        QTest::newRow("to us, any case") << QStringLiteral("Ana") << toMe << true;
        QTest::newRow("sender in other case") << QStringLiteral("ANA") << toMe << true;
        // Eve writes a line that names Ana as the giver. The nick that sent the line must agree
        // with the one inside it.
        QTest::newRow("forged sender") << QStringLiteral("Eve") << toMe << false;
        QTest::newRow("to someone else")
            << QStringLiteral("Ana") << framed(QStringLiteral("GIFT 💣|Bomba|400|Ana|Bob"))
            << false;
        QTest::newRow("to everybody")
            << QStringLiteral("Ana") << framed(QStringLiteral("GIFT 💣|Bomba|400|Ana|")) << true;
        // Addressed to everybody, so the recipient alone would let it count; it is refused because
        // the sender is us.
        QTest::newRow("our own echo")
            << QStringLiteral("Nacho") << framed(QStringLiteral("GIFT 🌹|Rosa|50|Nacho|"))
            << false;
        QTest::newRow("plain line") << QStringLiteral("Ana") << QStringLiteral("hola") << false;
    }
    void arrival()
    {
        QFETCH(QString, lineSender);
        QFETCH(QString, text);
        QFETCH(bool, counts);
        const ChatMessage m(lineSender, QStringLiteral("#sala"), text, Timestamp::now());
        QCOMPARE(Gifts::arrivalFor(m, QStringLiteral("Nacho")).has_value(), counts);
        // Without a known own nick nothing is for us.
        QVERIFY(!Gifts::arrivalFor(m, QString()));
    }

    void catalogue()
    {
        const QList<Gift> &all = Gifts::catalogue();
        QCOMPARE(all.size(), 32);
        QCOMPARE(all.first(), (Gift{1, QStringLiteral("Rosa"), QStringLiteral("🌹"), 50}));
        QCOMPARE(all[Gifts::kPanelCount - 1].name, QStringLiteral("Música"));
        // The plane needs the variation selector U+FE0F after it. Losing it in an edit leaves a
        // different string, though it may look the same.
        QCOMPARE(all[9].emoji, QStringLiteral("🛩\uFE0F"));
        // Ids follow the position, starting at 1, so a gift inserted in the middle without
        // renumbering the rest fails here.
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(all[i].id, i + 1);
        // The notice states the full price and the balance, 60 and 50, not the 10 GP that are
        // missing.
        QCOMPARE(Gifts::missingNotice(all[6], 50),
                 QStringLiteral("Necesitas 60 GP para Mate (tienes 50 GP)"));
        QVERIFY(Gifts::validRecipient(QStringLiteral("Ana_")));
        // The bar separates the fields of a gift line, so a nick containing one would split into
        // two fields.
        QVERIFY(!Gifts::validRecipient(QStringLiteral("Ana|Bob")));
        QVERIFY(!Gifts::validRecipient(QStringLiteral("Ana Bob")));
    }

    // 50 GP a minute of session, spending lowers it until the accrual catches up, 9999 at
    // most.
    void wallet()
    {
        ManualClock clock;
        GpWallet w(clock.clock());
        QSignalSpy changed(&w, &StateNotifier::changed);
        w.accrue();
        // Accruing before start() earns nothing, as there is no starting time to count from.
        QCOMPARE(w.balance(), 0); // not started
        w.start();
        QCOMPARE(w.balance(), 0);
        // Only full minutes pay: 59 seconds give nothing, and one second more gives the first 50.
        clock.advanceMs(59'000);
        w.accrue();
        QCOMPARE(w.balance(), 0);
        clock.advanceMs(1'000);
        w.accrue();
        QCOMPARE(w.balance(), 50);
        // Spending is all or nothing: with 50 GP, a price of 60 is refused and the balance is left
        // alone.
        QVERIFY(!w.spend(60));
        QCOMPARE(w.balance(), 50);
        QVERIFY(w.spend(50));
        QCOMPARE(w.balance(), 0);
        clock.advanceMs(30'000); // still the second minute
        w.accrue();
        // At 90 seconds one full minute has passed, worth 50 in total. The accrual brings the
        // balance back up to that total even though those 50 were already spent.
        QCOMPARE(w.balance(), 50);
        w.receive(400);
        QCOMPARE(w.balance(), 450);
        // The session is now 201 full minutes long, worth 10050 GP, so the cap applies.
        clock.advanceMs(200LL * 60'000);
        w.accrue();
        QCOMPARE(w.balance(), 9999);
        w.receive(400);
        QCOMPARE(w.balance(), 9999);
        // Counted before the second start(), so the check shows that the call neither resets the
        // balance nor notifies anyone.
        const qsizetype before = changed.size();
        w.start(); // once per run
        QCOMPARE(w.balance(), 9999);
        QCOMPARE(changed.size(), before);
        // A clock that went back earns nothing and takes nothing.
        GpWallet back(clock.clock());
        back.start();
        // Two minutes before the start of this wallet, so the elapsed time is negative and must
        // not turn into a negative balance.
        clock.advanceMs(-120'000);
        back.accrue();
        QCOMPARE(back.balance(), 0);
    }

    void seasonGifts()
    {
        auto s = season(QStringLiteral("gifts.json"));
        SeasonStats &st = *s->stats;
        QCOMPARE(st.season(), QStringLiteral("2026-03"));
        // The first argument is true for a received gift and false for a sent one. Sent gifts earn
        // half the price, rounded down: 45 gives 22.
        st.recordGift(false, 45, QString());
        QCOMPARE(st.seasonPoints(), 22);
        // The flag is the other way round from recordGift(): here true asks for the sent gifts and
        // false for the received ones.
        QCOMPARE(st.giftCount(true), 1);
        QCOMPARE(st.achievements(), QStringList{QStringLiteral("first_gift")});
        // Eight more make nine sent gifts, one short of the achievement; the tenth follows on its
        // own.
        for (int i = 0; i < 8; ++i)
            st.recordGift(false, 10, QString());
        QVERIFY(!st.achievements().contains(QStringLiteral("gifts_10")));
        st.recordGift(false, 10, QString());
        QVERIFY(st.achievements().contains(QStringLiteral("gifts_10")));
        for (int i = 0; i < 10; ++i)
            st.recordGift(true, 50, QString());
        QCOMPARE(st.giftCount(false), 10);
        // 22 from the first gift, nine times 5 from the gifts of 10, and the full 500 for ten
        // received gifts of 50, together 567.
        QCOMPARE(st.seasonPoints(), 22 + 9 * 5 + 500);
        QCOMPARE(st.achievements(),
                 (QStringList{QStringLiteral("first_gift"), QStringLiteral("gifts_10"),
                              QStringLiteral("received_10")}));
        // False means that the achievement was already there, so a caller can tell a new one from
        // a repeat.
        QVERIFY(!st.unlock(QStringLiteral("first_gift")));
        // 567 + 400 = 967 points, between the 663 of level 4 and the 1220 of level 5. The next
        // gift makes 1367 and passes the threshold.
        st.recordGift(true, 400, QString());
        QVERIFY(!st.achievements().contains(QStringLiteral("level_5"))); // level 4
        st.recordGift(true, 400, QString());
        QVERIFY(st.achievements().contains(QStringLiteral("level_5")));
        QCOMPARE(s->prefs->getString(QStringLiteral("economy_season_v1")),
                 QStringLiteral("2026-03"));

        // A new month: everything of March is gone on the first gift of April.
        s->clock.set(at(2026, 4, 1));
        st.recordGift(false, 50, QString());
        QCOMPARE(st.season(), QStringLiteral("2026-04"));
        // Half of 50 and nothing carried over from the 1367 points of March.
        QCOMPARE(st.seasonPoints(), 25);
        QCOMPARE(st.giftCount(true), 1);
        QCOMPARE(st.giftCount(false), 0);
        // Achievements belong to the season too, so the first gift can be earned again in April.
        QCOMPARE(st.achievements(), QStringList{QStringLiteral("first_gift")});
        QCOMPARE(s->prefs->getInt(QStringLiteral("economy_rank_v1")), 25);

        // Damaged values read as nothing earned.
        s->prefs->setInt(QStringLiteral("economy_rank_v1"), -50);
        // The stored -50 is read as zero, and the negative amount added next must not push the
        // total below zero either.
        QCOMPARE(st.seasonPoints(), 0);
        st.addPoints(-10);
        QCOMPARE(st.seasonPoints(), 0);
    }

    // Every gift posts the points; while one post is on its way, the next waits and goes
    // once, with the latest points.
    void leaderboardPosts()
    {
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        // The 600 ms hold the first post open while the next two gifts are recorded; with a quick
        // answer each gift might get a post of its own.
        peer.setResponse("POST", QStringLiteral("/leaderboard.php"),
                         LocalHttpPeer::Response::of("{}", 200, 600));
        auto s = season(QStringLiteral("posts.json"), peer.baseUrl().toString());
        SeasonStats &st = *s->stats;
        st.recordGift(true, 100, QStringLiteral("Nacho"));
        // Already true when recordGift() returns, so the two gifts that follow find a post under
        // way.
        QVERIFY(st.submitting());
        st.recordGift(true, 100, QStringLiteral("Nacho"));
        st.recordGift(true, 100, QStringLiteral("Nacho"));
        QVERIFY(peer.waitForRequests(1, 10'000));
        // Stays true until the waiting post is done as well, so the request count below is final.
        QTRY_VERIFY_WITH_TIMEOUT(!st.submitting(), 20'000);
        const QList<LocalHttpPeer::Request> sent = peer.requests();
        // Three gifts but two posts: the first carries 100 points, the second 300, and the 200 in
        // between are never sent.
        QCOMPARE(sent.size(), 2);
        for (const LocalHttpPeer::Request &r : sent) {
            QCOMPARE(r.method, QByteArray("POST"));
            QCOMPARE(r.path, QStringLiteral("/leaderboard.php"));
            QCOMPARE(r.headers.value("content-type"), QByteArray("application/json"));
        }
        const QJsonObject first = QJsonDocument::fromJson(sent[0].body).object();
        QCOMPARE(first, (QJsonObject{{QStringLiteral("nick"), QStringLiteral("Nacho")},
                                     {QStringLiteral("points"), 100},
                                     {QStringLiteral("season"), QStringLiteral("2026-03")}}));
        QCOMPARE(QJsonDocument::fromJson(sent[1].body).object().value(QStringLiteral("points")),
                 QJsonValue(300));
        // Without a nick nothing is posted.
        peer.clearRequests();
        // Points are still recorded, but a nick made only of blanks counts as none.
        st.recordGift(true, 100, QStringLiteral("  "));
        QVERIFY(!st.submitting());
    }

    void leaderboardFetch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QStringList>("nicks");
        // Has fractional points in one entry and no points or level in the other, to show how each
        // is filled in.
        QTest::newRow("entries")
            << 200
            << QByteArray(R"({"entries":[{"nick":"Ana","points":1500.7,"level":5},{"nick":"Bob"}]})")
            << 0 << QStringList{QStringLiteral("Ana"), QStringLiteral("Bob")};
        QTest::newRow("no entries") << 200 << QByteArray("{}") << 0 << QStringList();
        QTest::newRow("not json") << 200 << QByteArray("<html>") << 0 << QStringList();
        // The body is a valid list, so the empty result shows that the status is checked before
        // the content is used.
        QTest::newRow("server error")
            << 500 << QByteArray(R"({"entries":[{"nick":"Ana"}]})") << 0 << QStringList();
        // Also a valid list, but it arrives after 3000 ms, past the 1000 ms set in the test.
        QTest::newRow("too late") << 200 << QByteArray(R"({"entries":[{"nick":"Ana"}]})") << 3000
                                  << QStringList();
    }
    void leaderboardFetch()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(QStringList, nicks);
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        peer.setResponse("GET", QStringLiteral("/leaderboard.php"),
                         LocalHttpPeer::Response::of(body, status, delayMs));
        auto s = season(QStringLiteral("fetch.json"), peer.baseUrl().toString());
        s->stats->setTimings({5000, 1000});
        // Optional, because an empty list is a proper result for the failing rows; has_value()
        // tells it apart from no answer yet.
        std::optional<QList<LeaderboardEntry>> got;
        // The callback writes to a local by reference, so the function has to wait for the result
        // before it goes on.
        QCoro::connect(s->stats->fetchLeaderboard(), this,
                       [&got](const QList<LeaderboardEntry> &list) { got = list; });
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 20'000);
        QStringList names;
        for (const LeaderboardEntry &e : *got)
            names.append(e.nick);
        QCOMPARE(names, nicks);
        // Only the "entries" row has anything to compare. 1500.7 points lose their fraction and
        // become 1500, and Bob gets the defaults, 0 points and level 1.
        if (!got->isEmpty()) {
            QCOMPARE(got->at(0), (LeaderboardEntry{QStringLiteral("Ana"), 1500, 5}));
            QCOMPARE(got->at(1), (LeaderboardEntry{QStringLiteral("Bob"), 0, 1}));
        }
        // The season goes out as a query parameter in the failing rows too. value(0) gives an
        // empty request if none arrived, so the comparison fails without an index error.
        QCOMPARE(peer.requests().value(0).query.queryItemValue(QStringLiteral("season")),
                 QStringLiteral("2026-03"));
    }
};

QTEST_GUILESS_MAIN(TestEconomy)
#include "tst_economy.moc"
