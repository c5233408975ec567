// The staff audit log: newest first, the 200 newest kept, "detail" only when given, a local
// ISO time without zone, and the entries still there after the store is read again.
#include "state/app/preference_store.h"
#include "state/moderation/staff_audit_log.h"
#include "support/temp_home.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

// Writes entries through StaffAuditLog::record into a PreferenceStore and reads them back as a
// list of strings, each holding one JSON object. One test closes the store and opens the same file
// again to check order, fields and time; the other writes one entry more than the log keeps.
class TestStaffAuditLog : public QObject
{
    Q_OBJECT

    TempHome m_home;

    // Text that is not a JSON object gives an empty object, so the value checks after it compare
    // with empty strings and fail.
    static QJsonObject entry(const QString &text)
    {
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }

private Q_SLOTS:
    void entriesNewestFirst()
    {
        const QString path = m_home.configPath() + QStringLiteral("/audit.json");
        {
            PreferenceStore prefs(path);
            prefs.load();
            // The odd 123 milliseconds make it visible that the fraction is stored. Only the first
            // record gets this fixed clock.
            const Timestamp at = Timestamp::fromMillis(1'700'000'000'123);
            StaffAuditLog::record(prefs, QStringLiteral("kick"), QStringLiteral("bob"),
                                  QStringLiteral("#sala"), [at] { return at; });
            // Called without detail and clock: the missing detail must leave the key out, not
            // store an empty one.
            StaffAuditLog::record(prefs, QStringLiteral("oper"), QStringLiteral("testoper"));
            // Writes the file before the block ends, as the second store below reads only what is
            // on disk.
            QVERIFY(prefs.flush());
        }
        PreferenceStore again(path);
        again.load();
        const QStringList list = again.getStringList(QLatin1String(StaffAuditLog::kKey));
        QCOMPARE(list.size(), 2);
        const QJsonObject oper = entry(list.at(0));
        QCOMPARE(oper.value(QStringLiteral("action")).toString(), QStringLiteral("oper"));
        QCOMPARE(oper.value(QStringLiteral("target")).toString(), QStringLiteral("testoper"));
        QVERIFY(!oper.contains(QStringLiteral("detail")));
        const QJsonObject kick = entry(list.at(1));
        QCOMPARE(kick.value(QStringLiteral("detail")).toString(), QStringLiteral("#sala"));
        const QString ts = kick.value(QStringLiteral("ts")).toString();
        // The hour depends on the zone the test runs in, so only the shape and the ".123" are
        // checked. The "$" right after the fraction rules out a "Z" or an offset.
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.123$)"))
                     .match(ts)
                     .hasMatch(),
                 qPrintable(ts));
        // Text without a zone is read as local time, which must lead back to the same instant in
        // whatever zone the test runs.
        QCOMPARE(QDateTime::fromString(ts, Qt::ISODateWithMs),
                 QDateTime::fromMSecsSinceEpoch(1'700'000'000'123));
    }

    void keepsTheNewest200()
    {
        PreferenceStore prefs(m_home.configPath() + QStringLiteral("/cap.json"));
        prefs.load();
        // 201 entries, n0 to n200, are one too many: n0 drops out, n200 comes first and n1 last.
        for (int i = 0; i < 201; ++i)
            StaffAuditLog::record(prefs, QStringLiteral("ban"), QStringLiteral("n%1").arg(i),
                                  QStringLiteral("#sala"));
        const QStringList list = prefs.getStringList(QLatin1String(StaffAuditLog::kKey));
        QCOMPARE(list.size(), 200);
        QCOMPARE(entry(list.first()).value(QStringLiteral("target")).toString(),
                 QStringLiteral("n200"));
        QCOMPARE(entry(list.last()).value(QStringLiteral("target")).toString(),
                 QStringLiteral("n1"));
    }
};

QTEST_MAIN(TestStaffAuditLog)
#include "tst_staff_audit_log.moc"
