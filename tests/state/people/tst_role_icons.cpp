// Role icons and per-nick icons: the copy that keeps the admin icon, the image addresses from
// typed codes, the stored map with its case rule, damaged entries and texts, asset paths.
#include "state/app/preference_store.h"
#include "state/people/role_icons.h"
#include "support/temp_home.h"

#include <QTest>

// Checks the icon helpers as plain functions and the per-nick icons through a preference store in
// a temporary home. Typed codes become image addresses and asset icons become resource paths, both
// giving no value when the text is refused. The stored map is written by one notifier and read by
// another on the same file, then fed damaged texts to see what is kept and what is set aside.
class TestRoleIcons : public QObject
{
    Q_OBJECT

    TempHome m_home;
    int m_n = 0;

private Q_SLOTS:
    void copyKeepsTheAdminIcon()
    {
        RoleBadges set;
        // A value unlike the default, so the check below can tell a reset admin icon from one
        // copied out of the set.
        set.admin = QStringLiteral("x");
        const RoleBadges next =
            RoleIcons::copyWith(set, RoleIcons::Role::op, QStringLiteral("https://i/a.png"));
        QCOMPARE(next.op, QStringLiteral("https://i/a.png"));
        // The copy has the default admin icon, not the "x" of the set it was made from; other
        // roles, such as owner, are carried over.
        QCOMPARE(next.admin, RoleBadges().admin);
        QCOMPARE(next.owner, set.owner);
        // The same image for two roles is allowed.
        const RoleBadges both = RoleIcons::copyWith(next, RoleIcons::Role::voice, next.op);
        QCOMPARE(both.voice, both.op);
        QVERIFY(RoleIcons::isImageAddress(both.voice));
        QVERIFY(!RoleIcons::isImageAddress(both.owner));
        QCOMPARE(RoleIcons::joyPixelsChoices().size(), 12);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address"); // "" for none
        const QString base =
            QStringLiteral("http://127.0.0.1:9/joypixels/assets/9.0/png/unicode/64/");
        QTest::newRow("bare") << "1f451" << base + "1f451.png";
        // Blanks and "U+" are dropped and the hex digits made lower case, so " U+1F451 " leads to
        // 1f451.png.
        QTest::newRow("U+ in capitals") << " U+1F451 " << base + "1f451.png";
        // Code points parted by a blank are joined with a hyphen, as the file name needs.
        QTest::newRow("two code points") << "1f3f4 200d" << base + "1f3f4-200d.png";
        QTest::newRow("empty") << "   "
                               << "";
        // The code becomes part of an address, so text that is not hex gives none; otherwise dots,
        // slashes or a query would change where it leads.
        QTest::newRow("not hex") << "../../x"
                                 << "";
        QTest::newRow("query") << "1f451?x=1"
                               << "";
    }
    void addresses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        const std::optional<QString> got =
            RoleIcons::joyPixelsAddress(QStringLiteral("http://127.0.0.1:9/"), typed);
        // No value and an empty address look alike here; the table uses "" for both.
        QCOMPARE(got.value_or(QString()), address);
    }

    void customIconsStored()
    {
        const QString path = m_home.configPath() + QStringLiteral("/c%1.json").arg(++m_n);
        {
            PreferenceStore prefs(path);
            prefs.load();
            CustomIconNotifier icons(prefs);
            QVERIFY(icons.value().isEmpty());
            icons.setIcon(QStringLiteral("Ana"), QStringLiteral("😀"));
            // The same nick in another case replaces the first icon, so three calls leave two
            // entries.
            icons.setIcon(QStringLiteral("ANA"), QStringLiteral("asset:assets/avatars/a.png"));
            icons.setIcon(QStringLiteral("Bea"), QStringLiteral("🤖"));
            QCOMPARE(icons.value().size(), 2);
            QCOMPARE(icons.iconFor(QStringLiteral("ana")),
                     std::optional<QString>(QStringLiteral("asset:assets/avatars/a.png")));
            icons.removeIcon(QStringLiteral("bEA"));
            QVERIFY(!icons.iconFor(QStringLiteral("Bea")));
            // Flushed inside the block, so the file is complete before the second store reads it.
            QVERIFY(prefs.flush());
        }
        PreferenceStore prefs(path);
        prefs.load();
        CustomIconNotifier icons(prefs);
        // The key comes back in lower case although "Ana" and "ANA" were given.
        QCOMPARE(icons.value(), (QMap<QString, QString>{{"ana", "asset:assets/avatars/a.png"}}));
    }

    void damagedStore_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("not JSON") << "{" << QStringList{} << true;
        // Valid JSON, but not an object, so the whole text is unusable and is set aside as in the
        // row above.
        QTest::newRow("a list") << "[\"😀\"]" << QStringList{} << true;
        // Damage inside an object costs just the bad entries: the number and the empty nick go,
        // "Cris" is kept as "cris", and nothing is set aside.
        QTest::newRow("one bad value")
            << R"({"ana":"😀","bea":3,"":"x","Cris":"⭐"})" << QStringList{"ana", "cris"} << false;
    }
    void damagedStore()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, kept);
        QFETCH(bool, setAside);
        PreferenceStore prefs(m_home.configPath() + QStringLiteral("/d%1.json").arg(++m_n));
        prefs.load();
        // Has to come before the notifier, which reads the store when it is built.
        prefs.setString(QLatin1String(CustomIconNotifier::kKey), stored);
        CustomIconNotifier icons(prefs);
        // QMap gives its keys sorted, so the expected lists must be in order too.
        QCOMPARE(icons.value().keys(), kept);
        QCOMPARE(prefs.contains(QStringLiteral("user_custom_icons_damaged")), setAside);
        if (setAside)
            QCOMPARE(prefs.getString(QStringLiteral("user_custom_icons_damaged")), stored);
    }

    void assetPaths_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("path");
        QTest::newRow("app asset") << "asset:assets/avatars/avatar_llorando.png"
                                   << ":/assets/avatars/avatar_llorando.png";
        QTest::newRow("emoji") << "😀"
                               << "";
        // After the "asset:" mark the path must be relative, stay below its folder and carry no
        // scheme; this row and the next two break one of these each.
        QTest::newRow("absolute") << "asset:/etc/passwd"
                                  << "";
        QTest::newRow("way up") << "asset:assets/../../x.png"
                                << "";
        QTest::newRow("scheme") << "asset:file:x.png"
                                << "";
        QTest::newRow("empty") << "asset:"
                               << "";
    }
    void assetPaths()
    {
        QFETCH(QString, icon);
        QFETCH(QString, path);
        QCOMPARE(CustomIconNotifier::assetPath(icon).value_or(QString()), path);
    }
};

QTEST_GUILESS_MAIN(TestRoleIcons)
#include "tst_role_icons.moc"
