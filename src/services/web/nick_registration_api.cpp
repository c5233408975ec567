/*
 * Builds the form body of a nick registration and posts it to the /confirm address under the base,
 * handing back the web response without judging it.
 */
#include "services/web/nick_registration_api.h"

#include "models/web_address.h"

#include <QNetworkRequest>
#include <QUrl>

namespace NickRegistrationApi {

namespace {
QByteArray pair(const char *key, const QString &value)
{
    // The characters a URI component leaves as they are, besides letters, digits and "-._~".
    return QByteArray(key) + '=' + QUrl::toPercentEncoding(value, QByteArrayLiteral("!*'()"));
}
} // namespace

QByteArray formBody(const QString &nick, const QString &password, const QString &email)
{
    QByteArray body = pair("username", nick) + '&' + pair("password", password);
    // The field is left out rather than sent empty. Nick "ana", password "a&b" and no email give
    // "username=ana&password=a%26b"; unencoded, the "&" would split the password.
    if (!email.isEmpty())
        body += '&' + pair("email", email);
    return body;
}

QCoro::Task<WebResponse> submit(QNetworkAccessManager &network, QString base, QString nick,
                                QString password, QString email, int timeoutMs)
{
    QNetworkRequest request(QUrl(webAddress(base, u"/confirm")));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    return webPost(network, request, formBody(nick, password, email), timeoutMs);
}

} // namespace NickRegistrationApi
