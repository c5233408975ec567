/*
 * Turns a requested sound into a name and plays it through the sound service, without making the
 * caller wait. When the service has no "cuack" of its own, the samples are computed here, wrapped
 * as a WAV, saved in the cache folder and registered with the service before playing. Whether it
 * has one is asked once, at construction, so a sound added later is not noticed.
 */
#include "chat_sound_player.h"

#include "screens/chat/sound_service.h"
#include "state/app/app_start.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>
#include <stdexcept>

namespace {

// Samples per second, shared by the synthesis and the WAV header: if the two differed, pitch and
// length would be wrong.
constexpr int kRate = 22050;

// A mono 16-bit WAV of the samples.
QByteArray wav(const QList<qint16> &samples)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // WAV numbers are little-endian, while QDataStream writes big-endian by default. The tags use
    // writeRawData because it adds no length prefix.
    s.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataBytes = quint32(samples.size() * 2);
    s.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes of the 44-byte header. For the 8378 samples
    // of the "cuack", the data takes 16756 bytes, this field says 16792 and the file has 16800.
    s << quint32(36 + dataBytes);
    s.writeRawData("WAVEfmt ", 8);
    s << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(kRate * 2)
      << quint16(2) << quint16(16);
    s.writeRawData("data", 4);
    s << dataBytes;
    for (qint16 v : samples)
        s << v;
    return out;
}

// Two nasal bursts with a falling pitch, which is what a duck says.
QList<qint16> cuackSamples()
{
    QList<qint16> out;
    double phase = 0;
    for (int burst = 0; burst < 2; ++burst) {
        const int n = kRate * 14 / 100;
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / n;
            const double freq = 520 - 220 * t;
            // The phase is accumulated step by step, so the pitch glides from 520 towards 300 Hz
            // without jumps in the wave. The sine envelope starts and ends each burst near
            // silence, which avoids clicks.
            phase += freq / kRate;
            const double saw = 2 * (phase - std::floor(phase)) - 1;
            const double env = std::sin(M_PI * t);
            out.append(qint16(saw * env * 9000));
        }
        for (int i = 0; i < kRate / 20; ++i)
            out.append(0);
    }
    return out;
}

QList<qint16> clickSamples()
{
    QList<qint16> out;
    const int n = kRate / 100;
    for (int i = 0; i < n; ++i) {
        // A 10 ms tone of 220 samples that fades to about 1/400 of its strength by the end, so it
        // stops without an audible cut.
        const double env = std::exp(-double(i) / (n / 6.0));
        out.append(qint16(std::sin(2 * M_PI * 1800 * i / kRate) * env * 12000));
    }
    return out;
}

QString soundFile(const QString &name)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name + QStringLiteral(".wav");
    // An existing file is used as it is: after a change to the synthesis, the old sound stays
    // until the cached file is removed.
    if (QFile::exists(path))
        return path;
    // QSaveFile puts the file in place only on commit, so a failed write leaves no partial WAV for
    // the check above to accept.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(wav(name == QLatin1String("cuack") ? cuackSamples() : clickSamples()));
    return f.commit() ? path : QString();
}

} // namespace

ChatSoundPlayer::ChatSoundPlayer(QObject *parent)
    : QObject(parent)
    , m_sounds(new SoundService(this))
    , m_hasOwnCuack(m_sounds->hasSound(QStringLiteral("cuack")))
{}

void ChatSoundPlayer::playConnectionMusic()
{
    if (m_sounds->hasSound(QStringLiteral("connection")))
        StartUp::runDetached(playDetached(QStringLiteral("connection")), QStringLiteral("Sound"));
}

ChatSoundPlayer::~ChatSoundPlayer() = default;

void ChatSoundPlayer::play(MentionSound sound)
{
    QString name;
    switch (sound) {
    case MentionSound::systemAlert:
        name = QStringLiteral("alert");
        break;
    case MentionSound::systemClick:
        name = QStringLiteral("click");
        break;
    case MentionSound::cuack: {
        name = QStringLiteral("cuack");
        if (m_hasOwnCuack)
            break;
        // Without the app's MP3, a WAV made in the cache folder (again, after a clean-up).
        const QString path = soundFile(name);
        if (path.isEmpty())
            throw std::runtime_error("el sonido no está disponible");
        // Registered on each play, since the file may have just been made again.
        m_sounds->setSound(name, {QUrl::fromLocalFile(path), 0.8});
        break;
    }
    }
    StartUp::runDetached(playDetached(name), QStringLiteral("Sound"));
}

// The name is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<> ChatSoundPlayer::playDetached(QString name)
{
    QCoro::Task<bool> playing = m_sounds->play(name);
    co_await std::move(playing);
}
