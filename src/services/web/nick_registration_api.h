#pragma once

#include "services/web/web_request.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// The network's nick registration web service: POST <base>/confirm with a form-encoded
// "username=...&password=..." body ("&email=..." only when one is given). The password goes
// nowhere else: not into a log line, not into the answer.
namespace NickRegistrationApi {

// Each value percent-encoded as a URI component (a blank as %20).
QByteArray formBody(const QString &nick, const QString &password, const QString &email);

QCoro::Task<WebResponse> submit(QNetworkAccessManager &network, QString base, QString nick,
                                QString password, QString email, int timeoutMs);

} // namespace NickRegistrationApi
