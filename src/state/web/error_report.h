#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// The "Reportar un error" form's values: what the user wrote and chose, and the facts of this
// installation filled in when it opens.
struct ErrorReportFields
{
    QString description;
    QString steps;
    QString email;
    QString severity = QStringLiteral("medio");       // critico, alto, medio, bajo
    QString reproducible = QStringLiteral("a_veces"); // siempre, a_veces, primera_vez, no_se_puede
    QString platform;
    QString version;
    QString device;
    QString os;
};

// None when the text passes; otherwise the message shown under its field.
std::optional<QString> validateErrorDescription(const QString &text);
std::optional<QString> validateContactEmail(const QString &text);

// This installation's facts: platform "Linux", the app version and build number ("8.1.4+1"),
// device "PC", and the system's product name.
struct ReportDeviceInfo
{
    QString platform;
    QString version;
    QString device;
    QString os;
};
ReportDeviceInfo reportDeviceInfo();

// The report as sent: a JSON object of texts, keys in this order: nick, email, description,
// steps, severity, reproducible, page (empty), platform, version, device, os, screen (the
// window's logical size rounded, "1280x801").
QByteArray errorReportJson(const ErrorReportFields &fields, const QString &nick,
                           const QSizeF &window);

// What came of sending: sent, with the text of the green notice; or not, with the text shown
// in the form.
struct ErrorReportOutcome
{
    bool sent = false;
    QString message;
};
// POST <webApiBase>/api/report_error.php ("text/plain;charset=UTF-8"), waiting 15 s at most.
QCoro::Task<ErrorReportOutcome> sendErrorReport(QNetworkAccessManager &network, QString webApiBase,
                                                QByteArray report, int timeoutMs = 15000);
