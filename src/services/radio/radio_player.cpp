/*
 * Presents one radio stream with a single set of states, whether it is played by MediaPlayer or
 * merely read over HTTP in silent mode. The mode is fixed in the constructor: silent mode has
 * m_network and no m_player, the other the reverse, and the methods branch on that. Events end in
 * onStatus(), which works the state out afresh with state() and emits stateChanged only if it
 * differs from m_reported. After release() the state is disposed and the player cannot be started
 * again.
 */
#include "services/radio/radio_player.h"

#include "services/media/media_player.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// The position a silent stream reaches: its bytes as 128 kbit/s audio.
constexpr qint64 kSilentBytesPerSecond = 16000;
} // namespace

bool RadioPlayer::silentForTests()
{
    // Read once per run, so a later change of the variable has no effect. Values other than
    // exactly 1 leave silent mode off.
    static const bool silent = qEnvironmentVariable("TERTULIX_TEST_SILENT_SOUNDS") == u"1";
    return silent;
}

RadioPlayer::RadioPlayer(QObject *parent)
    : QObject(parent)
    , m_silent(silentForTests())
{
    if (m_silent) {
        m_network = new QNetworkAccessManager(this);
        return;
    }
    m_player = new MediaPlayer(this);
    // Queued: the backend stops before it says the stream ended, and an ended stream must read
    // as completed, not stopped.
    connect(m_player, &MediaPlayer::playbackStateChanged, this, &RadioPlayer::onStatus,
            Qt::QueuedConnection);
    // This connection is direct, unlike the one above. At the end of a stream onStatus() therefore
    // reports completed first; when the queued stop arrives, state() still reads completed and
    // nothing more is emitted. The completed signal follows the change of state.
    connect(m_player, &MediaPlayer::mediaStatusChanged, this, [this](MediaPlayer::Status s) {
        if (s == MediaPlayer::Status::ended)
            Q_EMIT logLine(QStringLiteral("fin de la emisión"));
        else if (s == MediaPlayer::Status::stalled)
            Q_EMIT logLine(QStringLiteral("emisión detenida a la espera de datos"));
        onStatus();
        if (s == MediaPlayer::Status::ended)
            Q_EMIT completed();
    });
    connect(m_player, &MediaPlayer::errorOccurred, this, [this](const QString &text) {
        m_lastError = text;
        // The backend may stay "playing" after an error: for us it stopped.
        m_failed = true;
        Q_EMIT logLine(QStringLiteral("error: %1").arg(text));
        onStatus();
    });
}

RadioPlayer::~RadioPlayer()
{
    dropReply();
}

void RadioPlayer::dropReply()
{
    if (!m_reply)
        return;
    // m_reply is emptied and the signals are cut before abort(), which can emit finished at once.
    // Otherwise silentFinished() would take a deliberate abort for a failed stream.
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void RadioPlayer::readSilently()
{
    dropReply();
    QNetworkRequest request(m_source);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // Data is taken from the reply while paused too, but counted only while playing, so the
        // position stands still during a pause.
        const qint64 bytes = reply->readAll().size();
        if (m_silentState == State::playing)
            m_bytesPlayed += bytes;
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { silentFinished(reply); });
}

void RadioPlayer::silentFinished(QNetworkReply *reply)
{
    // A reply that has since been replaced must not change the state of the current one.
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    // The status is 0 when no HTTP head arrived. So a server that closes the connection after a
    // 200 gives completed, one that closes it before any head gives an error, and a 204 without a
    // network error gives the message HTTP 204.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A live stream whose server hangs up after the head has ended, not failed.
    const bool hungUp = status == 200 && reply->error() == QNetworkReply::RemoteHostClosedError;
    if (!hungUp && (reply->error() != QNetworkReply::NoError || status != 200)) {
        m_lastError = reply->error() != QNetworkReply::NoError
                          ? reply->errorString()
                          : QStringLiteral("HTTP %1").arg(status);
        m_failed = true;
        m_silentState = State::stopped;
        Q_EMIT logLine(QStringLiteral("error: %1").arg(m_lastError));
        onStatus();
        return;
    }
    m_silentState = State::completed;
    Q_EMIT logLine(QStringLiteral("fin de la emisión"));
    onStatus();
    Q_EMIT completed();
}

void RadioPlayer::setVolume(double volume)
{
    if (m_player)
        m_player->setVolume(volume);
}

void RadioPlayer::setSource(const QUrl &url)
{
    // A new source wipes an earlier failure, which would otherwise keep state() at stopped.
    m_failed = false;
    if (m_silent && !m_released) {
        dropReply();
        m_source = url;
        m_bytesPlayed = 0;
        m_silentState = State::stopped;
        onStatus();
    }
    if (m_player)
        m_player->setSource(url);
}

void RadioPlayer::resume()
{
    if (m_silent) {
        if (m_released || m_source.isEmpty() || m_silentState == State::playing)
            return;
        m_failed = false;
        // Like the media player: playing at once, the answer may still end it.
        if (!m_reply)
            readSilently();
        m_silentState = State::playing;
        onStatus();
        return;
    }
    if (!m_player)
        return;
    if (m_failed) {
        // A failed pipeline starts again from its address.
        const QUrl url = m_player->source();
        // m_failed is still set here, so state() reads stopped until setSource() clears the flag.
        m_player->stop();
        setSource(url);
    }
    m_player->play();
}

void RadioPlayer::pause()
{
    // The request stays open, which lets resume() go on with the same reply.
    if (m_silent && !m_released && m_silentState == State::playing) {
        m_silentState = State::paused;
        onStatus();
    }
    if (m_player)
        m_player->pause();
}

void RadioPlayer::stop()
{
    if (m_silent && !m_released) {
        dropReply();
        m_bytesPlayed = 0;
        m_silentState = State::stopped;
        onStatus();
    }
    if (m_player)
        m_player->stop();
}

void RadioPlayer::release()
{
    if (m_silent) {
        dropReply();
        m_released = true;
        // Set without emitting stateChanged: the caller of release() gets no signal for disposed.
        m_reported = State::disposed;
        return;
    }
    if (!m_player)
        return;
    // m_player is emptied and its signals are cut before stopping, so the teardown is not reported
    // as a stop. A second release() finds no player and returns.
    MediaPlayer *player = std::exchange(m_player, nullptr);
    player->disconnect(this);
    player->stop();
    player->setSource(QUrl());
    player->deleteLater();
    m_reported = State::disposed;
}

RadioPlayer::State RadioPlayer::state() const
{
    if (m_silent)
        return m_released ? State::disposed : m_silentState;
    if (!m_player)
        return State::disposed;
    // The order of these tests matters. A failure comes first because the backend may still say
    // playing, and an ended stream comes before the playback state, which would read stopped.
    if (m_failed)
        return State::stopped;
    if (m_player->mediaStatus() == MediaPlayer::Status::ended)
        return State::completed;
    switch (m_player->playbackState()) {
    case MediaPlayer::State::playing:
        return State::playing;
    case MediaPlayer::State::paused:
        return State::paused;
    case MediaPlayer::State::stopped:
        break;
    }
    return State::stopped;
}

std::optional<qint64> RadioPlayer::positionMs() const
{
    if (m_silent) {
        if (m_released)
            return std::nullopt;
        // 48000 bytes give 48000 * 1000 / 16000 = 3000 ms. Multiplying first keeps the
        // milliseconds that whole-number division would lose.
        return m_bytesPlayed * 1000 / kSilentBytesPerSecond;
    }
    if (!m_player)
        return std::nullopt;
    return m_player->position();
}

void RadioPlayer::onStatus()
{
    const State now = state();
    if (now == m_reported)
        return;
    // Stored before the signal, so a slot that leads back here does not see the old state and emit
    // again.
    m_reported = now;
    Q_EMIT stateChanged(now);
}
