#include "state/login/login_identify.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/account/nick_service_replies.h"

NickIdentifyFlow::NickIdentifyFlow(IRCService &service, std::function<QString()> currentNick,
                                   NickIdentifyTimings timings, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_currentNick(std::move(currentNick))
    , m_timings(timings)
{
    m_answerTimer.setSingleShot(true);
    m_autoClose.setSingleShot(true);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] {
        if (m_open && m_phase == Waiting)
            setPhase(Failed, QStringLiteral(
                                 "No se recibió confirmación del servidor. Inténtalo de nuevo."));
    });
    connect(&m_autoClose, &QTimer::timeout, this, [this] {
        if (m_open)
            Q_EMIT closeRequested();
    });
    // Every message while the dialog is open; the listener ends with this object.
    m_listener = m_service.messageListeners.add(this, [this](const ChatMessage &m) {
        if (m_open)
            handleMessage(m);
    });
}

bool NickIdentifyFlow::open()
{
    if (m_open)
        return false;
    m_open = true;
    m_phase = Form;
    m_message.reset();
    m_answerTimer.stop();
    m_autoClose.stop();
    m_nick = m_currentNick ? m_currentNick() : QString();
    Q_EMIT changed();
    return true;
}

void NickIdentifyFlow::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_phase = Form;
    m_message.reset();
    m_answerTimer.stop();
    m_autoClose.stop();
    Q_EMIT changed();
}

QString NickIdentifyFlow::formText() const
{
    return QStringLiteral("Ingresa tu contraseña para identificar el nick \"%1\":").arg(m_nick);
}

QString NickIdentifyFlow::waitingText()
{
    return QStringLiteral("Verificando identificación en nick...");
}

QString NickIdentifyFlow::waitingFootText()
{
    return QStringLiteral("Esperando confirmación del servidor...");
}

QString NickIdentifyFlow::identifiedTitle()
{
    return QStringLiteral("¡Te has autenticado correctamente en nick!");
}

QString NickIdentifyFlow::identifiedText() const
{
    return QStringLiteral("El nick \"%1\" ya está identificado.").arg(m_nick);
}

QString NickIdentifyFlow::failedText() const
{
    return m_message.value_or(QStringLiteral("No se pudo identificar el nick."));
}

std::optional<QString> NickIdentifyFlow::validatePassword(const QString &password)
{
    // Blanks alone are no password: what goes out is trimmed, and would be nothing.
    if (password.trimmed().isEmpty())
        return QStringLiteral("La contraseña es requerida");
    return std::nullopt;
}

void NickIdentifyFlow::submit(const QString &password)
{
    const QString nick = m_currentNick ? m_currentNick() : QString();
    if (nick.isEmpty())
        return;
    m_autoClose.stop();
    setPhase(Waiting);
    m_service.setIdentifyPassword(password);
    m_service.identifyNick(password);
    m_answerTimer.start(m_timings.answerTimeoutMs);
}

void NickIdentifyFlow::handleMessage(const ChatMessage &message)
{
    if (!m_open)
        return;
    // Only the service's own lines: not ours to it, not a look-alike's.
    if (!NickServiceReplies::isFromNickService(message, m_service.network()))
        return;
    const QString text = message.message.toLower();
    // The network's services answer in Spanish; Anope's stock English answers count the same.
    static const QStringList accepted{
        QStringLiteral("contraseña aceptada"), QStringLiteral("has sido reconocido"),
        QStringLiteral("password accepted"), QStringLiteral("you are now recognized"),
        // Asked again while identified (SASL at login, another client): the same outcome.
        QStringLiteral("ya estás identificado"), QStringLiteral("you are already identified")};
    static const QStringList refused{
        QStringLiteral("contraseña incorrecta"), QStringLiteral("no está registrado"),
        QStringLiteral("password incorrect"), QStringLiteral("isn't registered")};
    auto holdsAny = [&text](const QStringList &needles) {
        for (const QString &n : needles) {
            if (text.contains(n))
                return true;
        }
        return false;
    };
    if (holdsAny(accepted)) {
        m_nickIdentified = true;
        m_answerTimer.stop();
        setPhase(Identified);
        Q_EMIT serviceConversationDone();
        m_autoClose.start(m_timings.autoCloseMs);
        TLOG(QStringLiteral("🔐 [IDENTIFY] Nick identificado: %1").arg(m_nick));
    } else if (holdsAny(refused)) {
        m_answerTimer.stop();
        // Shown as text: the service's bold and colour codes are not.
        setPhase(Failed, IRCService::stripFormatting(message.message));
    }
}

void NickIdentifyFlow::setPhase(Phase phase, std::optional<QString> message)
{
    m_phase = phase;
    m_message = std::move(message);
    Q_EMIT changed();
}
