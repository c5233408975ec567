/*
 * Checks the text typed into an error form, turns the form into a JSON body and posts it. The
 * validators return nothing for acceptable text and a message otherwise; neither the JSON builder
 * nor the sender calls them, so checking before sending is up to the caller. The bytes from
 * errorReportJson() go into sendErrorReport(), which reduces the reply, or the lack of one, to a
 * flag and a text to display. Nothing is remembered between calls.
 */
#include "state/web/error_report.h"

#include "models/app_defaults.h"
#include "models/web_address.h"
#include "services/web/web_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

std::optional<QString> validateErrorDescription(const QString &text)
{
    // Counted after trimming, so nine letters padded with spaces fail and ten letters pass.
    if (text.trimmed().size() >= 10)
        return std::nullopt;
    return QStringLiteral("Describe el problema con al menos 10 caracteres");
}

std::optional<QString> validateContactEmail(const QString &text)
{
    static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString t = text.trimmed();
    // The address is optional: blank text passes.
    if (t.isEmpty() || address.match(t).hasMatch())
        return std::nullopt;
    return QStringLiteral("Introduce un email válido");
}

ReportDeviceInfo reportDeviceInfo()
{
    return {QStringLiteral("Linux"), kAppVersion.toString() + u'+' + kAppBuildNumber.toString(),
            QStringLiteral("PC"), QSysInfo::prettyProductName()};
}

QByteArray errorReportJson(const ErrorReportFields &fields, const QString &nick,
                           const QSizeF &window)
{
    const QString screen =
        QStringLiteral("%1x%2").arg(qRound(window.width())).arg(qRound(window.height()));
    // The order of this array is the order of the keys in the output.
    const std::pair<const char *, QString> members[] = {
        {"nick", nick},
        {"email", fields.email.trimmed()},
        {"description", fields.description.trimmed()},
        {"steps", fields.steps.trimmed()},
        {"severity", fields.severity},
        {"reproducible", fields.reproducible},
        {"page", QString()},
        {"platform", fields.platform},
        {"version", fields.version},
        {"device", fields.device},
        {"os", fields.os},
        {"screen", screen},
    };
    // Written by hand: a JSON object of Qt's would sort the keys.
    QByteArray out("{");
    for (const auto &[key, value] : members) {
        // A size of 1 means only the opening brace is there, so the first member gets no comma.
        if (out.size() > 1)
            out += ',';
        // Wrapping the value in an array lets Qt do the escaping; the brackets are then cut off,
        // so ["a\"b"] becomes "a\"b". Keys are not escaped and must stay plain literals.
        const QByteArray quoted = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        out += '"' + QByteArray(key) + "\":" + quoted.mid(1, quoted.size() - 2);
    }
    out += '}';
    return out;
}

// The address and report are taken by value, so the coroutine owns them across the wait; network
// is only referenced and must outlive it.
QCoro::Task<ErrorReportOutcome> sendErrorReport(QNetworkAccessManager &network, QString webApiBase,
                                                QByteArray report, int timeoutMs)
{
    QNetworkRequest request(QUrl(webAddress(webApiBase, u"/api/report_error.php")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/plain;charset=UTF-8"));
    QCoro::Task<WebResponse> posting = webPost(network, request, report, timeoutMs);
    const WebResponse response = co_await std::move(posting);
    const QJsonDocument doc = QJsonDocument::fromJson(response.body);
    // An answer that is not a JSON object counts as a connection failure too, even with status
    // 200, as when an HTML page comes back.
    if (!response.status || !doc.isObject())
        co_return ErrorReportOutcome{
            false, QStringLiteral("Error de conexión. Comprueba tu red e inténtalo de nuevo.")};
    const QJsonObject answer = doc.object();
    const QJsonValue message = answer.value(u"message");
    // Only a JSON true counts: 1 or "true" is a failure, and so is any status but 200.
    const bool success = *response.status == 200 && answer.value(u"success") == QJsonValue(true);
    // The server's own text is preferred for success and failure alike; the fixed texts below
    // stand in when it is missing or empty.
    if (message.isString() && !message.toString().isEmpty())
        co_return ErrorReportOutcome{success, message.toString()};
    co_return ErrorReportOutcome{
        success, success ? QStringLiteral("Reporte enviado. ¡Gracias por tu ayuda!")
                         : QStringLiteral("No se pudo enviar el reporte. Inténtalo de nuevo.")};
}
