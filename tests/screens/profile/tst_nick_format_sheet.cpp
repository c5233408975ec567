// "Formato IRC": each control writes its key; colour and aura publish the own style, bold and
// letters do not.
#include "screens/profile/nick_format_sheet.h"
#include "state/app/preference_store.h"
#include "state/profile/nick_format.h"
#include "state/settings/notification_settings_notifier.h"
#include "support/widget_test_kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

class TestNickFormatSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsWriteTheirKeys()
    {
        QTemporaryDir dir;
        PreferenceStore prefs(dir.filePath(QStringLiteral("p.json")));
        prefs.load();
        NotificationSettingsNotifier settings(prefs);
        int published = 0;
        auto *sheet = new NickFormatSheet(
            settings, [&] { ++published; }, ChatColours{});
        sheet->show();
        QVERIFY(unnamedControls(sheet).isEmpty());
        const QString colourKey = QStringLiteral("notification_nick_color_v1");

        QTest::mouseClick(sheet->paletteButton(7), Qt::LeftButton);
        QCOMPARE(prefs.getInt(colourKey, -1), 7);
        QCOMPARE(published, 1);
        // The same colour again still saves and publishes.
        QTest::mouseClick(sheet->paletteButton(7), Qt::LeftButton);
        QCOMPARE(published, 2);

        // A mix of 255/0/128 is that opaque colour, not an index.
        sheet->slider(u'R')->setValue(255);
        sheet->slider(u'G')->setValue(0);
        sheet->slider(u'B')->setValue(128);
        QTest::mouseClick(sheet->useMixButton(), Qt::LeftButton);
        QCOMPARE(quint32(prefs.getInt(colourKey)), 0xFFFF0080u);
        QCOMPARE(published, 3);

        // "Color por defecto" and "Auto" remove the key.
        QTest::mouseClick(sheet->defaultButton(), Qt::LeftButton);
        QVERIFY(!prefs.contains(colourKey));
        QVERIFY(!settings.value().nickColor);
        QTest::mouseClick(sheet->paletteButton(2), Qt::LeftButton);
        QTest::mouseClick(sheet->autoButton(), Qt::LeftButton);
        QVERIFY(!prefs.contains(colourKey));
        QCOMPARE(published, 6);

        // Bold and letters are stored and not published.
        sheet->boldSwitch()->click();
        sheet->letterSwitch()->click();
        QCOMPARE(prefs.getBool(QStringLiteral("notification_nick_bold_v1")), true);
        QCOMPARE(prefs.getBool(QStringLiteral("notification_nick_letter_colors_v1")), true);
        QCOMPARE(published, 6);

        // Aura: a new one counts, the same one does not; "Quitar aura" stores "none".
        const int rev = settings.value().nickAuraRevision;
        const int heart = sheet->auraList()->findData(QStringLiteral("heart"));
        QVERIFY(heart >= 0);
        NickFormat::setAura(settings, QStringLiteral("heart"), [&] { ++published; });
        QCOMPARE(settings.value().nickAuraRevision, rev + 1);
        NickFormat::setAura(settings, QStringLiteral("heart"), [&] { ++published; });
        QCOMPARE(settings.value().nickAuraRevision, rev + 1);
        QCOMPARE(prefs.getString(QStringLiteral("notification_nick_aura_v1")),
                 QStringLiteral("heart"));
        QTest::mouseClick(sheet->removeAuraButton(), Qt::LeftButton);
        QCOMPARE(prefs.getString(QStringLiteral("notification_nick_aura_v1")),
                 QStringLiteral("none"));
        QCOMPARE(published, 9);
        delete sheet;
    }
};

QTEST_MAIN(TestNickFormatSheet)
#include "tst_nick_format_sheet.moc"
