// The theme catalogue and the festive themes: every text colour of each theme's data reads on
// every fill it is drawn on, names and presets find their themes, the pickers hide three.
#include "state/messages/message_row_values.h"
#include "state/settings/festive_themes.h"
#include "state/settings/theme_data.h"
#include "ui/theme.h"

#include <QTest>

// readable_data() puts whole ColorTheme values in a column and readable() fetches them, both
// through Qt's meta types. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ColorTheme)

namespace {

// Writes a colour as eight hex digits, alpha first, for the failure message in readable(). Zero
// padding keeps the length: 0x00000010 gives "#00000010".
QString hex(quint32 c)
{
    return QStringLiteral("#%1").arg(c, 8, 16, QLatin1Char('0'));
}

} // namespace

// Works on theme data alone: no slot applies a theme to the application, so none depends on
// another having run. A slot with a _data() partner runs once for each row.
class TestThemeCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the number of themes and three positions, so adding, removing or moving an entry means
    // changing this slot. With 27 entries the last has index 26.
    void catalogueOrder()
    {
        const QList<UiTheme::CatalogueTheme> &all = UiTheme::catalogue();
        QCOMPARE(all.size(), 27);
        QCOMPARE(all.first().colors.name, QStringLiteral("Vexaria Radio"));
        QCOMPARE(all.at(19).colors.name, QStringLiteral("Lima"));
        QCOMPARE(all.last().colors.name, QStringLiteral("Clásico"));
        QStringList hidden;
        for (const auto &t : all) {
            if (t.hidden)
                hidden << t.colors.name;
        }
        QCOMPARE(hidden, (QStringList{QStringLiteral("Semana Santa"),
                                      QStringLiteral("Onda Regional"),
                                      QStringLiteral("Coralia")}));
        for (const ColorTheme &t : UiTheme::selectableThemes())
            QVERIFY(!hidden.contains(t.name));
    }

    void presets_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::newRow("normalised") << "vexariaradio" << "Vexaria Radio";
        QTest::newRow("display name") << "Vexaria Radio" << "Vexaria Radio";
        QTest::newRow("upper and dash") << "VEXARIA-radio" << "Vexaria Radio";
        QTest::newRow("underscore") << "vexaria_radio" << "Vexaria Radio";
        QTest::newRow("accent alias") << QStringLiteral("Púrpura") << QStringLiteral("Púrpura");
        QTest::newRow("accent name") << QStringLiteral("Ámbar") << QStringLiteral("Ámbar");
        // A hidden theme is kept out of the pickers, yet a preset that names it still finds it.
        QTest::newRow("hidden by alias") << "holyweek" << "Semana Santa";
        QTest::newRow("unknown") << "Tema raro" << "";
        QTest::newRow("blank") << "   " << "";
    }

    void presets()
    {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        // A preset without a theme gives an empty optional, turned into an empty name below so
        // that hits and misses share one comparison.
        const std::optional<ColorTheme> found = UiTheme::themeForPreset(preset);
        QCOMPARE(found ? found->name : QString(), theme);
    }

    void festiveTable()
    {
        const QList<ColorTheme> app = UiTheme::themeList();
        const QList<FestiveThemeEntry> all = FestiveThemes::all(app);
        QCOMPARE(all.size(), 8);
        // Spaces around the id and its capitals do not matter, but other signs do: "navidad!"
        // below finds nothing, while the preset "VEXARIA-radio" has its dash ignored.
        const std::optional<FestiveThemeEntry> navidad = FestiveThemes::find(" Navidad ", app);
        QVERIFY(navidad);
        QCOMPARE(navidad->theme.name, QStringLiteral("Navidad"));
        // The columns in order: primary, secondary, accent, background, surface, text,
        // secondary text; the usual red for errors.
        QCOMPARE(navidad->theme.primary, 0xFFC62828u);
        QCOMPARE(navidad->theme.secondary, 0xFF2E7D32u);
        QCOMPARE(navidad->theme.accent, 0xFFFFD54Fu);
        QCOMPARE(navidad->theme.background, 0xFF0B1A12u);
        QCOMPARE(navidad->theme.surface, 0xFF13261Bu);
        QCOMPARE(navidad->theme.textPrimary, 0xFFFFFFFFu);
        QCOMPARE(navidad->theme.textSecondary, 0xFFF1E3C6u);
        QCOMPARE(navidad->theme.error, 0xFFFF5252u);
        QCOMPARE(navidad->decorations.size(), 6);
        QCOMPARE(FestiveThemes::find("pascua", app)->theme.name, QStringLiteral("Pascua"));
        QVERIFY(!FestiveThemes::find("navidad!", app));
        QVERIFY(!FestiveThemes::find("", app));
        // Halloween follows the app's theme of that name, else the first of the list.
        QCOMPARE(FestiveThemes::find("halloween", app)->theme, *UiTheme::themeNamed("Halloween"));
        QCOMPARE(FestiveThemes::find("HALLOWEEN", {app.first()})->theme, app.first());
    }

    void readable_data()
    {
        QTest::addColumn<ColorTheme>("theme");
        // Takes the whole catalogue and not the selectable list, so the hidden themes must be
        // readable too. With the festive themes and the custom one this makes 27 + 8 + 1 = 36
        // rows.
        for (const UiTheme::CatalogueTheme &t : UiTheme::catalogue())
            QTest::newRow(t.colors.name.toUtf8().constData()) << t.colors;
        for (const FestiveThemeEntry &f : FestiveThemes::all(UiTheme::themeList()))
            QTest::newRow(("festivo " + f.id).toUtf8().constData()) << f.theme;
        // A custom theme with a translucent background and text that hardly shows.
        ColorTheme custom = *UiTheme::themeNamed("Claro");
        custom.name = QStringLiteral("Personalizado");
        // Alpha 0x40 is about 25 % and the surface's 0x80 about 50 %, so build() has to blend both
        // before a contrast can be measured. The text is far too faint as given: 0xEEEEEE on plain
        // white gives about 1.16:1.
        custom.background = 0x40202020;
        custom.surface = 0x80FFFFFF;
        custom.textPrimary = 0xFFEEEEEE;
        custom.textSecondary = 0xFFDDDDDD;
        QTest::newRow("custom faint") << custom;
    }

    // Each row checks 4 fills with 5 inks at 2 sizes, 40 pairs. An ink is asked for together with
    // its fill and size, so what counts is the contrast of the answer, not that it equals the
    // theme's own colour.
    void readable()
    {
        QFETCH(ColorTheme, theme);
        const AppThemeData data = AppThemeData::build(theme);
        for (const ThemeFill fill :
             {ThemeFill::background, ThemeFill::surface, ThemeFill::sidePanel, ThemeFill::primary}) {
            const quint32 under = data.fill(fill);
            // A contrast ratio needs an opaque ground, so the fills must have alpha 0xFF even
            // where the theme is translucent.
            QCOMPARE(under >> 24, 0xFFu);
            for (const ThemeInk ink : {ThemeInk::text, ThemeInk::secondaryText, ThemeInk::primary,
                                       ThemeInk::accent, ThemeInk::error}) {
                for (const bool large : {false, true}) {
                    // On the primary fill text is written bold, so 3:1 is its mark.
                    const double needed = large || fill == ThemeFill::primary
                                              ? MessageRows::kLargeTextContrast
                                              : MessageRows::kTextContrast;
                    const quint32 colour = data.ink(ink, fill, large);
                    const double r = MessageRows::contrastRatio(colour, under);
                    QVERIFY2(r >= needed,
                             qPrintable(QStringLiteral("ink %1 on fill %2 (large %3): %4 on %5 "
                                                       "gives %6")
                                            .arg(int(ink))
                                            .arg(int(fill))
                                            .arg(large)
                                            .arg(hex(colour), hex(under))
                                            .arg(r, 0, 'f', 2)));
                }
            }
        }
        // Fills keep their colours.
        QCOMPARE(data.primary, MessageRows::over(theme.primary, 1.0, data.background));
        // The custom row's background has alpha 0x40 while its fill must be opaque, so equality
        // can be asked only of themes that are opaque to begin with.
        if ((theme.background >> 24) == 0xFF)
            QCOMPARE(data.background, theme.background);
    }

    void contrastColourPicksTheBetter_data()
    {
        QTest::addColumn<quint32>("fill");
        QTest::addColumn<quint32>("ink");
        // Lima's primary reads only 2:1 in white: it takes the dark ink.
        QTest::newRow("lima") << 0xFF84CC16u << ThemeColours::kDarkInk;
        // White reads about 10.4:1 on this navy.
        QTest::newRow("navy") << 0xFF1E3A8Au << ThemeColours::kWhite;
        // White would give only about 1.8:1 here.
        QTest::newRow("grey") << 0xFFC0C0C0u << ThemeColours::kDarkInk;
    }

    void contrastColourPicksTheBetter()
    {
        QFETCH(quint32, fill);
        QFETCH(quint32, ink);
        QCOMPARE(ThemeColours::contrastColour(fill), ink);
    }

    void sidePanel_data()
    {
        QTest::addColumn<quint32>("background");
        QTest::addColumn<quint32>("panel");
        // 8 % of 255 is 20.4, and 255 - 20.4 = 234.6 rounds to 235, which is 0xEB. Cutting off the
        // fraction would give 0xEA.
        QTest::newRow("white: 8 % toward black") << 0xFFFFFFFFu << 0xFFEBEBEBu;
        // From 0 the same step gives 20.4, rounded to 20, which is 0x14.
        QTest::newRow("black: 8 % toward white") << 0xFF000000u << 0xFF141414u;
    }

    void sidePanel()
    {
        QFETCH(quint32, background);
        QFETCH(quint32, panel);
        QCOMPARE(ThemeColours::sidePanelBackground(background), panel);
    }
};

QTEST_MAIN(TestThemeCatalogue)
#include "tst_theme_catalogue.moc"
