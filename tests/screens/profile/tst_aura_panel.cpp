// The nick aura panel: tiles follow the held aura, a tile and the two buttons store and publish.
#include "models/app_enums.h"
#include "screens/profile/aura_panel.h"
#include "screens/profile/nick_format_sheet.h"
#include "state/app/preference_store.h"
#include "state/profile/nick_aura_look.h"
#include "state/settings/notification_settings_notifier.h"
#include "support/widget_test_kit.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Checks the aura looks, then clicks through the panel alone and the panel as the format sheet
// opens it. A click goes through the settings notifier into the preference store and calls the
// publish callback, which the tests count; the tiles and the sheet's list then follow the stored
// value. This helper reads the tiles back as a list, so a comparison catches a second checked tile
// as well as a missing one.
QList<NickAura> selectedTiles(const AuraPanel &panel)
{
    QList<NickAura> out;
    for (NickAura a : allNickAuras())
        if (panel.tile(a)->isChecked())
            out.append(a);
    return out;
}

} // namespace

class TestAuraPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void looks()
    {
        // Every aura but none has an emoji and a label; none shows the cross.
        for (NickAura a : allNickAuras()) {
            const NickAuraLook look = nickAuraLook(a);
            QVERIFY2(!look.label.isEmpty(), memberName(a).data());
            // Works both ways: none must have no emoji, and an aura without one must be none.
            QCOMPARE(look.emoji.isEmpty(), a == NickAura::none);
            QCOMPARE(qAlpha(look.colour), 255);
        }
        // The look of none has an empty emoji, so the cross comes from nickAuraSymbol; for other
        // auras it passes the look's emoji on, as heart shows.
        QCOMPARE(nickAuraSymbol(NickAura::none), QStringLiteral("❌"));
        QCOMPARE(nickAuraSymbol(NickAura::heart), nickAuraLook(NickAura::heart).emoji);
    }

    void tilesStoreAndPublish()
    {
        QTemporaryDir dir;
        PreferenceStore prefs(dir.filePath(QStringLiteral("p.json")));
        prefs.load();
        NotificationSettingsNotifier settings(prefs);
        int published = 0;
        // The callback only counts, so each check below tells how many publishes a click caused.
        AuraPanel panel(settings, [&] { ++published; }, Qt::white, Qt::black);
        panel.show();
        QVERIFY(unnamedControls(&panel).isEmpty());
        const QString auraKey = QStringLiteral("notification_nick_aura_v1");
        QCOMPARE(selectedTiles(panel), QList<NickAura>{NickAura::none});
        QCOMPARE(panel.tile(NickAura::none)
                     ->findChild<QLabel *>(QStringLiteral("auraSymbol"))
                     ->text(),
                 QStringLiteral("❌"));

        QTest::mouseClick(panel.tile(NickAura::heart), Qt::LeftButton);
        QCOMPARE(prefs.getString(auraKey), QStringLiteral("heart"));
        QCOMPARE(published, 1);
        QCOMPARE(selectedTiles(panel), QList<NickAura>{NickAura::heart});

        QTest::mouseClick(panel.removeButton(), Qt::LeftButton);
        // Removing the aura stores the name "none" and keeps the key, unlike the custom colour
        // further down, whose key disappears.
        QCOMPARE(prefs.getString(auraKey), QStringLiteral("none"));
        QCOMPARE(published, 2);
        QCOMPARE(selectedTiles(panel), QList<NickAura>{NickAura::none});

        // "Color por defecto" drops the aura and the custom colour with one publish.
        QTest::mouseClick(panel.tile(NickAura::paella), Qt::LeftButton);
        // Set behind the panel's back with an empty callback, so it is not counted; the paella
        // click was, hence the reset to 0.
        NickFormat::setNickColor(settings, 5, [] {});
        published = 0;
        QTest::mouseClick(panel.defaultColourButton(), Qt::LeftButton);
        QCOMPARE(prefs.getString(auraKey), QStringLiteral("none"));
        QVERIFY(!prefs.contains(QStringLiteral("notification_nick_color_v1")));
        // Two settings change here, yet one publish is expected: publishing once per setting would
        // give 2.
        QCOMPARE(published, 1);

        // A name the server knows and we do not selects no tile.
        NickFormat::setAura(settings, QStringLiteral("glitter"), [] {});
        // The name lookup turns "glitter" into none, yet the none tile must stay unchecked, so the
        // tiles cannot rely on that lookup alone. No tile was clicked either: the panel follows
        // the settings.
        QVERIFY(selectedTiles(panel).isEmpty());
        QCOMPARE(nickAuraByName(u"glitter"), NickAura::none);

        QSignalSpy closed(&panel, &AuraPanel::closeRequested);
        QTest::mouseClick(panel.closeButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
    }

    void openedFromTheFormatSheet()
    {
        QTemporaryDir dir;
        PreferenceStore prefs(dir.filePath(QStringLiteral("p.json")));
        prefs.load();
        NotificationSettingsNotifier settings(prefs);
        int published = 0;
        NickFormatSheet sheet(settings, [&] { ++published; }, ChatColours{});
        sheet.show();
        // The sheet's list shows the emoji with the label.
        const int fire = sheet.auraList()->findData(QStringLiteral("fire"));
        QCOMPARE(sheet.auraList()->itemText(fire),
                 nickAuraLook(NickAura::fire).emoji + QStringLiteral(" Fuego"));

        QTest::mouseClick(sheet.auraPanelButton(), Qt::LeftButton);
        auto *panel = sheet.findChild<AuraPanel *>();
        QVERIFY(panel);
        // Opened from the sheet, the panel has a close button in use and hides the back one.
        QVERIFY(!panel->backButton()->isVisible());
        QTest::mouseClick(panel->tile(NickAura::fire), Qt::LeftButton);
        // The panel publishes through the sheet's callback. The list moving to the same aura must
        // not publish again, which would make this 2.
        QCOMPARE(published, 1);
        // The sheet's list follows the choice made in the panel.
        QCOMPARE(sheet.auraList()->currentIndex(), fire);
        // The window is fetched while the panel still exists. Closing has to delete that window,
        // not just hide it, and the deletion may wait for the event loop, hence QTRY_VERIFY.
        QPointer<QWidget> host = panel->window();
        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!host);
    }
};

QTEST_MAIN(TestAuraPanel)
#include "tst_aura_panel.moc"
