/*
 * Waits for one server reply and turns its lines into display rows. The reply, the time-out and a
 * check queued by the constructor all end in finish(), where the first to arrive wins; cancel()
 * shuts that door without a signal. The static helpers keep no state of the object, so a line can
 * be cleaned or given its icon without a request.
 */
#include "services/irc/server_info_result.h"

#include "services/irc/irc_service.h"

#include <QHash>
#include <QRegularExpression>

ServerInfoResult::ServerInfoResult(IRCService &service, QString title, QObject *parent)
    : QObject(parent)
    , m_service(&service)
    , m_title(std::move(title))
{
    m_listener = service.serverReplyListeners.add(
        this, [this](const QStringList &lines) { finish(lines, false); });
    m_timeout.setSingleShot(true);
    QObject::connect(&m_timeout, &QTimer::timeout, this, [this] { finish({}, true); });
    m_timeout.start(service.timings().serverResultTimeoutMs);
    // Once this turn is over, nothing pending means no reply is coming.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Being queued, this runs after the caller's own code has returned, so a request made
            // just after construction is seen as pending. With this object as the context, Qt
            // drops the call if the object is destroyed first.
            if (!m_finished && (!m_service || !m_service->pendingServerInfo()))
                finish({}, true);
        },
        Qt::QueuedConnection);
}

ServerInfoResult::~ServerInfoResult()
{
    stopListening();
}

void ServerInfoResult::cancel()
{
    // Makes finish() return early from now on, so finished() is not emitted and isFinished() stays
    // false if no result had come yet.
    m_cancelled = true;
    stopListening();
    m_timeout.stop();
}

void ServerInfoResult::stopListening()
{
    // The service may be destroyed first, and m_service is then null. Handle 0 means not
    // listening, which lets finish(), cancel() and the destructor call this one after the other.
    if (m_service && m_listener != 0)
        m_service->serverReplyListeners.remove(m_listener);
    m_listener = 0;
}

void ServerInfoResult::finish(const QStringList &lines, bool timedOut)
{
    if (m_finished || m_cancelled)
        return;
    stopListening();
    m_timeout.stop();
    m_finished = true;
    m_timedOut = timedOut;
    m_lines.clear();
    m_rows.clear();
    for (const QString &line : lines) {
        // The service masks what it delivers; a password it learnt of later is masked here.
        const QString shown = m_service ? m_service->maskOperatorSecrets(line) : line;
        m_lines.append(shown);
        m_rows.append(rowFor(shown));
    }
    // Emitted last, so a slot that reads rows() or timedOut() sees the complete result.
    Q_EMIT finished();
}

ServerInfoResult::Row ServerInfoResult::rowFor(const QString &line)
{
    // The icon is taken from the raw line: "[error] no such file" shows as "no such file" but
    // still gets the error icon from its tag.
    return Row{cleanLine(line), iconFor(line)};
}

QString ServerInfoResult::cleanLine(const QString &line)
{
    // Not tied to the start of the line, so whatever stands before the tag goes too. It matches
    // lower-case tags only; others fall through to the patterns below.
    static const QRegularExpression tagged(
        QStringLiteral("\\[(info|error|warn|debug)\\]\\s*(.+)$"));
    const QRegularExpressionMatch m = tagged.match(line);
    if (m.hasMatch())
        return m.captured(2).trimmed();
    static const QRegularExpression stamp(QStringLiteral("^\\d+\\w+\\.\\w+\\s+\\d+\\s+"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("^\\[(info|error|warn|debug)\\]\\s*"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString text = line;
    // The stamp must go first, since the tag is looked for at the start: "12ab.net 34 [INFO]
    // Ready" becomes "[INFO] Ready" and then "Ready".
    text.remove(stamp);
    text.remove(tag);
    return text.trimmed();
}

ServerInfoResult::Icon ServerInfoResult::iconFor(const QString &line)
{
    const QString lower = line.toLower();
    // Tested before the success words, so "loaded with 1 error" counts as an error.
    if (lower.contains(QLatin1String("error")) || lower.contains(QLatin1String("failed")))
        return Icon::Error;
    if (lower.contains(QLatin1String("loaded")) || lower.contains(QLatin1String("completed")) ||
        lower.contains(QLatin1String("success")))
        return Icon::Success;
    return Icon::Info;
}

QString ServerInfoResult::titleFor(const QString &command)
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("REHASH"), QStringLiteral("Recarga de Configuración")},
        {QStringLiteral("TIME"), QStringLiteral("Hora del Servidor")},
        {QStringLiteral("LUSERS"), QStringLiteral("Estadísticas de Usuarios")},
        {QStringLiteral("ADMIN"), QStringLiteral("Información de Administración")},
        {QStringLiteral("VERSION"), QStringLiteral("Versión del Servidor")},
        {QStringLiteral("MOTD"), QStringLiteral("Mensaje del Día")},
        {QStringLiteral("MAP"), QStringLiteral("Mapa de la Red")},
        {QStringLiteral("LINKS"), QStringLiteral("Lista de Servidores")},
        {QStringLiteral("TRACE"), QStringLiteral("Rastreo de Ruta")},
        {QStringLiteral("STATS"), QStringLiteral("Estadísticas del Servidor")},
        {QStringLiteral("CONNECT"), QStringLiteral("Conexión de Servidor")},
        {QStringLiteral("DIE"), QStringLiteral("Apagado de Servidor")},
        {QStringLiteral("RESTART"), QStringLiteral("Reinicio de Servidor")},
        {QStringLiteral("SQUIT"), QStringLiteral("Desconexión de Servidor")},
    };
    // The lookup ignores case and outer spaces, so " motd " finds its title; an unknown command
    // comes back exactly as it was given.
    return titles.value(command.trimmed().toUpper(), command);
}
