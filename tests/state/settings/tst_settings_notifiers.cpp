// Reduced motion, role badges and the colour theme.
#include "state/app/preference_store.h"
#include "state/messages/role_badges.h"
#include "state/settings/reduce_motion_notifier.h"
#include "state/settings/theme_notifier.h"
#include "support/temp_home.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Builds the reduced motion and theme notifiers on a fresh preference store and checks the value
// they start with, what they store and when they signal a change. A theme notifier begins with a
// start theme and applies the saved one in a later turn of the event loop, so many tests wait
// before they compare. The declaration lets ColorTheme travel in a QVariant, the form in which
// QTest keeps the cells of its data tables.
Q_DECLARE_METATYPE(ColorTheme)

namespace {

// Sets just a name and a primary colour and leaves the rest at the defaults. The small numbers
// used as colours are markers that tell which theme was picked.
ColorTheme theme(const QString &name, quint32 primary)
{
    ColorTheme t;
    t.name = name;
    t.primary = primary;
    return t;
}

} // namespace

// Notifiers hold a reference to the store from freshPreferences, so each test declares the store
// first and lets it go last. The files share one home but have different numbers.
class TestSettingsNotifiers : public QObject
{
    Q_OBJECT

    TempHome m_home;
    int m_files = 0;

    std::unique_ptr<PreferenceStore> freshPreferences()
    {
        auto prefs = std::make_unique<PreferenceStore>(
            m_home.configPath() + QStringLiteral("/prefs-%1.json").arg(++m_files));
        // The file doesn't exist yet, so the load leaves an empty store that is ready for use.
        prefs->load();
        return prefs;
    }


private Q_SLOTS:
    void reduceMotion_data()
    {
        QTest::addColumn<bool>("system");
        // An optional, because nothing stored and a stored false differ: the first follows the
        // system, the second overrules it.
        QTest::addColumn<std::optional<bool>>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("system on, nothing stored") << true << std::optional<bool>() << true;
        QTest::newRow("system off, nothing stored") << false << std::optional<bool>() << false;
        QTest::newRow("stored off wins") << true << std::optional<bool>(false) << false;
        QTest::newRow("stored on wins") << false << std::optional<bool>(true) << true;
    }

    void reduceMotion()
    {
        QFETCH(bool, system);
        QFETCH(std::optional<bool>, stored);
        QFETCH(bool, expected);
        auto prefs = freshPreferences();
        // Stored before the notifier is built, since the next check reads its value without
        // waiting for the event loop.
        if (stored)
            prefs->setBool(QString::fromLatin1(ReduceMotionNotifier::kKey), *stored);
        ReduceMotionNotifier notifier(*prefs, system);
        QCOMPARE(notifier.value(), expected);

        QSignalSpy changed(&notifier, &StateNotifier::changed);
        // The opposite of the present value, so it is a real change in each row and must signal
        // once.
        notifier.setReduceMotion(!expected);
        QCOMPARE(notifier.value(), !expected);
        QCOMPARE(changed.count(), 1);
        // The old value is passed as the fallback, so a key that was not written would give that
        // back and fail.
        QCOMPARE(prefs->getBool(QString::fromLatin1(ReduceMotionNotifier::kKey), expected),
                 !expected);
    }

    void roleBadgesInOrder()
    {
        const RoleBadges badges;
        // Listed from owner to robot and compared as a whole, so two swapped badges fail at their
        // position.
        const QStringList all{badges.owner, badges.admin,  badges.op,   badges.halfOp,
                              badges.voice, badges.member, badges.robot};
        QCOMPARE(all, (QStringList{QStringLiteral("👑"), QStringLiteral("🛡️"),
                                   QStringLiteral("⚡"), QStringLiteral("🎵"), QStringLiteral("⭐"),
                                   QStringLiteral("👤"), QStringLiteral("🤖")}));
    }

    void themeStartsFromOscuro_data()
    {
        QTest::addColumn<QList<ColorTheme>>("themes");
        QTest::addColumn<quint32>("primary");
        // Oscuro stands fourth here, so the name has to win over the third place that the next row
        // relies on.
        QTest::newRow("named Oscuro") << QList<ColorTheme>{theme(QStringLiteral("Claro"), 1),
                                                           theme(QStringLiteral("Azul"), 2),
                                                           theme(QStringLiteral("Verde"), 3),
                                                           theme(QStringLiteral("Oscuro"), 4)}
                                      << quint32(4);
        // Without that name the entry at index 2 is taken, here Verde with primary 3.
        QTest::newRow("no Oscuro: the third")
            << QList<ColorTheme>{theme(QStringLiteral("Claro"), 1),
                                 theme(QStringLiteral("Azul"), 2),
                                 theme(QStringLiteral("Verde"), 3)}
            << quint32(3);
        // An empty list must not be indexed. The result is then a default-built ColorTheme.
        QTest::newRow("no list: the built-in dark theme")
            << QList<ColorTheme>{} << ColorTheme().primary;
    }

    void themeStartsFromOscuro()
    {
        QFETCH(QList<ColorTheme>, themes);
        QFETCH(quint32, primary);
        QCOMPARE(ThemeNotifier::initialTheme(themes).primary, primary);
    }

    void savedThemeComesAfterTheFirstTurn()
    {
        auto prefs = freshPreferences();
        prefs->setString(QString::fromLatin1(ThemeNotifier::kThemeKey), QStringLiteral("Azul"));
        const QList<ColorTheme> themes{theme(QStringLiteral("Oscuro"), 4),
                                       theme(QStringLiteral("Azul"), 2)};
        ThemeNotifier notifier(*prefs, themes);
        QCOMPARE(notifier.value().name, QStringLiteral("Oscuro")); // not waited for
        // Runs the event loop until the saved name has been applied, which the check above showed
        // was still to come.
        QTRY_COMPARE(notifier.value().name, QStringLiteral("Azul"));

        // A saved theme equal to the start theme, or one asked for again, restyles nothing.
        prefs->setString(QString::fromLatin1(ThemeNotifier::kThemeKey), QStringLiteral("Oscuro"));
        ThemeNotifier same(*prefs, themes);
        // The spy is connected after construction but still in time, as the saved theme is applied
        // only once the event loop runs.
        QSignalSpy changed(&same, &StateNotifier::changed);
        // Waits a fixed time because the test is for a signal that must not come, and there is no
        // event to wait for.
        QTest::qWait(20);
        QVERIFY(same.isLoaded());
        QCOMPARE(changed.count(), 0);
        same.settle(themes.at(0));
        QCOMPARE(changed.count(), 0);
        // Azul differs from the present theme, so this call signals, while the one before with the
        // same theme did not.
        same.settle(themes.at(1));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(same.value().name, QStringLiteral("Azul"));
    }

    void savedTheme_data()
    {
        QTest::addColumn<QString>("appTheme"); // empty: absent
        QTest::addColumn<QString>("customTheme"); // empty: absent
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("primary");
        // Colours are stored as decimal ARGB numbers: 4279312947 is 0xFF112233. Many exceed the
        // largest signed 32-bit value, so they need a wider type when read.
        const QString whole = QStringLiteral(
            R"({"name": "Azul", "primary": 4279312947, "secondary": 1, "accent": 4278255360,)"
            R"( "background": 4278190080, "surface": 4278190081, "textPrimary": 4294967295,)"
            R"( "textSecondary": 3019898879, "error": 2164195328})");
        QTest::newRow("empty store") << "" << "" << "Oscuro" << 4u;
        QTest::newRow("hidden built-in") << "Oculto" << "" << "Oculto" << 7u;
        // A name that is not in the list leaves the start theme in place.
        QTest::newRow("unknown name") << "Inexistente" << "" << "Oscuro" << 4u;
        // "Personalizado" is no theme in the list but a pointer to the second key. With nothing
        // there, the start theme stays.
        QTest::newRow("custom absent") << "Personalizado" << "" << "Oscuro" << 4u;
        QTest::newRow("custom whole") << "Personalizado" << whole << "Azul" << 0xFF112233u;
        QTest::newRow("custom damaged") << "Personalizado" << "{roto" << "Oscuro" << 4u;
        // The first colour becomes the text "#112233". One value of the wrong type refuses the
        // whole theme, even though the others are good.
        QTest::newRow("custom colour as text")
            << "Personalizado" << QString(whole).replace("4279312947", "\"#112233\"")
            << "Oscuro" << 4u;
        // The error colour is renamed to "x". A missing colour is not filled with a default; the
        // theme is refused.
        QTest::newRow("custom colour missing")
            << "Personalizado" << QString(whole).replace(R"("error": 2164195328)", R"("x": 1)")
            << "Oscuro" << 4u;
        // 4294967296 is 2^32, one more than 0xFFFFFFFF. Cut to 32 bits it would turn into 0 and
        // pass as a valid colour, so the range is checked before.
        QTest::newRow("custom colour out of range")
            << "Personalizado" << QString(whole).replace("4279312947", "4294967296")
            << "Oscuro" << 4u;
        QTest::newRow("custom name not a text")
            << "Personalizado" << QString(whole).replace(R"("Azul")", "7") << "Oscuro" << 4u;
        // A missing name is accepted and replaced by "Personalizado", unlike the row above, where
        // a name of the wrong type refuses the theme.
        QTest::newRow("custom without a name")
            << "Personalizado" << QString(whole).replace(R"("name": "Azul", )", "")
            << "Personalizado" << 0xFF112233u;
    }

    void savedTheme()
    {
        QFETCH(QString, appTheme);
        QFETCH(QString, customTheme);
        QFETCH(QString, name);
        QFETCH(quint32, primary);
        auto prefs = freshPreferences();
        if (!appTheme.isEmpty())
            prefs->setString(QString::fromLatin1(ThemeNotifier::kThemeKey), appTheme);
        if (!customTheme.isEmpty())
            prefs->setString(QString::fromLatin1(ThemeNotifier::kCustomThemeKey), customTheme);
        // Oscuro is not the first entry, so a fallback that simply took the first theme would give
        // Claro and fail.
        ThemeNotifier notifier(*prefs, {theme(QStringLiteral("Claro"), 1),
                                        theme(QStringLiteral("Oscuro"), 4),
                                        theme(QStringLiteral("Oculto"), 7)});
        // Waits for the load itself and not for a name, because in many rows the name is the same
        // before and after.
        QTRY_VERIFY(notifier.isLoaded());
        QCOMPARE(notifier.value().name, name);
        QCOMPARE(notifier.value().primary, primary);
        // A faulty custom theme is left in the store as it was.
        QCOMPARE(prefs->getString(QString::fromLatin1(ThemeNotifier::kCustomThemeKey)),
                 customTheme);
    }

    void customThemeRoundTrip()
    {
        auto prefs = freshPreferences();
        const QList<ColorTheme> themes{theme(QStringLiteral("Oscuro"), 4),
                                       theme(QStringLiteral("Azul"), 2)};
        {
            ThemeNotifier notifier(*prefs, themes);
            // The queued load is finished before the theme is edited, which keeps this test apart
            // from the one on early changes.
            QTRY_VERIFY(notifier.isLoaded());
            ColorTheme edited = themes.at(1);
            // The top byte is the alpha, so 0x80 is about half opaque. The number is also beyond a
            // signed int, which tests the storage format.
            edited.background = 0x80102030;
            edited.error = 0xFFFFFFFF;
            notifier.saveCustomTheme(edited);
            QCOMPARE(notifier.value(), edited);
        }
        // The first key now points to the custom theme, while the theme keeps its own name "Azul"
        // inside the JSON below.
        QCOMPARE(prefs->getString(QString::fromLatin1(ThemeNotifier::kThemeKey)),
                 QStringLiteral("Personalizado"));
        const QJsonObject stored =
            QJsonDocument::fromJson(
                prefs->getString(QString::fromLatin1(ThemeNotifier::kCustomThemeKey)).toUtf8())
                .object();
        QCOMPARE(stored.value("name").toString(), QStringLiteral("Azul"));
        QVERIFY(stored.value("background").isDouble());
        // Read as a double, which holds each 32-bit number exactly. QJsonValue::toInt would return
        // its default for 0x80102030, as that does not fit an int.
        QCOMPARE(qint64(stored.value("background").toDouble()), qint64(0x80102030));
        QCOMPARE(qint64(stored.value("error").toDouble()), qint64(0xFFFFFFFF));

        ThemeNotifier again(*prefs, themes);
        QTRY_VERIFY(again.isLoaded());
        QCOMPARE(again.value().name, QStringLiteral("Azul"));
        // The list has a preset called Azul too, so the name proves little. The edited background
        // shows that the custom theme was loaded.
        QCOMPARE(again.value().background, 0x80102030u);
    }

    // The how column selects the call: 0 chooses a preset, 1 saves a custom theme, 2 settles one.
    // The stored column shows that settling leaves the saved name untouched, while the other calls
    // replace it.
    void changeBeforeLoadSurvives_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("stored");
        QTest::newRow("chosen") << 0 << "Claro";
        QTest::newRow("custom saved") << 1 << "Personalizado";
        QTest::newRow("preset settled") << 2 << "Azul";
    }

    void changeBeforeLoadSurvives()
    {
        QFETCH(int, how);
        QFETCH(QString, stored);
        auto prefs = freshPreferences();
        // Azul is saved and its load is queued when the notifier is built. The change below
        // happens before the event loop runs, so the load arrives last and must not win.
        prefs->setString(QString::fromLatin1(ThemeNotifier::kThemeKey), QStringLiteral("Azul"));
        const ColorTheme claro = theme(QStringLiteral("Claro"), 1);
        ThemeNotifier notifier(*prefs, {theme(QStringLiteral("Oscuro"), 4),
                                        theme(QStringLiteral("Azul"), 2), claro});
        if (how == 0)
            notifier.selectPreset(claro);
        else if (how == 1)
            notifier.saveCustomTheme(claro);
        else
            notifier.settle(claro);
        QTest::qWait(20); // the queued load has run
        QCOMPARE(notifier.value().name, QStringLiteral("Claro"));
        QCOMPARE(prefs->getString(QString::fromLatin1(ThemeNotifier::kThemeKey)), stored);
    }

    void chosenThemeEndsFestive()
    {
        auto prefs = freshPreferences();
        ThemeNotifier notifier(*prefs, {theme(QStringLiteral("Oscuro"), 4),
                                        theme(QStringLiteral("Azul"), 2)});
        const FestiveTheme navidad{QStringLiteral("navidad"), theme(QStringLiteral("Navidad"), 9)};
        notifier.setFestiveTheme(navidad);
        // The festive theme also arrives in a later turn. With nothing saved, the theme beneath it
        // is the start theme.
        QTRY_COMPARE(notifier.value().name, QStringLiteral("Navidad"));

        // The festive switch takes it away and brings it back.
        notifier.setFestiveAllowed(false);
        // The switch works at once, without a turn of the event loop, and uncovers Oscuro.
        QCOMPARE(notifier.value().name, QStringLiteral("Oscuro"));
        // The festive theme was kept while it was not allowed, so it returns without being set
        // again.
        notifier.setFestiveAllowed(true);
        QCOMPARE(notifier.value().name, QStringLiteral("Navidad"));

        // A custom theme saved stays under the festive one.
        notifier.saveCustomTheme(theme(QStringLiteral("Mío"), 5));
        // The visible theme and the base theme are two values here: Navidad is shown, and Mío
        // waits beneath it.
        QCOMPARE(notifier.value().name, QStringLiteral("Navidad"));
        QCOMPARE(notifier.baseTheme().name, QStringLiteral("Mío"));

        // A chosen theme ends the override for the run, even for a new festivity.
        notifier.selectPreset(theme(QStringLiteral("Azul"), 2));
        QCOMPARE(notifier.value().name, QStringLiteral("Azul"));
        notifier.setFestiveTheme(FestiveTheme{QStringLiteral("verano"),
                                              theme(QStringLiteral("Verano"), 8)});
        // Gives a queued change time to show itself. Without the wait, the next check would pass
        // even if Verano came a moment later.
        QTest::qWait(10);
        QCOMPARE(notifier.value().name, QStringLiteral("Azul"));
    }

    void festiveThemeTakesOverAndGivesBack()
    {
        auto prefs = freshPreferences();
        // The saved Azul differs from the start theme Oscuro, so the end of the test can tell
        // which of them lies under the festive theme.
        prefs->setString(QString::fromLatin1(ThemeNotifier::kThemeKey), QStringLiteral("Azul"));
        ThemeNotifier notifier(
            *prefs, {theme(QStringLiteral("Oscuro"), 4), theme(QStringLiteral("Azul"), 2)});
        const FestiveTheme navidad{QStringLiteral("navidad"), theme(QStringLiteral("Navidad"), 9)};
        notifier.setFestiveTheme(navidad);
        QCOMPARE(notifier.value().name, QStringLiteral("Oscuro")); // applied in a later step
        QTRY_COMPARE(notifier.value().name, QStringLiteral("Navidad"));
        // The saved theme's own load, queued at build, does not undo the festive one.
        QTest::qWait(10);
        QCOMPARE(notifier.value().name, QStringLiteral("Navidad"));

        QSignalSpy changed(&notifier, &StateNotifier::changed);
        // The id decides whether a festive theme is new, so repeating it causes no signal and no
        // restyling.
        notifier.setFestiveTheme(navidad); // same id: nothing
        QTest::qWait(10);
        QCOMPARE(changed.count(), 0);

        notifier.setFestiveTheme(std::nullopt);
        // Azul, not Oscuro: the saved theme was loaded beneath the festive one and appears as soon
        // as that is taken away.
        QCOMPARE(notifier.value().name, QStringLiteral("Azul"));
        QCOMPARE(notifier.festiveId(), std::nullopt);
    }
};

// Builds a core application without a window system. Its event loop is what the waiting checks
// above run on.
QTEST_GUILESS_MAIN(TestSettingsNotifiers)
#include "tst_settings_notifiers.moc"
