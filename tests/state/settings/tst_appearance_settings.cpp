// The display record's load and setters, the behaviour preferences read at start and the
// network's festive value reaching the theme.
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/composer/command_alias_store.h"
#include "state/settings/appearance_state.h"
#include "state/settings/display_settings.h"
#include "state/settings/display_settings_notifier.h"
#include "state/settings/festive_themes.h"
#include "state/settings/theme_menu.h"
#include "state/settings/theme_notifier.h"
#include "support/temp_home.h"

#include <QJsonValue>
#include <QTest>
#include <memory>

// Drives preferences from the stored file through their notifiers to the running app, and back. A
// test opens a PreferenceStore on a path of its own, loads it, writes raw keys where it needs
// them, and only then builds the notifier or the AppState that reads them. That order matters,
// because the tests look at what is picked up at the start. Setters are then checked twice, in the
// notifier's value and in the store. The slots share only the temporary home and the file counter.
class TestAppearanceSettings : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Lives as long as the test object, so the number keeps growing over slots and table rows, and
    // no test sees another's preferences.
    int m_files = 0;

    // Counts up before use: the first path ends in prefs-1.json, the next in prefs-2.json.
    QString nextPath() { return m_home.configPath() + QStringLiteral("/prefs-%1.json").arg(++m_files); }

    // Builds an app on the given preferences file. Values for the start have to be in that file
    // before this call.
    std::unique_ptr<AppState> makeApp(const QString &path)
    {
        AppStateOptions o;
        o.preferencesPath = path;
        ColorTheme oscuro;
        oscuro.name = QStringLiteral("Oscuro");
        ColorTheme halloween;
        halloween.name = QStringLiteral("Halloween");
        // Only the names matter to these tests. Oscuro is the theme the festive test falls back
        // to, and Halloween is there to be found by name; Navidad is left out, so it has to come
        // from elsewhere.
        o.themes = {oscuro, halloween};
        return std::make_unique<AppState>(std::move(o));
    }

private Q_SLOTS:
    void defaultsFromAnEmptyStore()
    {
        PreferenceStore prefs(nextPath());
        prefs.load();
        const DisplaySettings d = DisplaySettingsNotifier(prefs).value();
        QCOMPARE(d, DisplaySettings{});
        // The comparison above would still hold if a default were changed in DisplaySettings
        // itself; these literals would not.
        QCOMPARE(d.channelFormat, MessageFormat::compact);
        QCOMPARE(d.channelFontFamily, QStringLiteral("Roboto"));
        QCOMPARE(d.emojiSize, 40.0);
        QCOMPARE(d.avatarShape, QStringLiteral("circle"));
    }

    void wrongTypeSkipsOnlyItsField()
    {
        PreferenceStore prefs(nextPath());
        prefs.load();
        // Raw writes go past the notifier's setters, so the store can hold values that no setter
        // would let through.
        prefs.setString(QLatin1String(DisplaySettingsNotifier::kChannelFormat),
                        QStringLiteral("bubble"));
        prefs.setString(QLatin1String(DisplaySettingsNotifier::kPrivateFormat),
                        QStringLiteral("Plain")); // letter case: compact
        prefs.setString(QLatin1String(DisplaySettingsNotifier::kShowTimestamp),
                        QStringLiteral("yes")); // wrong type
        // Loading does not clamp: 50 is kept although the setter stops at 30.
        prefs.setDouble(QLatin1String(DisplaySettingsNotifier::kChannelFontSize), 50); // kept
        // A size below zero is dropped for the default of 15, not raised to the setter's lower end
        // of 10.
        prefs.setDouble(QLatin1String(DisplaySettingsNotifier::kPrivateFontSize), -3); // skipped
        prefs.setBool(QLatin1String(DisplaySettingsNotifier::kEmojiSize), true); // wrong type
        // A string, but not a known shape, so it ends as the default circle.
        prefs.setString(QLatin1String(DisplaySettingsNotifier::kAvatarShape),
                        QStringLiteral("square"));
        // Good values next to the bad ones show that a skipped field does not stop the rest from
        // loading.
        prefs.setBool(QLatin1String(DisplaySettingsNotifier::kShowIdle), true);
        prefs.setBool(QLatin1String(DisplaySettingsNotifier::kGroupMessages), false);
        const DisplaySettings d = DisplaySettingsNotifier(prefs).value();
        QCOMPARE(d.channelFormat, MessageFormat::bubble);
        QCOMPARE(d.privateFormat, MessageFormat::compact);
        QCOMPARE(d.showTimestamp, true);
        QCOMPARE(d.channelFontSize, 50.0);
        QCOMPARE(d.privateFontSize, 15.0);
        QCOMPARE(d.emojiSize, 40.0);
        QCOMPARE(d.avatarShape, QStringLiteral("circle"));
        QCOMPARE(d.showIdle, true);
        QCOMPARE(d.groupMessages, false);
    }

    void settersClampAndStore_data()
    {
        // The key also selects the setter and the field to read back, so a row needs no column for
        // either.
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("stored");
        // The rows fix one end of each range: 30 at the top for the channel font, 10 at the bottom
        // for the private one, 16 at the bottom for emoji and 1.6 at the top for avatars.
        QTest::newRow("channel font high") << DisplaySettingsNotifier::kChannelFontSize << 42.0
                                           << 30.0;
        QTest::newRow("private font low") << DisplaySettingsNotifier::kPrivateFontSize << 2.0
                                          << 10.0;
        QTest::newRow("emoji low") << DisplaySettingsNotifier::kEmojiSize << 8.0 << 16.0;
        QTest::newRow("avatar high") << DisplaySettingsNotifier::kAvatarScale << 2.0 << 1.6;
        // The end of the range belongs to it, so 1.6 goes through unchanged.
        QTest::newRow("avatar end") << DisplaySettingsNotifier::kAvatarScale << 1.6 << 1.6;
    }

    void settersClampAndStore()
    {
        QFETCH(QString, key);
        QFETCH(double, given);
        QFETCH(double, stored);
        const QString path = nextPath();
        {
            PreferenceStore prefs(path);
            prefs.load();
            // Written before the notifier is built, so it is part of what the notifier starts
            // from. The check after the setter then shows that changing one field does not reset
            // the others.
            prefs.setBool(QLatin1String(DisplaySettingsNotifier::kGroupMessages), false);
            DisplaySettingsNotifier n(prefs);
            if (key == QLatin1String(DisplaySettingsNotifier::kChannelFontSize))
                n.setChannelFontSize(given);
            else if (key == QLatin1String(DisplaySettingsNotifier::kPrivateFontSize))
                n.setPrivateFontSize(given);
            else if (key == QLatin1String(DisplaySettingsNotifier::kEmojiSize))
                n.setEmojiSize(given);
            else
                n.setAvatarScale(given);
            // The clamped number is what gets stored, not the given one: 42 for the channel font
            // is stored as 30.
            QCOMPARE(prefs.getDouble(key), stored);
            // Fields without a setter keep their loaded value.
            QCOMPARE(n.value().groupMessages, false);
        }
        // The first store is gone by now, so the value can only come from the file. This shows
        // that the setter's change outlives the store it was made on.
        PreferenceStore again(path);
        again.load();
        const DisplaySettings d = DisplaySettingsNotifier::read(again);
        const double read = key == QLatin1String(DisplaySettingsNotifier::kChannelFontSize)
                                ? d.channelFontSize
                            : key == QLatin1String(DisplaySettingsNotifier::kPrivateFontSize)
                                ? d.privateFontSize
                            : key == QLatin1String(DisplaySettingsNotifier::kEmojiSize)
                                ? d.emojiSize
                                : d.avatarScale;
        QCOMPARE(read, stored);
    }

    void shapeAndFormatCodes()
    {
        PreferenceStore prefs(nextPath());
        prefs.load();
        DisplaySettingsNotifier n(prefs);
        n.setAvatarShape(QStringLiteral("rounded"));
        QCOMPARE(prefs.getString(QLatin1String(DisplaySettingsNotifier::kAvatarShape)),
                 QStringLiteral("rounded"));
        // An unknown shape is not refused but replaced: circle overwrites the rounded set just
        // before, in the value and in the store alike.
        n.setAvatarShape(QStringLiteral("hexagon"));
        QCOMPARE(n.value().avatarShape, QStringLiteral("circle"));
        QCOMPARE(prefs.getString(QLatin1String(DisplaySettingsNotifier::kAvatarShape)),
                 QStringLiteral("circle"));
        n.setPrivateFormat(MessageFormat::plain);
        // The stored code is in lower case, which matters because loading compares letter case:
        // "Plain" would be read back as compact.
        QCOMPARE(prefs.getString(QLatin1String(DisplaySettingsNotifier::kPrivateFormat)),
                 QStringLiteral("plain"));
    }

    void sendDelayMigration_data()
    {
        // QVariant columns let a row say that a key is absent: an invalid variant is not written
        // to the store at all.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("flag");
        QTest::addColumn<int>("loaded");
        // A stored 10 without a true flag is reset to 0. With the flag set, the same 10 counts as
        // the user's own choice and stays.
        QTest::newRow("10 without its flag") << QVariant(10) << QVariant() << 0;
        QTest::newRow("10 with the flag off") << QVariant(10) << QVariant(false) << 0;
        QTest::newRow("10 after the flag") << QVariant(10) << QVariant(true) << 10;
        // Only 10 is subject to the migration; 5 stays even without the flag.
        QTest::newRow("another value") << QVariant(5) << QVariant() << 5;
        QTest::newRow("absent") << QVariant() << QVariant() << 0;
    }

    void sendDelayMigration()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, flag);
        QFETCH(int, loaded);
        PreferenceStore prefs(nextPath());
        prefs.load();
        if (stored.isValid())
            prefs.setInt(QLatin1String(SendDelayNotifier::kKey), stored.toInt());
        if (flag.isValid())
            prefs.setBool(QLatin1String(SendDelayNotifier::kMigratedKey), flag.toBool());
        // Building the notifier is what runs the migration, so the store can be checked straight
        // after this line.
        QCOMPARE(SendDelayNotifier(prefs).value(), loaded);
        QCOMPARE(prefs.getInt(QLatin1String(SendDelayNotifier::kKey), 0), loaded);
        // The flag has to be set together with the reset. Otherwise a 10 chosen later would be
        // turned into 0 again at the next start.
        if (stored == QVariant(10) && !flag.toBool())
            QVERIFY(prefs.getBool(QLatin1String(SendDelayNotifier::kMigratedKey)));
    }

    void storedChoicesReachTheAppAtStart()
    {
        const QString path = nextPath();
        {
            // This store is closed before the app opens the same file, so the app starts from
            // finished contents.
            PreferenceStore prefs(path);
            prefs.load();
            prefs.setBool(QLatin1String(IgnoreAllPrivatesNotifier::kKey), true);
            prefs.setString(QLatin1String(CommandAliasStore::kKey),
                            QStringLiteral(R"({"Saluda": "/me saluda", "ADIOS": "/part"})"));
        }
        auto app = makeApp(path);
        // Has to come before the first AppearanceState::of(): creating the app alone does not
        // apply the stored choice, that call does.
        QVERIFY(!app->irc().ignoreAllPrivateMessages);
        AppearanceState &appearance = AppearanceState::of(*app);
        // A second call gives the same object for the same app, so its state is not built twice.
        QVERIFY(&appearance == &AppearanceState::of(*app));
        QVERIFY(app->irc().ignoreAllPrivateMessages);
        // The aliases were stored as "Saluda" and "ADIOS"; their names come back in lower case and
        // sorted.
        QCOMPARE(app->commandAliases().value().keys(),
                 (QList<QString>{QStringLiteral("adios"), QStringLiteral("saluda")}));

        appearance.toggleIgnoreAllPrivates();
        QVERIFY(!app->irc().ignoreAllPrivateMessages);
        // The fallback is true on purpose: if the toggle had stored nothing, this would read true
        // and fail.
        QCOMPARE(app->preferences().getBool(QLatin1String(IgnoreAllPrivatesNotifier::kKey), true),
                 false);
    }

    void fontStepsRefuseOutOfRange_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("held");
        QTest::newRow("4 refused") << 4 << 2;
        QTest::newRow("-1 refused") << -1 << 2;
        QTest::newRow("3 taken") << 3 << 3;
        QTest::newRow("0 taken") << 0 << 0;
    }

    void fontStepsRefuseOutOfRange()
    {
        QFETCH(int, step);
        QFETCH(int, held);
        PreferenceStore prefs(nextPath());
        prefs.load();
        ChatTextScaleSetting scale(prefs);
        // Starting from 2 tells a refusal from clamping: clamped, 4 would give 3 and -1 would give
        // 0, but both leave 2 in place.
        scale.setIndex(2);
        scale.setIndex(step);
        QCOMPARE(scale.value(), held);
        // The fallback of -9 is no valid step, so a key that was never written cannot pass for a
        // stored one.
        QCOMPARE(prefs.getInt(QLatin1String(ChatTextScaleSetting::kKey), -9), held);
    }

    void themeMenu_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("Sistema: automatic") << "Sistema" << QStringLiteral("🌓");
        QTest::newRow("Claro: sun") << "Claro" << QStringLiteral("☀");
        QTest::newRow("Oscuro: moon") << "Oscuro" << QStringLiteral("🌙");
        QTest::newRow("another: palette") << "Lima" << QStringLiteral("🎨");
        QTest::newRow("custom: palette") << "Personalizado" << QStringLiteral("🎨");
    }

    void themeMenu()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QCOMPARE(themeMenuIcon(name), icon);
    }

    void themeMenuValues()
    {
        ColorTheme claro, oscuro;
        claro.name = QStringLiteral("Claro");
        oscuro.name = QStringLiteral("Oscuro");
        QStringList labels;
        for (const ThemeMenuEntry &e : themeMenuEntries())
            labels << e.label;
        // The order counts as well as the wording, since the lists are compared item by item.
        QCOMPARE(labels, (QStringList{QStringLiteral("Claro"), QStringLiteral("Oscuro"),
                                      QStringLiteral("Sistema"),
                                      QStringLiteral("Todos los temas…")}));
        QCOMPARE(themeForMenuValue(QStringLiteral("dark"), {claro, oscuro})->name,
                 QStringLiteral("Oscuro"));
        // No theme of that name: nothing is chosen, the current one stays.
        QVERIFY(!themeForMenuValue(QStringLiteral("light"), {oscuro}));
        // These two entries name no single theme, so they give nothing even when both themes are
        // there.
        QVERIFY(!themeForMenuValue(QStringLiteral("system"), {claro, oscuro}));
        QVERIFY(!themeForMenuValue(QStringLiteral("all"), {claro, oscuro}));
    }

    void festiveValueAndSwitch()
    {
        auto app = makeApp(nextPath());
        AppearanceState &appearance = AppearanceState::of(*app);
        ThemeNotifier &theme = app->theme();
        // The spaces around the name are trimmed before it is looked up.
        appearance.applyFestiveValue(QStringLiteral(" Navidad "));
        // Waits with the event loop running, because the festive theme need not be in place when
        // the call returns. The switch below is checked at once, so its effect has to be
        // immediate.
        QTRY_COMPARE(theme.value().name, QStringLiteral("Navidad"));
        // Switching off brings back the theme underneath but does not forget the festive value:
        // switching on again gives Navidad without a new value from the network.
        appearance.festiveEnabled().setEnabled(false);
        QCOMPARE(theme.value().name, QStringLiteral("Oscuro"));
        QCOMPARE(app->preferences().getBool(QLatin1String(FestiveThemesNotifier::kKey), true),
                 false);
        appearance.festiveEnabled().setEnabled(true);
        QCOMPARE(theme.value().name, QStringLiteral("Navidad"));
        // Halloween wears the app's own theme of that name.
        appearance.applyFestiveValue(QStringLiteral("halloween"));
        QTRY_COMPARE(theme.value().name, QStringLiteral("Halloween"));
        // An unknown value ends the festive theme, and the app's own theme returns at once.
        appearance.applyFestiveValue(QStringLiteral("nada"));
        QCOMPARE(theme.value().name, QStringLiteral("Oscuro"));
    }
};

QTEST_GUILESS_MAIN(TestAppearanceSettings)
#include "tst_appearance_settings.moc"
