// The voice assistant: its set-up of the speech output, the listening flow over a scripted
// recogniser, and the dialog the main menu opens, where a typed question is answered and read.
#include "platform/speech.h"
#include "screens/chat/chat_screen.h"
#include "screens/help/voice_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/web/assistant_answers.h"
#include "state/web/voice_assistant.h"
#include "support/main_menu.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// What the assistant asks of the speech output, in order.
class RecordingOutput : public SpeechOutput
{
public:
    QStringList calls;
    void setLanguage(const QString &l) override { calls.append(QStringLiteral("language ") + l); }
    void setRate(double r) override { calls.append(QStringLiteral("rate ") + QString::number(r)); }
    void setVolume(double v) override { calls.append(QStringLiteral("volume ") + QString::number(v)); }
    void setPitch(double p) override { calls.append(QStringLiteral("pitch ") + QString::number(p)); }
    void say(const QString &t) override { calls.append(QStringLiteral("say ") + t); }
    void stop() override { calls.append(QStringLiteral("stop")); }
};

// A recogniser the test speaks for.
class ScriptedInput : public SpeechInput
{
public:
    int starts = 0;
    int listens = 0;
    bool startOk = true;
    bool start() override
    {
        ++starts;
        return startOk;
    }
    bool mayListen() override { return true; }
    std::optional<QString> systemLocale() override { return QStringLiteral("es-MX"); }
    void listen(const QString &, int, int) override { ++listens; }
    void stop() override {}
};

} // namespace

class TestVoiceAssistant : public QObject
{
    Q_OBJECT

    TempHome m_home;

private Q_SLOTS:
    void speechScale_data()
    {
        QTest::addColumn<double>("ours");
        QTest::addColumn<double>("qtRate");
        QTest::addColumn<double>("qtPitch");
        QTest::newRow("normal") << 0.5 << 0.0 << -0.5;
        QTest::newRow("slowest") << 0.0 << -1.0 << -1.0;
        QTest::newRow("fastest") << 1.0 << 1.0 << 0.0;
        QTest::newRow("beyond") << 3.0 << 1.0 << 1.0;
    }
    void speechScale()
    {
        QFETCH(double, ours);
        QFETCH(double, qtRate);
        QFETCH(double, qtPitch);
        QCOMPARE(QtSpeechOutput::qtRate(ours), qtRate);
        QCOMPARE(QtSpeechOutput::qtPitch(ours), qtPitch);
    }

    void setUpAndSpeaking()
    {
        RecordingOutput out;
        ScriptedInput in;
        VoiceAssistant va(&out, &in, QStringLiteral("https://api.test/openai/v1"));
        LogCapture log;
        va.initialize();
        va.initialize();
        QCOMPARE(out.calls, (QStringList{"language es-ES", "rate 0.5", "volume 1", "pitch 1",
                                         "language es-ES", "rate 0.5", "volume 1", "pitch 1"}));
        // Started once it has succeeded; the locale is the recogniser's.
        QCOMPARE(in.starts, 1);
        QCOMPARE(va.recognitionLocale(), std::optional<QString>(QStringLiteral("es-MX")));
        QCOMPARE(log.matching(QStringLiteral("Inicializado con modelo: openai/gpt-oss-120b")).size(), 2);
        QCOMPARE(log.matching(QStringLiteral("API URL: https://api.test/openai/v1")).size(), 2);

        // A new answer while one is read stops the first.
        out.calls.clear();
        va.speak(QStringLiteral("uno"));
        va.speak(QStringLiteral("dos"));
        QCOMPARE(out.calls, (QStringList{"say uno", "stop", "say dos"}));
        Q_EMIT out.finished();
        QVERIFY(!va.isSpeaking());
        Q_EMIT out.failed(QStringLiteral("sin voz"));
        QCOMPARE(log.matching(QStringLiteral("Error TTS: sin voz")).size(), 1);
    }

    // The recogniser's results and statuses as the dialog receives them.
    void listening()
    {
        ScriptedInput in;
        VoiceAssistant va(nullptr, &in, QString());
        QSignalSpy heard(&va, &VoiceAssistant::heard);
        QSignalSpy ended(&va, &VoiceAssistant::listeningEnded);
        auto texts = [&heard] {
            QStringList out;
            for (const QList<QVariant> &h : std::as_const(heard))
                out.append(h.first().toString());
            return out;
        };

        // Partial texts, then a final one of spaces: not put on the stream.
        va.listen();
        va.listen();
        QCOMPARE(in.listens, 1);
        Q_EMIT in.recognized(QStringLiteral("hola"), false);
        Q_EMIT in.recognized(QStringLiteral("   "), true);
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(texts(), QStringList{"hola"});
        QVERIFY(!va.isListening());

        // A "done" status without any text: the error marker.
        heard.clear();
        va.listen();
        Q_EMIT in.status(QStringLiteral("done"));
        QTRY_COMPARE(ended.size(), 2);
        QCOMPARE(texts(), QStringList{QString::fromLatin1(VoiceAssistant::kErrorMarker)});

        // An error of the recogniser: the marker too.
        heard.clear();
        va.listen();
        Q_EMIT in.error(QStringLiteral("sin micrófono"));
        QTRY_COMPARE(ended.size(), 3);
        QCOMPARE(texts(), QStringList{QString::fromLatin1(VoiceAssistant::kErrorMarker)});
    }

    // From the chat screen's main menu: recognition is said to be missing, a typed question is
    // answered and read aloud, and "Hablar" reports its failure.
    void dialogFromTheMainMenu()
    {
        auto *speech = new QtSpeechOutput;
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/voice.json");
        o.platform.speechOutput = speech;
        o.platform.speechInput = new UnavailableSpeechInput;
        AppState app(std::move(o));
        ChatScreen screen(app);
        screen.resize(1000, 700);
        screen.show();
        QVERIFY(chooseMainMenuEntry(&screen, QStringLiteral("voice")));
        QPointer<VoiceDialog> dialog;
        QTRY_VERIFY((dialog = screen.findChild<VoiceDialog *>()) && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Asistente de Voz"));
        QVERIFY(dialog->error().startsWith(
            QStringLiteral("El reconocimiento de voz no está disponible en este navegador")));

        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("voiceQuestion"));
        QToolButton *send = nullptr;
        for (QToolButton *b : dialog->findChildren<QToolButton *>()) {
            if (b->accessibleName() == QStringLiteral("Enviar pregunta"))
                send = b;
        }
        QVERIFY(field && send);
        QTest::keyClicks(field, QStringLiteral("   "));
        QVERIFY(!send->isEnabled());
        QCOMPARE(send->toolTip(), QStringLiteral("Escribe una pregunta para enviarla"));
        field->clear();
        const QString question = QStringLiteral("como registro mi nick");
        QTest::keyClicks(field, question);
        QVERIFY(send->isEnabled());
        QCOMPARE(send->toolTip(), QStringLiteral("Enviar pregunta"));
        send->click();
        const QString answer = helpAnswerFor(question);
        QVERIFY(!answer.isEmpty());
        QCOMPARE(dialog->answer(), answer);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("voiceAnswer"))->text(), answer);
        QVERIFY(field->text().isEmpty());
        QCOMPARE(speech->spoken(), QStringList{answer});
        QTRY_VERIFY(!app.voiceAssistant().isSpeaking());
        // Enter in the field asks too, and only asks.
        QTest::keyClicks(field, QStringLiteral("que es chanserv"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(dialog->answer(), helpAnswerFor(QStringLiteral("que es chanserv")));
        QVERIFY(!dialog->isListening());
        QVERIFY(dialog->error().isEmpty());
        QCOMPARE(speech->spoken().size(), 2);
        saveSnapshot(dialog, QStringLiteral("voice_assistant_dialog"));

        // "Hablar": the recogniser is missing, so the listening fails with its message.
        QPushButton *talk = nullptr;
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
            if (b->accessibleName() == QStringLiteral("Hablar"))
                talk = b;
        }
        QVERIFY(talk && talk->isVisible());
        talk->click();
        QTRY_VERIFY(!dialog->isListening());
        QVERIFY(dialog->error().startsWith(QStringLiteral("Error de reconocimiento de voz.")));
        QVERIFY(field->isEnabled());
        dialog->close();
        QTRY_VERIFY(!dialog);
    }
};

QTEST_MAIN(TestVoiceAssistant)
#include "tst_voice_assistant.moc"
