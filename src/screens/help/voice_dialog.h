#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class VoiceAssistant;

// "Asistente de Voz": a spoken or typed question about the network, the answer shown and read
// aloud. channel: the help channel it greets in, or empty.
class VoiceDialog : public QDialog
{
    Q_OBJECT
public:
    VoiceDialog(VoiceAssistant &assistant, const QString &channel = {}, QWidget *parent = nullptr);
    ~VoiceDialog() override;

    void askTypedQuestion();
    void startListening();
    void stopListening();

    QString answer() const { return m_answer; }
    QString error() const { return m_error; }
    bool isListening() const { return m_listening; }

private:
    void rebuild();

    VoiceAssistant &m_assistant;
    bool m_listening = false;
    bool m_processing = false;
    QString m_recognized;
    QString m_lastText;
    QString m_answer;
    QString m_error;

    QWidget *m_listeningBox;
    QLabel *m_recognizedLabel;
    QWidget *m_processingBox;
    QWidget *m_answerBox;
    QLabel *m_answerLabel;
    QWidget *m_errorBox;
    QLabel *m_errorLabel;
    QLineEdit *m_question;
    QToolButton *m_send;
    QPushButton *m_talk;
    QPushButton *m_stop;
};
