#include "platform/speech.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QTimer>
#include <algorithm>

QtSpeechOutput::QtSpeechOutput(QObject *parent)
    : SpeechOutput(parent)
    , m_silent(qEnvironmentVariable("TERTULIX_TEST_SILENT_SOUNDS") == u"1")
{}

double QtSpeechOutput::qtRate(double rate)
{
    return std::clamp((rate - 0.5) * 2.0, -1.0, 1.0);
}

double QtSpeechOutput::qtPitch(double pitch)
{
    return std::clamp(pitch - 1.0, -1.0, 1.0);
}

QTextToSpeech *QtSpeechOutput::engine()
{
    if (m_silent)
        return nullptr;
    if (!m_engine) {
        // speech-dispatcher when there is one, else whatever engine Qt finds.
        const QStringList engines = QTextToSpeech::availableEngines();
        m_engine = engines.contains(QStringLiteral("speechd"))
                       ? new QTextToSpeech(QStringLiteral("speechd"), this)
                       : new QTextToSpeech(this);
        connect(m_engine, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State s) {
            if (s == QTextToSpeech::Ready && m_speaking) {
                m_speaking = false;
                Q_EMIT finished();
            } else if (s == QTextToSpeech::Error) {
                m_speaking = false;
                Q_EMIT failed(m_engine->errorString());
            }
        });
    }
    return m_engine;
}

void QtSpeechOutput::setLanguage(const QString &bcp47)
{
    if (QTextToSpeech *e = engine())
        e->setLocale(QLocale(bcp47));
}

void QtSpeechOutput::setRate(double rate)
{
    if (QTextToSpeech *e = engine())
        e->setRate(qtRate(rate));
}

void QtSpeechOutput::setVolume(double volume)
{
    if (QTextToSpeech *e = engine())
        e->setVolume(std::clamp(volume, 0.0, 1.0));
}

void QtSpeechOutput::setPitch(double pitch)
{
    if (QTextToSpeech *e = engine())
        e->setPitch(qtPitch(pitch));
}

void QtSpeechOutput::say(const QString &text)
{
    m_spoken.append(text);
    QTextToSpeech *e = engine();
    if (!e) {
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(); });
        return;
    }
    m_speaking = true;
    e->say(text);
}

void QtSpeechOutput::stop()
{
    m_speaking = false;
    if (m_engine)
        m_engine->stop();
}

void UnavailableSpeechInput::listen(const QString &, int, int)
{
    QTimer::singleShot(0, this, [this] {
        Q_EMIT error(QStringLiteral("reconocimiento de voz no disponible"));
    });
}
