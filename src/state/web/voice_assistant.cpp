/*
 * Turns the recogniser's signals into a run of heard() texts closed by listeningEnded(), and
 * passes answers on to the speech output. Two flags steer the listening: m_listening stands for a
 * recogniser at work, m_streamOpen for an end that has still to be announced. The second outlasts
 * the first by the delay given to endListening(), and the handlers test the flags so that signals
 * coming after the end are dropped. Asking for an answer touches neither the flags nor the speech
 * handles.
 */
#include "state/web/voice_assistant.h"

#include "base/log.h"
#include "base/speech_sources.h"
#include "models/app_defaults.h"
#include "state/web/assistant_answers.h"

#include <QTimer>

VoiceAssistant::VoiceAssistant(SpeechOutput *output, SpeechInput *input, QString apiBaseUrl,
                               QObject *parent)
    : QObject(parent)
    , m_output(output)
    , m_input(input)
    , m_model(kVoiceAssistantModel.toString())
    , m_apiBaseUrl(std::move(apiBaseUrl))
{
    if (m_output) {
        connect(m_output, &SpeechOutput::finished, this, [this] {
            m_speaking = false;
            Q_EMIT speakingChanged(false);
        });
        connect(m_output, &SpeechOutput::failed, this, [this](const QString &error) {
            TLOG(QStringLiteral("Error TTS: ") + error);
            m_speaking = false;
            Q_EMIT speakingChanged(false);
        });
    }
    if (m_input) {
        connect(m_input, &SpeechInput::recognized, this, [this](const QString &text, bool final) {
            TLOG(QStringLiteral("🎤 [VoiceAssistant] Reconocido: \"%1\" (final: %2)")
                     .arg(text, final ? QStringLiteral("true") : QStringLiteral("false")));
            // Stored for partial texts as well, since the status handler uses it to tell whether a
            // final result is still to come.
            m_lastRecognized = text;
            if (!m_streamOpen)
                return;
            // Partial texts go out as they came and leave the listening running; only a final one
            // is trimmed and ends it.
            if (!final) {
                Q_EMIT heard(text);
                return;
            }
            const QString t = text.trimmed();
            TLOG(QStringLiteral("✅ [VoiceAssistant] Resultado final recibido: \"%1\"").arg(t));
            if (!t.isEmpty())
                Q_EMIT heard(t);
            m_input->stop();
            m_listening = false;
            // The end is announced a little after the last text, so listeners get heard() first.
            endListening(50);
        });
        connect(m_input, &SpeechInput::status, this, [this](const QString &status) {
            TLOG(QStringLiteral("📊 [VoiceAssistant] Status STT: ") + status);
            if (status != u"done" && status != u"notListening")
                return;
            // The listening was already ended by a final result, an error or stopListening(), so
            // this status adds nothing.
            if (!m_listening || !m_streamOpen)
                return;
            TLOG(QStringLiteral("⚠️ [VoiceAssistant] Status cambió a %1 pero aún estaba escuchando")
                     .arg(status));
            if (!m_lastRecognized.trimmed().isEmpty())
                return; // the final result follows
            // The recogniser ended without a single word: reported as a failure.
            m_listening = false;
            Q_EMIT heard(QString::fromLatin1(kErrorMarker));
            endListening(100);
        });
        connect(m_input, &SpeechInput::error, this, [this](const QString &error) {
            TLOG(QStringLiteral("❌ [VoiceAssistant] Error STT en listen: ") + error);
            // Whichever of the status and error handlers comes first clears m_listening, so one
            // listening yields at most one error marker from them.
            if (!m_listening || !m_streamOpen)
                return;
            m_listening = false;
            Q_EMIT heard(QString::fromLatin1(kErrorMarker));
            endListening(100);
        });
    }
}

void VoiceAssistant::initialize()
{
    TLOG(QStringLiteral("🔧 [VoiceAssistant] Inicializado con modelo: ") + m_model);
    TLOG(QStringLiteral("🔧 [VoiceAssistant] API URL: ") + m_apiBaseUrl);
    if (m_output) {
        m_output->setLanguage(QStringLiteral("es-ES"));
        m_output->setRate(0.5);
        m_output->setVolume(1.0);
        m_output->setPitch(1.0);
    }
    // Tried again at each call until start() succeeds, then left alone. Without a recogniser it
    // stays false.
    if (!m_inputStarted)
        m_inputStarted = m_input && m_input->start();
    TLOG(QStringLiteral("🔧 [VoiceAssistant] STT inicializado: hasSpeech=") +
         (m_inputStarted ? QStringLiteral("true") : QStringLiteral("false")));
    // Empty when there is no recogniser or it names no locale; listen() then uses es-ES.
    m_locale = m_input ? m_input->systemLocale() : std::nullopt;
    TLOG(QStringLiteral("🌍 [VoiceAssistant] Locale STT del sistema: ") + m_locale.value_or(QString()));
}

bool VoiceAssistant::isSpeechAvailable() const
{
    return m_input && m_input->mayListen();
}

void VoiceAssistant::listen()
{
    // Done before the test below, so a call during a listening reopens the stream and forgets the
    // earlier text while the recogniser runs on.
    m_streamOpen = true;
    m_lastRecognized.clear();
    if (m_listening)
        return;
    m_listening = true;
    const QString locale = m_locale.value_or(QStringLiteral("es-ES"));
    TLOG(QStringLiteral("🎤 [VoiceAssistant] Escuchando con locale: ") + locale);
    if (!m_input) {
        // Posted to the event loop, so listen() returns before the failure is signalled. The flags
        // are tested again because stopListening() may have run in between.
        QTimer::singleShot(0, this, [this] {
            if (!m_listening || !m_streamOpen)
                return;
            m_listening = false;
            Q_EMIT heard(QString::fromLatin1(kErrorMarker));
            endListening(100);
        });
        return;
    }
    m_input->listen(locale, kListenForMs, kPauseForMs);
}

void VoiceAssistant::stopListening()
{
    if (m_input)
        m_input->stop();
    m_listening = false;
    // With no open stream there is no end to announce, so repeated calls stay silent once it has
    // closed.
    if (m_streamOpen)
        endListening(0);
}

void VoiceAssistant::endListening(int afterMs)
{
    // The flag is tested when the timer fires, not when it is set: if a final result leaves 50 ms
    // pending and stopListening() adds 0 ms, the first to fire closes the stream and the other
    // does nothing. Even 0 ms signals from the event loop, never from inside the caller.
    QTimer::singleShot(afterMs, this, [this] {
        if (!m_streamOpen)
            return;
        m_streamOpen = false;
        Q_EMIT listeningEnded();
    });
}

QString VoiceAssistant::ask(const QString &question) const
{
    return voiceAssistantAnswer(question);
}

void VoiceAssistant::speak(const QString &text)
{
    if (!m_output)
        return;
    if (m_speaking)
        m_output->stop();
    // Set after stop(), so a finished signal raised inside that call cannot leave the flag false.
    m_speaking = true;
    Q_EMIT speakingChanged(true);
    m_output->say(text);
}
