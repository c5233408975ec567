// "Apariencia", "Formato de Mensajes", the custom theme editor and "Seleccionar Tema" driven as
// a user would: each control stores at once and shows the same after a restart.
#include "screens/settings/appearance_pages.h"
#include "screens/settings/settings_widgets.h"
#include "screens/settings/settings_window.h"
#include "screens/settings/theme_editor_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/settings/appearance_state.h"
#include "state/settings/display_settings_notifier.h"
#include "state/settings/festive_themes.h"
#include "state/settings/notification_settings_notifier.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

// Matches the accessible name of the switch exactly and gives null when none has it. Callers use
// the result at once, so the title must be one on the page.
SettingsSwitchRow *switchTitled(QWidget *root, const QString &title)
{
    for (auto *row : root->findChildren<SettingsSwitchRow *>()) {
        if (row->toggle()->accessibleName() == title)
            return row;
    }
    return nullptr;
}

// The texts of labels, buttons and switches in the order they stand on the page.
QStringList textsInOrder(QWidget *page)
{
    // Each text is kept with its y on the page, because `findChildren` follows the object tree,
    // which need not be the order on screen.
    QList<QPair<int, QString>> found;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            text = c->accessibleName();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->accessibleName();
        else if (auto *box = qobject_cast<QComboBox *>(w))
            text = box->accessibleName();
        // `isVisibleTo` asks whether the widget would show if the page did, so hidden controls are
        // left out even when the page itself is not on screen.
        if (text.isEmpty() || !w->isVisibleTo(page))
            continue;
        found.append({w->mapTo(page, QPoint(0, 0)).y(), text});
    }
    // Stable, so widgets at the same height keep the order in which they were found.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (const auto &f : found) {
        // A title can be both a label and the accessible name of its control; only the topmost one
        // counts. With "Modo compacto" at y 300 and again at y 306, the list holds it once, in the
        // first place.
        if (!out.contains(f.second))
            out.append(f.second);
    }
    return out;
}

} // namespace

// Each slot works on an AppState over a preferences file of its own. Tests of what is stored build
// a second AppState on the same file, which stands for a restart.
class TestAppearancePages : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Counts up over the whole run and is never reset, so the rows of a data-driven test do not
    // share a file either: the first is a1.json, the next a2.json.
    int m_n = 0;

    // The path decides whether this is a first start or a restart: a fresh one has no stored
    // settings, a used one brings back what an earlier app flushed.
    std::unique_ptr<AppState> makeApp(const QString &path)
    {
        AppStateOptions o;
        o.preferencesPath = path;
        o.themes = UiTheme::themeList();
        auto app = std::make_unique<AppState>(std::move(o));
        // Makes the application's look follow this app's theme; festiveSnapshot checks the
        // resulting palette.
        UiTheme::follow(app->theme(), app.get());
        return app;
    }
    QString freshPath() { return m_home.configPath() + QStringLiteral("/a%1.json").arg(++m_n); }

private Q_SLOTS:
    void appearanceStoresEachControlAndComesBack()
    {
        // The block below ends the first app and its window before the second app reads the same
        // file. The window is declared after the app it refers to, so it is destroyed first.
        const QString path = freshPath();
        {
            auto app = makeApp(path);
            SettingsWindow w(*app);
            w.resize(520, 2400);
            w.show();
            QVERIFY(w.findChild<SettingsNavRow *>("home_appearance")->isEnabled());
            w.findChild<SettingsNavRow *>("home_appearance")->click();
            QCOMPARE(w.currentPage(), QStringLiteral("appearance"));
            QWidget *page = w.page(QStringLiteral("appearance"));
            QVERIFY(unnamedControls(page).isEmpty());
            const QStringList order = textsInOrder(page);
            const QStringList expected{"Tema por defecto",
                                       "Editar colores...",
                                       "Estilo del chat",
                                       "Tamaño de fuente en Canales",
                                       "Tamaño de fuente en Privados",
                                       "Tamaño de emoticonos",
                                       "Tamaño de avatares",
                                       "Forma de avatares de mensaje",
                                       "Tipo de fuente en Canales",
                                       "Tipo de fuente en Privados",
                                       "Avatares animados",
                                       "Mostrar avatar junto al nick en canales",
                                       "Avatar en canales",
                                       "Posición del timestamp"};
            // Each text must stand after the one before it; others may stand between. For A, B on
            // a page reading A, X, B, `at` goes -1, 0, 2. On a page reading B, A, the search for B
            // starts after A and gives -1, which is not greater than `at`, so the check fails and
            // names the text.
            int at = -1;
            for (const QString &text : expected) {
                const int next = order.indexOf(text, at + 1);
                QVERIFY2(next > at, qPrintable(text + QStringLiteral(" in ") + order.join('|')));
                at = next;
            }

            // The theme list offers the selectable themes only; a choice is stored.
            auto *themes = page->findChild<QComboBox *>("themeList");
            QCOMPARE(themes->count(), 24);
            for (const QString hidden : {"Semana Santa", "Onda Regional", "Coralia"})
                QCOMPARE(themes->findText(hidden), -1);
            QCOMPARE(themes->currentText(), QStringLiteral("Oscuro"));
            QTest::qWait(1); // the saved theme's load has run
            // Emitting `activated` reports a user's pick but does not move the box's own
            // selection. The later check of `currentText` therefore shows that the page set the
            // box from the new theme.
            themes->activated(themes->findText(QStringLiteral("Lima")));
            QCOMPARE(app->theme().value().name, QStringLiteral("Lima"));
            QCOMPARE(app->preferences().getString(QStringLiteral("appTheme")),
                     QStringLiteral("Lima"));
            QCOMPARE(themes->currentText(), QStringLiteral("Lima"));
            w.resize(520, 1400);
            saveSnapshot(&w, QStringLiteral("appearance_lima"));

            // The avatar slider's right end stores 1.6 and reads "160%".
            auto *avatar = page->findChild<SettingsSliderRow *>("avatarSlider");
            avatar->slider()->triggerAction(QAbstractSlider::SliderToMaximum);
            // QCOMPARE compares doubles with a small tolerance, so a scale worked out from slider
            // steps need not equal 1.6 to the last bit.
            QCOMPARE(app->preferences().getDouble(QStringLiteral("avatar_scale")), 1.6);
            QCOMPARE(avatar->badgeText(), QStringLiteral("160%"));
            auto *channelFont = page->findChild<SettingsSliderRow *>("channelFontSlider");
            channelFont->slider()->triggerAction(QAbstractSlider::SliderToMinimum);
            QCOMPARE(app->preferences().getDouble(QStringLiteral("message_channel_font_size")),
                     10.0);
            QCOMPARE(channelFont->badgeText(), QStringLiteral("10 px"));

            // "Cuadrado" twice writes "rounded" twice; nothing else changes.
            auto *square = page->findChild<QToolButton *>("shapeSquare");
            square->click();
            // The button stands for a choice, not for on and off: a second click must leave the
            // square selected.
            square->click();
            QCOMPARE(app->preferences().getString(QStringLiteral("avatar_shape")),
                     QStringLiteral("rounded"));
            QCOMPARE(square->accessibleDescription(), QStringLiteral("Seleccionado"));

            auto *fonts = page->findChild<QComboBox *>("privateFontList");
            fonts->activated(fonts->findText(QStringLiteral("Georgia")));
            // A single click has to end in false, as checked after the restart, so this also
            // relies on the switch being on in a fresh profile.
            switchTitled(page, QStringLiteral("Avatares animados"))->toggle()->click();

            auto *tile = page->findChild<QPushButton *>("preset_matrix");
            tile->click();
            QCOMPARE(app->notificationSettings().value().chatStylePreset, QStringLiteral("matrix"));
            QCOMPARE(tile->accessibleDescription(), QStringLiteral("Seleccionado"));

            // The box is found by its accessible name. The cast on the last return is needed
            // because a lambda without a declared return type must return the same type
            // everywhere, and a bare nullptr has its own.
            auto *timeBox = [&] {
                for (auto *b : page->findChildren<QComboBox *>())
                    if (b->accessibleName() == QStringLiteral("Posición del timestamp"))
                        return b;
                return static_cast<QComboBox *>(nullptr);
            }();
            QCOMPARE(timeBox->itemText(0), QStringLiteral("Después del nick"));
            // The emitted index alone carries the choice: 0 is "Después del nick", and 2 must be
            // stored as `afterMessage`.
            timeBox->activated(2);
            QCOMPARE(app->notificationSettings().value().timestampPosition,
                     MessageTimestampPosition::afterMessage);
            // The next app sees only what is in the file, so pending changes have to be written
            // before this one goes.
            app->preferences().flush();
        }
        auto app = makeApp(path);
        // The stored theme is loaded after the constructor has returned, hence the wait; the
        // display settings below are compared at once.
        QTRY_COMPARE(app->theme().value().name, QStringLiteral("Lima"));
        const DisplaySettings d = AppearanceState::of(*app).display().value();
        QCOMPARE(d.avatarScale, 1.6);
        QCOMPARE(d.channelFontSize, 10.0);
        QCOMPARE(d.avatarShape, QStringLiteral("rounded"));
        QCOMPARE(d.privateFontFamily, QStringLiteral("Georgia"));
        QCOMPARE(d.animatedAvatars, false);
        QCOMPARE(app->notificationSettings().value().chatStylePreset, QStringLiteral("matrix"));
        SettingsWindow w(*app);
        w.openPage(QStringLiteral("appearance"));
        // Checks the other half of the way back: the control, built anew, must show the stored 1.6
        // as it did before the restart.
        QCOMPARE(w.page(QStringLiteral("appearance"))
                     ->findChild<SettingsSliderRow *>("avatarSlider")
                     ->badgeText(),
                 QStringLiteral("160%"));
    }

    // Six digits get full opacity, FF in front. Eight digits are read with the alpha first, so
    // 80112233 is half transparent. Leading hashes and letter case do not matter. Any other
    // length, or a character that is not hex, must leave the colour alone.
    void editorFieldsAndSave_data()
    {
        QTest::addColumn<QString>("typed");
        // Zero can mark the unchanged rows because no row expects fully transparent black as its
        // result.
        QTest::addColumn<quint32>("primary"); // 0: unchanged
        QTest::newRow("six digits") << "#112233" << 0xFF112233u;
        QTest::newRow("eight digits") << "80112233" << 0x80112233u;
        QTest::newRow("several hashes") << "##aBcDeF" << 0xFFABCDEFu;
        QTest::newRow("five digits") << "#12345" << 0u;
        QTest::newRow("not hex") << "#12345g" << 0u;
    }

    void editorFieldsAndSave()
    {
        QFETCH(QString, typed);
        QFETCH(quint32, primary);
        auto app = makeApp(freshPath());
        // Gives the theme's own load its turn first; coming later, it could replace the preset
        // chosen next.
        QTest::qWait(1);
        // A known starting point: the field must show this theme's primary, and the rejected
        // inputs must leave it in place.
        app->theme().selectPreset(*UiTheme::themeNamed("Azul"));
        const quint32 before = app->theme().value().primary;
        ThemeEditorDialog editor(app->theme());
        QCOMPARE(editor.hexField(0)->text(), QStringLiteral("#3b82f6"));
        // The field is empty for a moment, and that must not change the colour either: the
        // rejected rows still expect `before`.
        editor.hexField(0)->clear();
        QTest::keyClicks(editor.hexField(0), typed);
        // Read straight after the typing, with no Return and no change of focus, so the field has
        // to take a valid colour as it is typed.
        QCOMPARE(editor.workingCopy().primary, primary ? primary : before);
        if (primary)
            QCOMPARE(editor.hexField(0)->text(), ThemeColours::hexRgb(primary));
        // The picker's last swatch is fully transparent.
        editor.openPicker = [&editor](int row) {
            ColourPickerDialog picker([&editor, row](quint32 c) { editor.setColour(row, c); });
            picker.pick(int(ColourPickerDialog::swatches().size()) - 1);
        };
        // Row 7 is the error colour, as the next check shows; row 0 used above is the primary.
        editor.swatch(7)->click();
        QCOMPARE(editor.workingCopy().error, 0u);
        QVERIFY(unnamedControls(&editor).isEmpty());

        // Saving stores two things: "Personalizado" as the chosen theme, and the colours as JSON
        // that keeps the name of the theme they started from.
        editor.save();
        QCOMPARE(app->preferences().getString(QStringLiteral("appTheme")),
                 QStringLiteral("Personalizado"));
        const QJsonObject stored =
            QJsonDocument::fromJson(app->preferences().getString("customTheme").toUtf8()).object();
        QCOMPARE(stored.value("name").toString(), QStringLiteral("Azul"));
        // JSON numbers are read as doubles here because an opaque colour does not fit a signed
        // 32-bit int: 0xFF112233 is 4279312947, for which `toInt` would give its default instead.
        // A double holds it exactly.
        QCOMPARE(qint64(stored.value("primary").toDouble()), qint64(primary ? primary : before));
        QCOMPARE(stored.value("error").toDouble(), 0.0);
        QCOMPARE(app->theme().value().name, QStringLiteral("Azul"));
    }

    void editorCancelKeepsEverything()
    {
        auto app = makeApp(freshPath());
        QTest::qWait(1);
        // Taken after the wait, so that the start-up load cannot be mistaken for a change made by
        // the editor.
        const ColorTheme before = app->theme().value();
        ThemeEditorDialog editor(app->theme());
        editor.setColour(0, 0xFF000000);
        editor.setColour(3, 0xFFFFFFFF);
        // The edits live in the editor's working copy, so closing without saving must leave the
        // theme in use equal in every field and write neither key, not even the old values.
        editor.reject();
        QCOMPARE(app->theme().value(), before);
        QVERIFY(!app->preferences().contains(QStringLiteral("customTheme")));
        QVERIFY(!app->preferences().contains(QStringLiteral("appTheme")));
    }

    void formatPage()
    {
        const QString path = freshPath();
        {
            auto app = makeApp(path);
            SettingsWindow w(*app);
            w.resize(520, 1400);
            w.show();
            QVERIFY(w.openPage(QStringLiteral("format")));
            QWidget *page = w.page(QStringLiteral("format"));
            QVERIFY(unnamedControls(page).isEmpty());
            const QStringList order = textsInOrder(page);
            const QStringList expected{
                "Formato en Canales", "Formato en Canales: Texto plano",
                "Formato en Privados", "Usar NOTICE en privados", "Ignorar todos los privados",
                "Mostrar hora en mensajes", "Hilos de conversación en canales",
                "Reacciones en mensajes", "Doble tap abre privado", "Modo compacto",
                "Mostrar tiempo idle"};
            int at = -1;
            for (const QString &text : expected) {
                const int next = order.indexOf(text, at + 1);
                QVERIFY2(next > at, qPrintable(text + QStringLiteral(" in ") + order.join('|')));
                at = next;
            }
            // The object name joins the group's title and the stored value, so "Formato en
            // Canales_bubble" is the button that stores "bubble".
            page->findChild<QPushButton *>("Formato en Canales_bubble")->click();
            QCOMPARE(app->preferences().getString(QStringLiteral("message_format_channel")),
                     QStringLiteral("bubble"));
            page->findChild<QPushButton *>("Formato en Privados_plain")->click();
            switchTitled(page, QStringLiteral("Modo compacto"))->toggle()->click();
            switchTitled(page, QStringLiteral("Ignorar todos los privados"))->toggle()->click();
            // The switch must reach the running IRC service at once, and not only the preferences.
            QVERIFY(app->irc().ignoreAllPrivateMessages);
            switchTitled(page, QStringLiteral("Usar NOTICE en privados"))->toggle()->click();
            QVERIFY(app->privateAsNotice().value());
            saveSnapshot(&w, QStringLiteral("format_page"));
            app->preferences().flush();
        }
        // After a restart the service refuses privates again, before any page is opened.
        auto app = makeApp(path);
        // No settings window is built for this app, so the stored switch has to reach the service
        // without any page's help.
        AppearanceState::of(*app);
        QVERIFY(app->irc().ignoreAllPrivateMessages);
        const DisplaySettings d = AppearanceState::of(*app).display().value();
        QCOMPARE(d.channelFormat, MessageFormat::bubble);
        QCOMPARE(d.privateFormat, MessageFormat::plain);
        QVERIFY(d.compactDensity);
    }

    void themeChoiceDialog()
    {
        auto app = makeApp(freshPath());
        QTest::qWait(1);
        app->theme().selectPreset(*UiTheme::themeNamed(QStringLiteral("Clásico")));
        ThemeChoiceDialog dialog(*app);
        dialog.resize(380, 900);
        dialog.show();
        QVERIFY(unnamedControls(&dialog).isEmpty());
        QCOMPARE(dialog.rowCount(), 24);
        // Gathers every row marked as selected. Comparing the whole list shows both that "Clásico"
        // is marked and that no other row is.
        QStringList selected;
        for (auto *row : dialog.findChildren<QToolButton *>("themeRow")) {
            if (row->accessibleDescription() == QLatin1String("Seleccionado"))
                selected.append(row->accessibleName());
        }
        QCOMPARE(selected, QStringList{QStringLiteral("Tema Clásico")});
        saveSnapshot(&dialog, QStringLiteral("theme_choice_clasico"));

        // The festive switch: a festive theme shows while it is on.
        AppearanceState &appearance = AppearanceState::of(*app);
        auto *festive = dialog.findChild<SettingsSwitchRow *>("festiveSwitch");
        // Nothing is stored yet in this profile, so festive themes must be on by default.
        QVERIFY(festive->isChecked());
        festive->toggle()->click();
        // The fallback is true, so a key that was never written would read as true; false proves
        // that the click stored it.
        QCOMPARE(app->preferences().getBool(QLatin1String(FestiveThemesNotifier::kKey), true),
                 false);
        QVERIFY(!appearance.festiveEnabled().value());

        // Choosing a row applies its theme and closes the dialog in one step, with no separate
        // confirmation.
        dialog.chooseRow(0);
        QCOMPARE(app->theme().value().name, QStringLiteral("Vexaria Radio"));
        QVERIFY(!dialog.isVisible());
    }

    void festiveSnapshot()
    {
        auto app = makeApp(freshPath());
        // The spaces around the name are deliberate: the value must be trimmed before it is
        // matched to a theme.
        AppearanceState::of(*app).applyFestiveValue(QStringLiteral(" Navidad "));
        QTRY_COMPARE(app->theme().value().name, QStringLiteral("Navidad"));
        SettingsWindow w(*app);
        w.resize(520, 1400);
        w.show();
        w.openPage(QStringLiteral("appearance"));
        saveSnapshot(&w, QStringLiteral("appearance_navidad"));
        // Reads the palette of the whole application, so the festive theme must have reached the
        // widgets' colours and not just the theme's value.
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x0B, 0x1A, 0x12));
    }

    // Pairs each family offered in the settings with the one drawn in its place. Only Roboto
    // stands for itself; Arial, for one, must come out as Liberation Sans.
    void fontFamiliesMapToInstalledFonts_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("installed");
        QTest::newRow("Roboto") << "Roboto" << "Roboto";
        QTest::newRow("Arial") << "Arial" << "Liberation Sans";
        QTest::newRow("Courier New") << "Courier New" << "Liberation Mono";
        QTest::newRow("Times New Roman") << "Times New Roman" << "Liberation Serif";
        QTest::newRow("Verdana") << "Verdana" << "Noto Sans";
        QTest::newRow("Georgia") << "Georgia" << "Noto Serif";
        QTest::newRow("Comic Sans MS") << "Comic Sans MS" << "Comic Neue";
    }

    void fontFamiliesMapToInstalledFonts()
    {
        QFETCH(QString, family);
        QFETCH(QString, installed);
        QVERIFY(DisplaySettingsNotifier::fontFamilies().contains(family));
        QCOMPARE(UiTheme::installedFamily(family), installed);
        // The font really drawn is that family: its package is installed.
        QFont drawn;
        drawn.setFamilies({UiTheme::installedFamily(family)});
        // QFontInfo reports the font that was really matched, while QFont would only repeat the
        // name asked for. On a machine without the package the two differ and the test fails.
        QCOMPARE(QFontInfo(drawn).family(), installed);
    }
};

// In a widgets build this macro creates a QApplication, which the windows, the palette and the
// fonts used above all need.
QTEST_MAIN(TestAppearancePages)
#include "tst_appearance_pages.moc"
