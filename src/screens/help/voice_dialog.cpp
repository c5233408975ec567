/*
 * Runs a question-and-answer dialog in which a question, typed or spoken, goes to the assistant
 * and the answer is shown and then spoken. The private fields hold the state, and rebuild() turns
 * them into what is visible and enabled, so code that changes a field calls it afterwards. A typed
 * question is answered within one call. A spoken one starts in startListening(), gathers text
 * through the assistant's heard signal and is answered when listeningEnded arrives. m_listening
 * decides whether those two signals concern this dialog.
 */
#include "voice_dialog.h"

#include "base/log.h"
#include "state/web/voice_assistant.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *text(const QString &t, QWidget *parent, int pt, bool bold = false)
{
    auto *l = new QLabel(t, parent);
    QFont f = l->font();
    f.setPointSize(pt);
    f.setBold(bold);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

// The selector ties the style to the frame itself. QLabel derives from QFrame, so a plain QFrame
// rule would also give the labels inside their own border and background. For example,
// "border-radius: 8px;" becomes "QFrame#voiceBox { border-radius: 8px; }".
QFrame *box(QWidget *parent, const QString &style)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QStringLiteral("voiceBox"));
    f->setStyleSheet(QStringLiteral("QFrame#voiceBox { %1 }").arg(style));
    return f;
}

// Set as the error when the dialog opens without speech recognition. Typing still works then, and
// the next question clears the message.
const QString kUnavailable = QStringLiteral(
    "El reconocimiento de voz no está disponible en este navegador o dispositivo. Por favor, "
    "verifica que tu navegador soporte reconocimiento de voz y que el micro tiene permisos.");

} // namespace

// Builds each box once, whether or not it is needed yet; rebuild() later shows or hides them. The
// assistant is kept by reference and is used again in the destructor, so it must outlive the
// dialog.
VoiceDialog::VoiceDialog(VoiceAssistant &assistant, const QString &channel, QWidget *parent)
    : QDialog(parent)
    , m_assistant(assistant)
{
    setObjectName(QStringLiteral("voiceDialog"));
    setWindowTitle(QStringLiteral("Asistente de Voz"));
    // Closing deletes the dialog, so it has to be created with new, and pointers to it are invalid
    // afterwards. The deletion also runs the destructor, which ends a recognition still going on.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setFixedWidth(400);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(16);

    auto *head = new QHBoxLayout;
    auto *mic = text(QStringLiteral("🎤"), this, 22);
    mic->setAccessibleName(QStringLiteral("Micrófono"));
    head->addWidget(mic);
    head->addWidget(text(QStringLiteral("Asistente de Voz"), this, 20, true), 1);
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Cerrar"));
    close->setAccessibleName(QStringLiteral("Cerrar"));
    connect(close, &QToolButton::clicked, this, &QDialog::close);
    head->addWidget(close);
    v->addLayout(head);

    // The greeting depends only on the channel given here, so it is built or left out for good and
    // rebuild() doesn't touch it.
    if (!channel.isEmpty()) {
        QFrame *welcome = box(this, QStringLiteral("background: rgba(33,150,243,26);"
                                                   " border: 1px solid rgba(33,150,243,120);"
                                                   " border-radius: 12px;"));
        auto *w = new QVBoxLayout(welcome);
        w->addWidget(text(QStringLiteral("ℹ️  Bienvenido a ") + channel, welcome, 14, true));
        w->addWidget(text(QStringLiteral(
                              "Puedo ayudarte con:\n• Comandos de Parlanet y Anope (NickServ, "
                              "ChanServ, MemoServ, etc.)\n• Información sobre bots (RadioBot_PN, "
                              "Ayudante, Idle, SeenAllBot, Stats, YoutubeBot)\n• Conexión a "
                              "servidores IRC\n• Roles y permisos en canales\n• Netiqueta y buenas "
                              "prácticas\n\nEscribe tu pregunta en el formulario o usa el "
                              "micrófono para hablar."),
                          welcome, 11));
        v->addWidget(welcome);
    }

    m_listeningBox = box(this, QStringLiteral("border-radius: 12px;"));
    auto *lv = new QVBoxLayout(m_listeningBox);
    auto *listening = text(QStringLiteral("🔴  Escuchando..."), m_listeningBox, 14);
    listening->setAlignment(Qt::AlignCenter);
    lv->addWidget(listening);
    m_recognizedLabel = text(QString(), m_listeningBox, 12);
    m_recognizedLabel->setAlignment(Qt::AlignCenter);
    // Starts from the label's current font to keep the 12 pt set by text() and add only the slant.
    QFont italic = m_recognizedLabel->font();
    italic.setItalic(true);
    m_recognizedLabel->setFont(italic);
    lv->addWidget(m_recognizedLabel);
    v->addWidget(m_listeningBox);

    m_processingBox = box(this, QString());
    auto *pv = new QHBoxLayout(m_processingBox);
    pv->addWidget(text(QStringLiteral("⏳  Procesando tu pregunta..."), m_processingBox, 12));
    v->addWidget(m_processingBox);

    m_answerBox = box(this, QStringLiteral("background: rgba(33,150,243,26); border-radius: 12px;"));
    auto *av = new QVBoxLayout(m_answerBox);
    av->addWidget(text(QStringLiteral("🤖  Respuesta:"), m_answerBox, 12, true));
    m_answerLabel = text(QString(), m_answerBox, 12);
    m_answerLabel->setObjectName(QStringLiteral("voiceAnswer"));
    m_answerLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    av->addWidget(m_answerLabel);
    v->addWidget(m_answerBox);

    m_errorBox = box(this, QStringLiteral("background: rgba(244,67,54,26); border-radius: 8px;"));
    auto *ev = new QHBoxLayout(m_errorBox);
    m_errorLabel = text(QString(), m_errorBox, 10);
    m_errorLabel->setObjectName(QStringLiteral("voiceError"));
    m_errorLabel->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    ev->addWidget(text(QStringLiteral("⚠️"), m_errorBox, 12), 0, Qt::AlignTop);
    ev->addWidget(m_errorLabel, 1);
    v->addWidget(m_errorBox);

    v->addWidget(text(QStringLiteral("O escribe tu pregunta:"), this, 10));
    auto *ask = new QHBoxLayout;
    m_question = new QLineEdit(this);
    m_question->setObjectName(QStringLiteral("voiceQuestion"));
    m_question->setPlaceholderText(QStringLiteral("Escribe tu pregunta aquí..."));
    m_question->setAccessibleName(QStringLiteral("Pregunta"));
    ask->addWidget(m_question, 1);
    m_send = new QToolButton(this);
    m_send->setText(QStringLiteral("➤"));
    m_send->setToolTip(QStringLiteral("Enviar pregunta"));
    m_send->setAccessibleName(QStringLiteral("Enviar pregunta"));
    ask->addWidget(m_send);
    v->addLayout(ask);

    auto *speech = new QHBoxLayout;
    speech->addStretch(1);
    m_talk = new QPushButton(QStringLiteral("🎤  Hablar"), this);
    m_talk->setAccessibleName(QStringLiteral("Hablar"));
    m_stop = new QPushButton(QStringLiteral("⏹  Detener"), this);
    m_stop->setAccessibleName(QStringLiteral("Detener"));
    // Enter in the question field sends the question; it never starts listening.
    for (QPushButton *b : {m_talk, m_stop})
        b->setAutoDefault(false);
    speech->addWidget(m_talk);
    speech->addWidget(m_stop);
    speech->addStretch(1);
    v->addLayout(speech);

    auto *footer = text(QStringLiteral("Pregunta sobre Parlanet, bots Anope, comandos, radio, etc."),
                        this, 10);
    footer->setAlignment(Qt::AlignCenter);
    v->addWidget(footer);

    // Sending depends on the text in the field, so each edit refreshes the buttons. rebuild()
    // never changes that text, so this can't loop.
    connect(m_question, &QLineEdit::textChanged, this, [this] { rebuild(); });
    // Return is signalled for an empty field too; askTypedQuestion() does its own checks and
    // doesn't rely on the send button being disabled.
    connect(m_question, &QLineEdit::returnPressed, this, &VoiceDialog::askTypedQuestion);
    connect(m_send, &QToolButton::clicked, this, &VoiceDialog::askTypedQuestion);
    connect(m_talk, &QPushButton::clicked, this, &VoiceDialog::startListening);
    connect(m_stop, &QPushButton::clicked, this, &VoiceDialog::stopListening);
    connect(&m_assistant, &VoiceAssistant::heard, this, [this](const QString &t) {
        // The assistant exists apart from this dialog and may still signal after a recognition was
        // given up here; such text is dropped.
        if (!m_listening)
            return;
        TLOG(QStringLiteral("📝 [VoiceDialog] Texto recibido del stream: \"%1\"").arg(t));
        // A failure arrives through the same signal as text, marked by a special value. Clearing
        // m_listening here makes the listeningEnded handler ignore the end that may follow, so
        // this message isn't replaced by the one for unrecognized speech.
        if (t == QLatin1String(VoiceAssistant::kErrorMarker)) {
            m_error = QStringLiteral(
                "Error de reconocimiento de voz. Por favor, verifica tu conexión a internet y los "
                "permisos del micrófono, e intenta de nuevo.");
            m_listening = false;
            m_lastText.clear();
            m_recognized.clear();
            rebuild();
            return;
        }
        // Each text replaces the one before and is not appended: "radio" followed by "radio en
        // vivo" leaves "radio en vivo".
        m_recognized = t;
        m_lastText = t;
        rebuild();
    });
    connect(&m_assistant, &VoiceAssistant::listeningEnded, this, [this] {
        // Skips the end of a recognition that already finished with an error.
        if (!m_listening)
            return;
        TLOG(QStringLiteral("🔚 [VoiceDialog] Stream terminado. Transcripción final: \"%1\"")
                 .arg(m_lastText));
        const QString question = m_lastText.isEmpty() ? m_recognized : m_lastText;
        TLOG(QStringLiteral("❓ [VoiceDialog] Pregunta a procesar: \"%1\"").arg(question));
        // Silence or blanks alone never reach the assistant; the user gets an error and can talk
        // again at once.
        if (question.trimmed().isEmpty()) {
            m_error = QStringLiteral("No se pudo reconocer tu voz. Por favor, intenta de nuevo o "
                                     "verifica tu conexión a internet.");
            m_listening = false;
            rebuild();
            return;
        }
        m_answer = m_assistant.ask(question);
        TLOG(QStringLiteral("💬 [VoiceDialog] Respuesta recibida: \"%1\"").arg(m_answer));
        // The state returns to idle before the refresh, so the listening box disappears and the
        // answer appears in the same pass.
        m_processing = false;
        m_listening = false;
        rebuild();
        // Speaking comes last, once the answer's text is already set in the dialog.
        m_assistant.speak(m_answer);
    });

    // Opening: the assistant's set-up, then whether it can hear.
    m_assistant.initialize();
    if (!m_assistant.isSpeechAvailable())
        m_error = kUnavailable;
    // Needs all the widgets to exist. This first pass hides the boxes that have nothing to show.
    rebuild();
    m_question->setFocus();
}

// Closing in the middle of a recognition must end it, since the assistant would otherwise go on
// listening with no dialog to take the text.
VoiceDialog::~VoiceDialog()
{
    if (m_listening)
        m_assistant.stopListening();
}

// Derives the whole display from the fields and changes none of them, so it can be called at any
// time and as often as needed. A new state field has to be reflected here.
void VoiceDialog::rebuild()
{
    m_listeningBox->setVisible(m_listening);
    m_recognizedLabel->setText(m_recognized);
    m_recognizedLabel->setVisible(!m_recognized.isEmpty());
    m_processingBox->setVisible(m_processing);
    m_answerBox->setVisible(!m_answer.isEmpty());
    m_answerLabel->setText(m_answer);
    m_errorBox->setVisible(!m_error.isEmpty());
    m_errorLabel->setText(m_error);
    const bool idle = !m_listening && !m_processing;
    m_question->setEnabled(idle);
    // Blanks don't count as a question: three spaces trim to nothing and leave the button
    // disabled.
    m_send->setEnabled(idle && !m_question->text().trimmed().isEmpty());
    // Depends on the line above having run. A disabled button explains itself: when idle the text
    // is missing, otherwise an answer is pending.
    m_send->setToolTip(m_send->isEnabled() ? QStringLiteral("Enviar pregunta")
                       : idle              ? QStringLiteral("Escribe una pregunta para enviarla")
                                           : QStringLiteral("Espera a la respuesta en curso"));
    m_talk->setVisible(idle);
    m_stop->setVisible(m_listening);
    // The width is fixed at 400, so in practice the height follows the boxes now visible.
    adjustSize();
}

// Takes the question from idle through processing and back to idle in one call, because ask()
// returns the answer directly.
void VoiceDialog::askTypedQuestion()
{
    const QString question = m_question->text().trimmed();
    // The method is public and also reached by Return, so it refuses blank text and a second
    // question while one is running.
    if (question.isEmpty() || m_listening || m_processing)
        return;
    // An old error or answer must not stand beside the new question.
    m_error.clear();
    m_processing = true;
    m_answer.clear();
    rebuild();
    TLOG(QStringLiteral("🔄 [VoiceDialog] Procesando pregunta escrita: \"%1\"").arg(question));
    m_answer = m_assistant.ask(question);
    TLOG(QStringLiteral("💬 [VoiceDialog] Respuesta recibida: \"%1\"").arg(m_answer));
    // Must come before clear(): emptying the field emits textChanged, which already runs
    // rebuild(), and that pass should find the dialog idle with its answer set.
    m_processing = false;
    m_question->clear();
    rebuild();
    m_assistant.speak(m_answer);
}

void VoiceDialog::startListening()
{
    if (m_listening || m_processing)
        return;
    // Set before listen() because both signal handlers drop whatever comes while it is false,
    // including a signal sent during that call.
    m_listening = true;
    m_processing = false;
    // Leftover text would be taken for the new question if this recognition ended with nothing
    // heard.
    m_recognized.clear();
    m_lastText.clear();
    m_answer.clear();
    m_error.clear();
    rebuild();
    m_assistant.listen();
}

// Leaves m_listening set on purpose: the listeningEnded handler needs it to accept the end, answer
// the question and reset the state.
void VoiceDialog::stopListening()
{
    // Ending the recognition lets the spoken question go on with what was heard so far.
    m_assistant.stopListening();
}
