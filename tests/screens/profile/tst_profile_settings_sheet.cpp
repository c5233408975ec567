// "Configuración del perfil": each switch writes its key and the whole record with it.
#include "screens/profile/profile_settings_sheet.h"
#include "state/app/preference_store.h"
#include "state/settings/notification_settings_notifier.h"
#include "support/widget_test_kit.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>

// Builds the sheet over a real settings notifier and a preference file in a temporary directory,
// then clicks its switches as a user would. A click travels from the check box through the
// notifier to the store, and a change given to the notifier travels back to the check box. The
// data-driven test checks both directions for five switches; the other checks that the sounds
// switch also rules over connection music. The store is loaded before the notifier is built on it,
// and the notifier before the sheet.
class TestProfileSettingsSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switches_data()
    {
        // One number picks both the sheet's switch and the entry in fields(), so the two orders
        // must agree: row 2 is the sounds switch and also soundsEnabled.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::newRow("join/part") << 0 << "Mensajes de entrada/salida"
                                   << "notification_show_join_part_v1";
        QTest::newRow("nick changes") << 1 << "Avisos de cambio de nick"
                                      << "notification_show_nick_changes_v1";
        QTest::newRow("sounds") << 2 << "Sonidos" << "notification_sounds_enabled_v1";
        QTest::newRow("song requests") << 3 << "Pedidos musicales"
                                       << "notification_music_requests_v1";
        QTest::newRow("horoscope") << 4 << "Horóscopo" << "notification_horoscope_v1";
    }
    void switches()
    {
        QFETCH(int, row);
        QFETCH(QString, title);
        QFETCH(QString, key);
        QTemporaryDir dir;
        PreferenceStore prefs(dir.filePath(QStringLiteral("p.json")));
        prefs.load();
        NotificationSettingsNotifier settings(prefs);
        ProfileSettingsSheet sheet(settings);
        sheet.show();
        QVERIFY(unnamedControls(&sheet).isEmpty());
        QCheckBox *box = sheet.rowSwitch(row);
        QCOMPARE(box->text(), title);
        const bool before = box->isChecked();
        box->click();
        // The fallback is the old state, so a key that was never written reads as unchanged and
        // fails here.
        QCOMPARE(prefs.getBool(key, before), !before);
        // The whole record is stored, not just the changed key.
        for (const char *other :
             {"notification_show_join_part_v1", "notification_show_nick_changes_v1",
              "notification_sounds_enabled_v1", "notification_music_requests_v1",
              "notification_horoscope_v1"})
            QVERIFY2(prefs.contains(QLatin1String(other)), other);

        // A change made elsewhere shows on the switch.
        NotificationSettings::Change back;
        const Field f = fields().at(row);
        // Only the member that f points to gets a value; the other optionals of the change stay
        // empty.
        back.*f = before;
        settings.update(back);
        QCOMPARE(box->isChecked(), before);
    }

    void soundsOffStopsConnectionMusic()
    {
        QTemporaryDir dir;
        PreferenceStore prefs(dir.filePath(QStringLiteral("p.json")));
        prefs.load();
        NotificationSettingsNotifier settings(prefs);
        NotificationSettings::Change music;
        music.connectionMusic = true;
        // Connection music is allowed here with both flags on, so the click below, which turns off
        // sounds alone, must be what forbids it.
        music.soundsEnabled = true;
        settings.update(music);
        QVERIFY(settings.isConnectionMusicAllowed());
        ProfileSettingsSheet sheet(settings);
        sheet.rowSwitch(2)->click();
        QVERIFY(!settings.isConnectionMusicAllowed());
    }

private:
    using Field = std::optional<bool> NotificationSettings::Change::*;
    static QList<Field> fields()
    {
        return {&NotificationSettings::Change::showJoinPart,
                &NotificationSettings::Change::showNickChanges,
                &NotificationSettings::Change::soundsEnabled,
                &NotificationSettings::Change::musicRequests,
                &NotificationSettings::Change::horoscope};
    }
};

// Makes the QApplication that widgets need and runs the private slots as tests.
QTEST_MAIN(TestProfileSettingsSheet)
#include "tst_profile_settings_sheet.moc"
