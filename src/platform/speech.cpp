/*
 * Keeps the Qt speech engine on its own thread and drives it by posted calls. Settings and texts
 * go through worker(), which starts the thread at first use, and run there as lambdas in the order
 * they were posted; the first lambda that needs the engine creates it. The end of a text or an
 * error comes back as a signal on the QtSpeechOutput's own thread. In silent mode worker() gives
 * null and nothing is posted.
 */
#include "platform/speech.h"

#include <QLocale>
#include <QPointer>
#include <QTextToSpeech>
#include <QThread>
#include <QTimer>
#include <algorithm>

// Owns the engine on the speech thread; every call arrives there queued.
class SpeechEngineWorker : public QObject
{
    Q_OBJECT
public:
    // Called on the speech thread only: the new engine becomes a child of the worker, and Qt
    // requires parent and child to share a thread.
    QTextToSpeech *engine()
    {
        if (!m_engine) {
            // speech-dispatcher when there is one, else whatever engine Qt finds.
            const QStringList engines = QTextToSpeech::availableEngines();
            m_engine = engines.contains(QStringLiteral("speechd"))
                           ? new QTextToSpeech(QStringLiteral("speechd"), this)
                           : new QTextToSpeech(this);
            connect(m_engine, &QTextToSpeech::stateChanged, this,
                    [this](QTextToSpeech::State s) {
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
    void say(const QString &text)
    {
        m_speaking = true;
        engine()->say(text);
    }
    void stop()
    {
        // Cleared before the engine stops, so the Ready that follows does not emit finished() for
        // a text that was cut off.
        m_speaking = false;
        if (m_engine)
            m_engine->stop();
    }

Q_SIGNALS:
    void finished();
    void failed(const QString &error);

private:
    QTextToSpeech *m_engine = nullptr;
    bool m_speaking = false;
};

QtSpeechOutput::QtSpeechOutput(QObject *parent)
    : SpeechOutput(parent)
    , m_silent(qEnvironmentVariable("TERTULIX_TEST_SILENT_SOUNDS") == u"1")
{}

QtSpeechOutput::~QtSpeechOutput()
{
    if (!m_thread)
        return;
    // The worker and its child engine belong to the speech thread, so their deletion is posted
    // there instead of done here.
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->deleteLater(); });
    // Destroying a QThread that still runs aborts the program, so the delete below depends on
    // wait() succeeding.
    m_thread->quit();
    // A thread still waiting for speech-dispatcher is left to the process's end.
    if (!m_thread->wait(2000))
        m_thread->setParent(nullptr);
    else
        delete m_thread;
}

SpeechEngineWorker *QtSpeechOutput::worker()
{
    if (m_silent)
        return nullptr;
    if (!m_worker) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("speech"));
        // No parent here: moveToThread() refuses an object that has one.
        m_worker = new SpeechEngineWorker;
        m_worker->moveToThread(m_thread);
        connect(m_worker, &SpeechEngineWorker::finished, this, &SpeechOutput::finished);
        connect(m_worker, &SpeechEngineWorker::failed, this, &SpeechOutput::failed);
        m_thread->start();
    }
    return m_worker;
}

double QtSpeechOutput::qtRate(double rate)
{
    // Rate 0.25 gives -0.5 and 1.0 gives 1; 1.2 would give 1.4 and is held at 1.
    return std::clamp((rate - 0.5) * 2.0, -1.0, 1.0);
}

double QtSpeechOutput::qtPitch(double pitch)
{
    return std::clamp(pitch - 1.0, -1.0, 1.0);
}

void QtSpeechOutput::setLanguage(const QString &bcp47)
{
    if (SpeechEngineWorker *w = worker())
        QMetaObject::invokeMethod(w, [w, bcp47] { w->engine()->setLocale(QLocale(bcp47)); });
}

void QtSpeechOutput::setRate(double rate)
{
    if (SpeechEngineWorker *w = worker())
        QMetaObject::invokeMethod(w, [w, r = qtRate(rate)] { w->engine()->setRate(r); });
}

void QtSpeechOutput::setVolume(double volume)
{
    if (SpeechEngineWorker *w = worker())
        QMetaObject::invokeMethod(
            w, [w, v = std::clamp(volume, 0.0, 1.0)] { w->engine()->setVolume(v); });
}

void QtSpeechOutput::setPitch(double pitch)
{
    if (SpeechEngineWorker *w = worker())
        QMetaObject::invokeMethod(w, [w, p = qtPitch(pitch)] { w->engine()->setPitch(p); });
}

void QtSpeechOutput::say(const QString &text)
{
    m_spoken.append(text);
    SpeechEngineWorker *w = worker();
    if (!w) {
        // Posted, so finished() comes after say() has returned, as it does with a real engine.
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(); });
        return;
    }
    QMetaObject::invokeMethod(w, [w, text] { w->say(text); });
}

void QtSpeechOutput::stop()
{
    // Queued behind earlier calls: a stop() right after say() reaches the engine second.
    if (SpeechEngineWorker *w = worker())
        QMetaObject::invokeMethod(w, [w] { w->stop(); });
}

void UnavailableSpeechInput::listen(const QString &, int, int)
{
    QTimer::singleShot(0, this, [this] {
        Q_EMIT error(QStringLiteral("reconocimiento de voz no disponible"));
    });
}

#include "speech.moc"
