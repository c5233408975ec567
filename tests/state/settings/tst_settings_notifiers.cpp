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

Q_DECLARE_METATYPE(ColorTheme)

namespace {

ColorTheme theme(const QString &name, quint32 primary)
{
    ColorTheme t;
    t.name = name;
    t.primary = primary;
    return t;
}

} // namespace

class TestSettingsNotifiers : public QObject
{
    Q_OBJECT

    TempHome m_home;
    int m_files = 0;

    std::unique_ptr<PreferenceStore> freshPreferences()
    {
        auto prefs = std::make_unique<PreferenceStore>(
            m_home.configPath() + QStringLiteral("/prefs-%1.json").arg(++m_files));
        prefs->load();
        return prefs;
    }


private Q_SLOTS:
    void reduceMotion_data()
    {
        QTest::addColumn<bool>("system");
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
        if (stored)
            prefs->setBool(QString::fromLatin1(ReduceMotionNotifier::kKey), *stored);
        ReduceMotionNotifier notifier(*prefs, system);
        QCOMPARE(notifier.value(), expected);

        QSignalSpy changed(&notifier, &StateNotifier::changed);
        notifier.setReduceMotion(!expected);
        QCOMPARE(notifier.value(), !expected);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(prefs->getBool(QString::fromLatin1(ReduceMotionNotifier::kKey), expected),
                 !expected);
    }

    void roleBadgesInOrder()
    {
        const RoleBadges badges;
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
        QTest::newRow("named Oscuro") << QList<ColorTheme>{theme(QStringLiteral("Claro"), 1),
                                                           theme(QStringLiteral("Azul"), 2),
                                                           theme(QStringLiteral("Verde"), 3),
                                                           theme(QStringLiteral("Oscuro"), 4)}
                                      << quint32(4);
        QTest::newRow("no Oscuro: the third")
            << QList<ColorTheme>{theme(QStringLiteral("Claro"), 1),
                                 theme(QStringLiteral("Azul"), 2),
                                 theme(QStringLiteral("Verde"), 3)}
            << quint32(3);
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
        QTRY_COMPARE(notifier.value().name, QStringLiteral("Azul"));

        prefs->setString(QString::fromLatin1(ThemeNotifier::kThemeKey),
                         QStringLiteral("Personalizado"));
        prefs->setString(QString::fromLatin1(ThemeNotifier::kCustomThemeKey),
                         QStringLiteral(R"({"name": "Mío", "primary": "#112233",)"
                                        R"( "accent": 4278255360, "error": "#80FF0000"})"));
        notifier.loadSavedTheme();
        QCOMPARE(notifier.value().name, QStringLiteral("Mío"));
        QCOMPARE(notifier.value().primary, 0xFF112233u);
        QCOMPARE(notifier.value().accent, 0xFF00FF00u);
        QCOMPARE(notifier.value().error, 0x80FF0000u);

        // A damaged custom theme or an unknown name keeps the current one.
        prefs->setString(QString::fromLatin1(ThemeNotifier::kCustomThemeKey),
                         QStringLiteral("{roto"));
        notifier.loadSavedTheme();
        QCOMPARE(notifier.value().name, QStringLiteral("Mío"));
        prefs->setString(QString::fromLatin1(ThemeNotifier::kThemeKey),
                         QStringLiteral("Inexistente"));
        notifier.loadSavedTheme();
        QCOMPARE(notifier.value().name, QStringLiteral("Mío"));
    }

    void festiveThemeTakesOverAndGivesBack()
    {
        auto prefs = freshPreferences();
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
        notifier.setFestiveTheme(navidad); // same id: nothing
        QTest::qWait(10);
        QCOMPARE(changed.count(), 0);

        notifier.setFestiveTheme(std::nullopt);
        QCOMPARE(notifier.value().name, QStringLiteral("Azul"));
        QCOMPARE(notifier.festiveId(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestSettingsNotifiers)
#include "tst_settings_notifiers.moc"
