// The search screen's filter: text in message, nick or chat; nick; inclusive date range.
#include "state/history/message_search_filter.h"

#include <QTest>

namespace {

// Every bound in matches() is this moment plus the row's offset, so the results do not depend on
// the clock.
constexpr qint64 kT = 1'700'000'000'000;

// The nick, the chat and the message share none of the words the text rows look for: "triz" is
// found in the nick alone, "tertul" in the chat alone. Capitals inside the words make the
// lower-case rows fail if the comparison minds case.
ChatMessage sample()
{
    return ChatMessage(QStringLiteral("BeaTriz"), QStringLiteral("#Tertulia"),
                       QStringLiteral("Hola a Todos"), Timestamp::fromMillis(kT));
}

} // namespace

class TestMessageSearchFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<qint64>("fromOffsetMs"); // relative to the message; INT64_MIN: none
        QTest::addColumn<qint64>("toOffsetMs");
        QTest::addColumn<bool>("match");
        // INT64_MIN marks a missing bound because 0 and negative offsets are real cases here.
        // matches() must use the same value, or it would build a bound from the marker.
        constexpr qint64 none = std::numeric_limits<qint64>::min();
        QTest::newRow("nothing set") << ""
                                     << "" << none << none << true;
        QTest::newRow("text in message") << "todos"
                                         << "" << none << none << true;
        QTest::newRow("text ignores case") << "HOLA A"
                                           << "" << none << none << true;
        QTest::newRow("text in nick") << "triz"
                                      << "" << none << none << true;
        QTest::newRow("text only in chat name") << "tertul"
                                                << "" << none << none << true;
        QTest::newRow("text nowhere") << "adiós"
                                      << "" << none << none << false;
        QTest::newRow("nick") << ""
                              << "bea" << none << none << true;
        QTest::newRow("nick not in text") << ""
                                          << "todos" << none << none << false;
        // The bound is kT + 0, the message's own time, and still matches. The next row moves it
        // one millisecond later and the message drops out.
        QTest::newRow("start equal") << ""
                                     << "" << qint64(0) << none << true;
        QTest::newRow("start after") << ""
                                     << "" << qint64(1) << none << false;
        QTest::newRow("end equal") << ""
                                   << "" << none << qint64(0) << true;
        QTest::newRow("end before") << ""
                                    << "" << none << qint64(-1) << false;
        QTest::newRow("all given") << "hola"
                                   << "TRIZ" << qint64(-5) << qint64(5) << true;
        // Text and dates fit, but "ana" is not part of "BeaTriz": one failing criterion is enough
        // to drop the message.
        QTest::newRow("all but one") << "hola"
                                     << "ana" << qint64(-5) << qint64(5) << false;
    }
    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QString, nick);
        QFETCH(qint64, fromOffsetMs);
        QFETCH(qint64, toOffsetMs);
        QFETCH(bool, match);
        constexpr qint64 none = std::numeric_limits<qint64>::min();
        MessageSearchFilter f;
        f.text = text;
        f.nick = nick;
        // Without an offset the optional stays empty, which is how the filter tells "no start"
        // from a start at some moment.
        if (fromOffsetMs != none)
            f.from = Timestamp::fromMillis(kT + fromOffsetMs);
        if (toOffsetMs != none)
            f.to = Timestamp::fromMillis(kT + toOffsetMs);
        QCOMPARE(filterMessages({sample()}, f).size(), match ? 1 : 0);
    }

    void filterKeepsOrderAndAnEmptyFilterKeepsAll()
    {
        QList<ChatMessage> list;
        // Odd numbers are from ana, even ones from bea, and the times fall from kT to kT - 5.
        for (int i = 0; i < 6; ++i) {
            list.append(ChatMessage(i % 2 ? QStringLiteral("ana") : QStringLiteral("bea"),
                                    QStringLiteral("#s"), QStringLiteral("m%1").arg(i),
                                    Timestamp::fromMillis(kT - i)));
        }
        QCOMPARE(filterMessages(list, {}), list);
        MessageSearchFilter f;
        f.nick = QStringLiteral("ANA");
        const QList<ChatMessage> out = filterMessages(list, f);
        QCOMPARE(out.size(), 3);
        // First and last together pin the order: m1, m3, m5 as in the input, not sorted by time
        // upwards.
        QCOMPARE(out[0].message, QStringLiteral("m1"));
        QCOMPARE(out[2].message, QStringLiteral("m5"));
    }

    void theRangeIsNeverInverted()
    {
        const Timestamp early = Timestamp::fromMillis(kT);
        const Timestamp late = Timestamp::fromMillis(kT + 1000);
        MessageSearchFilter f;
        f.setFrom(early);
        f.setTo(late);
        QCOMPARE(f.from, std::optional(early));
        QCOMPARE(f.to, std::optional(late));
        f.setFrom(late); // equal to the end: kept
        QCOMPARE(f.to, std::optional(late));
        // One millisecond past the end clears the end; it is not moved along with the start.
        f.setFrom(late.addMillis(1));
        QCOMPARE(f.to, std::nullopt);
        // The start is still late + 1 ms here, so this earlier end clears it in turn. The bound
        // set last wins.
        f.setTo(early);
        QCOMPARE(f.from, std::nullopt);
        QCOMPARE(f.to, std::optional(early));
    }
};

QTEST_GUILESS_MAIN(TestMessageSearchFilter)
#include "tst_message_search_filter.moc"
