// Ranking conversations for the quick jump: scores of a prefix, a match inside and letters in
// order, unread messages breaking ties, at most twelve, and the candidates offered once.
#include "state/composer/quick_switch.h"

#include <QTest>

// Calls the static functions of QuickSwitch directly, with no state between tests: score() for one
// name, results() for the ranked list and candidates() for the names to rank.
class TestQuickSwitch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scores_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("score"); // -9999: no match
        // A prefix scores 1000 less the length of the name without "#": "general" has 7 letters,
        // which gives 993, and "ana" below gives 997.
        QTest::newRow("prefix") << QStringLiteral("gen") << QStringLiteral("#general") << 993;
        QTest::newRow("inside") << QStringLiteral("gen") << QStringLiteral("#agenda") << 789;
        QTest::newRow("letters in order")
            << QStringLiteral("gnr") << QStringLiteral("#general") << 26;
        QTest::newRow("case and # ignored")
            << QStringLiteral("#GEN") << QStringLiteral("#General") << 993;
        QTest::newRow("a missing letter")
            << QStringLiteral("gx") << QStringLiteral("#general") << -9999;
        // An empty query is a match with score 0, not a missing score, so every name stays in the
        // list.
        QTest::newRow("empty") << QString() << QStringLiteral("ana") << 0;
        QTest::newRow("only #") << QStringLiteral("##") << QStringLiteral("ana") << 0;
        QTest::newRow("a private chat") << QStringLiteral("an") << QStringLiteral("ana") << 997;
    }

    void scores()
    {
        QFETCH(QString, query);
        QFETCH(QString, name);
        QFETCH(int, score);
        QCOMPARE(QuickSwitch::score(query, name).value_or(-9999), score);
    }

    void ranking()
    {
        const QStringList c{QStringLiteral("#agenda"), QStringLiteral("#general"),
                            QStringLiteral("bea"), QStringLiteral("ana")};
        // The score outranks candidate order: 993 for #general against 789 for #agenda, which
        // comes first in the list.
        QCOMPARE(QuickSwitch::results(QStringLiteral("gen"), c, {}),
                 (QStringList{QStringLiteral("#general"), QStringLiteral("#agenda")}));
        // Nothing typed: unread first, each group in candidate order.
        const QMap<QString, int> unread{{QStringLiteral("ana"), 2}, {QStringLiteral("bea"), 0}};
        // The query is blank, so all scores tie. An entry with 0 unread counts as read, which
        // leaves bea in its place after #general.
        QCOMPARE(QuickSwitch::results(QStringLiteral("  "), c, unread),
                 (QStringList{QStringLiteral("ana"), QStringLiteral("#agenda"),
                              QStringLiteral("#general"), QStringLiteral("bea")}));
        QVERIFY(QuickSwitch::results(QStringLiteral("zz"), c, {}).isEmpty());
        QStringList many;
        for (int i = 0; i < 20; ++i)
            many << QStringLiteral("#sala%1").arg(i);
        // With everything tied, the cut keeps the first twelve candidates, #sala0 to #sala11, in
        // the order given.
        QCOMPARE(QuickSwitch::results(QString(), many, {}), many.mid(0, 12));
    }

    void candidatesOnce()
    {
        // The second list follows the first. The repeated #sala and the blank name are dropped,
        // but ana and Ana both stay because names are compared with case.
        QCOMPARE(QuickSwitch::candidates(
                     {QStringLiteral("#sala"), QStringLiteral("ana"), QStringLiteral("  ")},
                     {QStringLiteral("bea"), QStringLiteral("#sala"), QStringLiteral("Ana")}),
                 (QStringList{QStringLiteral("#sala"), QStringLiteral("ana"), QStringLiteral("bea"),
                              QStringLiteral("Ana")}));
    }
};

QTEST_GUILESS_MAIN(TestQuickSwitch)
#include "tst_quick_switch.moc"
