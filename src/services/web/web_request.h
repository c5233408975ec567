#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// What came back from an HTTP request: the status and body of an answer, or none when no
// answer arrived (network error, time-out).
struct WebResponse
{
    std::optional<int> status;
    QByteArray body;
    QString error; // empty when an answer arrived
    bool timedOut = false;
};

// A GET that waits at most timeoutMs for the whole answer; after that the request is aborted
// and the response says timedOut. Never throws.
QCoro::Task<WebResponse> webGet(QNetworkAccessManager &network, QNetworkRequest request,
                                int timeoutMs);
// A POST of the body, with the same wait and the same answer.
QCoro::Task<WebResponse> webPost(QNetworkAccessManager &network, QNetworkRequest request,
                                 QByteArray body, int timeoutMs);
