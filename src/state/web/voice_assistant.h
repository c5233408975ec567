#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class SpeechInput;
class SpeechOutput;

// The voice assistant: answers questions about the network from the fixed help answers and
// reads them aloud. Listening goes through the platform's recogniser; where there is none, a
// listening ends at once as failed. Either handle may be missing: then nothing is heard or
// spoken, and the answers still come.
class VoiceAssistant : public QObject
{
    Q_OBJECT
public:
    VoiceAssistant(SpeechOutput *output, SpeechInput *input, QString apiBaseUrl,
                   QObject *parent = nullptr);

    static constexpr int kListenForMs = 30000;
    static constexpr int kPauseForMs = 3000;
    // What a failed recognition puts where a text would be.
    static constexpr const char *kErrorMarker = "__ERROR__";

    // Every time the dialog opens: the log lines, the speech settings, the recogniser (started
    // until it once succeeds) and its locale.
    void initialize();
    bool isSpeechAvailable() const;
    std::optional<QString> recognitionLocale() const { return m_locale; }

    // Starts listening (a second call while listening does not start the recogniser again).
    // Texts come through heard(); the end through listeningEnded().
    void listen();
    void stopListening();
    bool isListening() const { return m_listening; }

    // The help answer for the question.
    QString ask(const QString &question) const;
    // Stops an answer being read, then reads this one.
    void speak(const QString &text);
    bool isSpeaking() const { return m_speaking; }

Q_SIGNALS:
    // A partial or final text, or kErrorMarker.
    void heard(const QString &text);
    void listeningEnded();
    void speakingChanged(bool speaking);

private:
    void endListening(int afterMs);

    QPointer<SpeechOutput> m_output;
    QPointer<SpeechInput> m_input;
    QString m_model;
    QString m_apiBaseUrl;
    bool m_inputStarted = false;
    bool m_listening = false;
    bool m_streamOpen = false;
    bool m_speaking = false;
    QString m_lastRecognized;
    std::optional<QString> m_locale;
};
