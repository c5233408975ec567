#pragma once

// Real audio for the tests: a PulseAudio server of the test's own with a null sink, so players
// play to the end without a sound card, and MP3 made on the spot with Debian's lame.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>

class PrivatePulseAudio
{
public:
    // Starts the server under `dir` and points PULSE_SERVER at it.
    bool start(const QString &dir)
    {
        const QString socket = dir + QStringLiteral("/native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
        m_pulse.setProcessEnvironment(env);
        m_pulse.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                       QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-F"),
                       QStringLiteral("/dev/null"),
                       QStringLiteral("--load=module-native-protocol-unix socket=") + socket +
                           QStringLiteral(" auth-anonymous=1"),
                       QStringLiteral("--load=module-null-sink sink_name=nula")});
        if (!m_pulse.waitForStarted(5000))
            return false;
        if (!QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000))
            return false;
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
        return true;
    }
    ~PrivatePulseAudio()
    {
        m_pulse.kill();
        m_pulse.waitForFinished(3000);
    }

private:
    QProcess m_pulse;
};

// `seconds` of a sine tone as 128 kbit/s MP3 (about 16 KB a second).
inline QByteArray makeMp3(int seconds, int hz = 440)
{
    const int rate = 44100;
    const int samples = rate * seconds;
    QByteArray wav(44 + samples * 2, '\0');
    char *d = wav.data();
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, d + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, d + at); };
    memcpy(d, "RIFF", 4);
    put32(4, quint32(36 + samples * 2));
    memcpy(d + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    memcpy(d + 36, "data", 4);
    put32(40, quint32(samples * 2));
    for (int i = 0; i < samples; ++i)
        put16(44 + i * 2, quint16(qint16(8000 * std::sin(2 * M_PI * hz * i / rate))));
    QProcess lame;
    lame.start(QStringLiteral("lame"),
               {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"),
                QStringLiteral("-"), QStringLiteral("-")});
    if (!lame.waitForStarted(5000))
        return {};
    lame.write(wav);
    lame.closeWriteChannel();
    lame.waitForFinished(30000);
    return lame.readAllStandardOutput();
}
