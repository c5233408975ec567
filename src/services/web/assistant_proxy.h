#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

struct AssistantProxyTimings
{
    int probeTimeoutMs = 5000;
    int askTimeoutMs = 35000;
};

// The network's assistant proxy at <webApiBase>/ai_proxy.php: a GET tells whether it is
// available ({"available": true}); a POST of {"question": text} (JSON) answers
// {"answer": text}. One proxy per app run: the availability is asked once and kept.
class AssistantProxy : public QObject
{
    Q_OBJECT
public:
    AssistantProxy(QNetworkAccessManager &network, QString webApiBase,
                   AssistantProxyTimings timings = {}, QObject *parent = nullptr);

    // The first call asks the proxy (callers meanwhile share that one request); later calls
    // answer at once. Only a 200 with a JSON object whose "available" is the value true counts;
    // another status leaves it as it was (not available at first), a failure makes it false.
    QCoro::Task<bool> isAvailable();
    bool availabilityKnown() const { return m_probed; }

    struct Answer
    {
        std::optional<QString> text; // trimmed, never blank
        std::optional<int> status;   // none when no answer came
        QString error;               // a network, time-out or decoding failure
    };
    // One question, without asking for the availability first. No text for 429, another status
    // than 200, or a body without a non-blank "answer".
    QCoro::Task<Answer> ask(QString question);

    static constexpr const char *kPath = "/ai_proxy.php";

Q_SIGNALS:
    void availabilityKnownNow();

private:
    QNetworkAccessManager &m_network;
    QString m_base;
    AssistantProxyTimings m_timings;
    bool m_available = false;
    bool m_probed = false;
    bool m_probing = false;
};
