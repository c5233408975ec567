#include "services/radio/radio_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>

RadioPlayer::RadioPlayer(QObject *parent)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_output(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_output);
    // Queued: the backend stops before it says the stream ended, and an ended stream must read
    // as completed, not stopped.
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &RadioPlayer::onStatus,
            Qt::QueuedConnection);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia)
            Q_EMIT logLine(QStringLiteral("fin de la emisión"));
        else if (s == QMediaPlayer::StalledMedia)
            Q_EMIT logLine(QStringLiteral("emisión detenida a la espera de datos"));
        onStatus();
        if (s == QMediaPlayer::EndOfMedia)
            Q_EMIT completed();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) {
                m_lastError = text;
                // The backend may stay "playing" after an error: for us it stopped.
                m_failed = true;
                Q_EMIT logLine(QStringLiteral("error: %1").arg(text));
                onStatus();
            });
}

RadioPlayer::~RadioPlayer() = default;

void RadioPlayer::setVolume(double volume)
{
    if (m_output)
        m_output->setVolume(float(volume));
}

void RadioPlayer::setSource(const QUrl &url)
{
    m_failed = false;
    if (m_player)
        m_player->setSource(url);
}

void RadioPlayer::resume()
{
    if (!m_player)
        return;
    if (m_failed) {
        // A failed pipeline starts again from its address.
        const QUrl url = m_player->source();
        m_player->stop();
        setSource(url);
    }
    m_player->play();
}

void RadioPlayer::pause()
{
    if (m_player)
        m_player->pause();
}

void RadioPlayer::stop()
{
    if (m_player)
        m_player->stop();
}

void RadioPlayer::release()
{
    if (!m_player)
        return;
    QMediaPlayer *player = std::exchange(m_player, nullptr);
    player->disconnect(this);
    player->stop();
    player->setSource(QUrl());
    player->deleteLater();
    if (m_output)
        std::exchange(m_output, nullptr)->deleteLater();
    m_reported = State::disposed;
}

RadioPlayer::State RadioPlayer::state() const
{
    if (!m_player)
        return State::disposed;
    if (m_failed)
        return State::stopped;
    if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia)
        return State::completed;
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return State::playing;
    case QMediaPlayer::PausedState:
        return State::paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return State::stopped;
}

std::optional<qint64> RadioPlayer::positionMs() const
{
    if (!m_player)
        return std::nullopt;
    return m_player->position();
}

void RadioPlayer::onStatus()
{
    const State now = state();
    if (now == m_reported)
        return;
    m_reported = now;
    Q_EMIT stateChanged(now);
}
