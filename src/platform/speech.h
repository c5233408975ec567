#pragma once

#include "base/speech_sources.h"

#include <QStringList>

class QThread;
class SpeechEngineWorker;

// Text to speech over Qt's speech module (speech-dispatcher and espeak-ng on Linux). Our rate
// 0.5 and pitch 1.0 are Qt's 0: each maps linearly onto Qt's -1..1. The engine lives on a
// thread of its own: connecting to speech-dispatcher can wait for long, and the window never
// waits with it.
//
// Tests only: with TERTULIX_TEST_SILENT_SOUNDS=1 no engine is started; each text is recorded in
// spoken() and finishes on the next turn of the event loop.
class QtSpeechOutput : public SpeechOutput
{
    Q_OBJECT
public:
    explicit QtSpeechOutput(QObject *parent = nullptr);
    ~QtSpeechOutput() override;

    void setLanguage(const QString &bcp47) override;
    void setRate(double rate) override;
    void setVolume(double volume) override;
    void setPitch(double pitch) override;
    void say(const QString &text) override;
    void stop() override;

    static double qtRate(double rate);
    static double qtPitch(double pitch);
    QStringList spoken() const { return m_spoken; }

private:
    SpeechEngineWorker *worker();

    bool m_silent;
    QThread *m_thread = nullptr;
    SpeechEngineWorker *m_worker = nullptr;
    QStringList m_spoken;
};

// No speech recognition library is available here: the recogniser reports itself unavailable
// and every listening ends at once with an error.
class UnavailableSpeechInput : public SpeechInput
{
    Q_OBJECT
public:
    using SpeechInput::SpeechInput;
    bool start() override { return false; }
    bool mayListen() override { return false; }
    std::optional<QString> systemLocale() override { return std::nullopt; }
    void listen(const QString &locale, int listenForMs, int pauseForMs) override;
    void stop() override {}
};
