// The named sounds played for real into a PulseAudio null sink of the test's own: the
// desktop theme's alert and click and the app's own MP3s.
#include "screens/chat/sound_service.h"
#include "support/audio_test_kit.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

class TestSoundService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PrivatePulseAudio m_pulse;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_pulse.start(m_dir.path()), "pulseaudio (Debian's pulseaudio) is needed");
        QVERIFY(QFile::exists(SoundService::defaultSounds().value("alert").source.toLocalFile()));
    }

    void everySoundPlaysToTheEnd_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("alert") << "alert";
        QTest::newRow("click") << "click";
        QTest::newRow("cuack, the app's own MP3") << "cuack";
        QTest::newRow("connection music, the app's own MP3") << "connection";
    }
    void everySoundPlaysToTheEnd()
    {
        QFETCH(QString, name);
        SoundService sounds;
        QVERIFY2(sounds.hasSound(name), qPrintable(SoundService::ownSoundsDirectory()));
        QVERIFY(QCoro::waitFor(sounds.play(name)));
        if (name == QLatin1String("connection"))
            QCOMPARE(SoundService::defaultSounds().value(name).volume, 0.5);
    }

    // Two quick plays of one name play one after the other, each to its end.
    void quickPlaysOfOneNameTakeTurns()
    {
        SoundService sounds;
        QStringList ended;
        auto play = [&](QString tag) -> QCoro::Task<> {
            QCoro::Task<bool> playing = sounds.play(QStringLiteral("click"));
            const bool ok = co_await std::move(playing);
            ended.append(tag + (ok ? "+" : "-"));
        };
        QCoro::Task<> first = play(QStringLiteral("1"));
        QCoro::Task<> second = play(QStringLiteral("2"));
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(first));
        QCOMPARE(ended, (QStringList{"1+", "2+"}));
    }

    // A broken or missing file ends its own turn; the next play of the name still plays.
    void aFailureBlocksNoLaterPlay()
    {
        SoundService sounds;
        const QString broken = m_dir.path() + QStringLiteral("/roto.oga");
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("esto no es audio");
        f.close();
        const SoundService::Sound good = SoundService::defaultSounds().value("click");
        for (const QString &bad : {broken, m_dir.path() + QStringLiteral("/falta.oga")}) {
            sounds.setSound(QStringLiteral("x"), {QUrl::fromLocalFile(bad), 1.0});
            QCoro::Task<bool> failing = sounds.play(QStringLiteral("x"));
            sounds.setSound(QStringLiteral("x"), good);
            QCoro::Task<bool> next = sounds.play(QStringLiteral("x"));
            QVERIFY(!QCoro::waitFor(std::move(failing)));
            QVERIFY(QCoro::waitFor(std::move(next)));
        }
        QVERIFY(!QCoro::waitFor(sounds.play(QStringLiteral("desconocido"))));
    }
};

QTEST_MAIN(TestSoundService)
#include "tst_sound_service.moc"
