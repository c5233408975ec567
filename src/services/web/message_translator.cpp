/*
 * Queues chat texts for the translation service and hands each result to its callback. The two
 * translate methods trim the text and answer short or cached ones on the spot; the rest pass
 * through enqueue to pump, which starts one request at a time and keeps the starts apart with
 * m_turn and m_lastStartMs. send builds the request and, once the reply finishes, stores answers
 * into Spanish through put before it calls back. The cache is read twice, on asking and again at
 * the head of the queue, so a text queued twice can be answered by one request.
 */
#include "services/web/message_translator.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace {

// Only this much of a reply is read; a longer body is cut, no longer parses as JSON and so counts
// as no translation.
constexpr qint64 kMaxBody = 1024 * 1024;

// The answer's translation when there is one: status 200, a JSON object body, a text under
// responseData.translatedText.
std::optional<QString> translationIn(int status, const QByteArray &rawBody)
{
    if (status != 200)
        return std::nullopt;
    const QByteArray body = rawBody.trimmed();
    if (!body.startsWith('{'))
        return std::nullopt;
    const QJsonValue value = QJsonDocument::fromJson(body)
                                 .object()
                                 .value(u"responseData")
                                 .toObject()
                                 .value(u"translatedText");
    if (!value.isString())
        return std::nullopt;
    return value.toString().trimmed();
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

MessageTranslator::MessageTranslator(QNetworkAccessManager &network, QString base,
                                     MessageTranslatorTimings timings, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_base(std::move(base))
    , m_timings(timings)
{
    m_turn.setSingleShot(true);
    connect(&m_turn, &QTimer::timeout, this, &MessageTranslator::pump);
}

// Outer none means unknown, inner none means asked before without a usable translation. Callers
// must keep the two apart, or such texts would be requested again.
std::optional<std::optional<QString>> MessageTranslator::cached(const QString &text) const
{
    const auto it = m_cache.constFind(text.trimmed());
    if (it == m_cache.constEnd())
        return std::nullopt;
    return *it;
}

void MessageTranslator::clearCache()
{
    m_cache.clear();
    m_order.clear();
}

// m_order holds the keys of m_cache in order of first insertion. With 200 texts kept, a new one
// pushes out the first in m_order; a text already present gets the new value but keeps its place.
void MessageTranslator::put(const QString &text, const std::optional<QString> &value)
{
    if (!m_cache.contains(text)) {
        while (m_order.size() >= kCacheSize)
            m_cache.remove(m_order.takeFirst());
        m_order.append(text);
    }
    m_cache.insert(text, value);
}

void MessageTranslator::translateToSpanish(const QString &input, QObject *context, Done done,
                                           Priority priority)
{
    // Whether a context was given is stored beside the pointer, because a QPointer that is null
    // later could mean either "never had one" or "deleted since". A job without context is always
    // answered.
    Job job{input.trimmed(), false, priority, context != nullptr, context, std::move(done)};
    if (job.text.size() < 3)
        return job.done(std::nullopt, false);
    // The callback runs here, before this method returns.
    if (const auto hit = cached(job.text))
        return job.done(*hit, false);
    enqueue(std::move(job));
}

void MessageTranslator::translateToEnglish(const QString &input, QObject *context, Done done)
{
    Job job{input.trimmed(), true, Priority::user, context != nullptr, context, std::move(done)};
    if (job.text.isEmpty())
        return job.done(std::nullopt, false);
    enqueue(std::move(job));
}

void MessageTranslator::enqueue(Job job)
{
    if (job.priority == Priority::user) {
        qsizetype at = 0;
        // A user job goes behind the user jobs already waiting: with two of them and five
        // automatic ones, it lands at index 2.
        while (at < m_queue.size() && m_queue.at(at).priority == Priority::user)
            ++at;
        m_queue.insert(at, std::move(job));
    } else {
        const auto automatic = std::count_if(m_queue.cbegin(), m_queue.cend(), [](const Job &j) {
            return j.priority == Priority::automatic;
        });
        if (automatic >= kMaxWaitingAutomatic) {
            const auto oldest = std::find_if(m_queue.begin(), m_queue.end(), [](const Job &j) {
                return j.priority == Priority::automatic;
            });
            // The job leaves the queue before its callback runs, since that callback may ask for
            // another translation and change m_queue.
            Job dropped = std::move(*oldest);
            m_queue.erase(oldest);
            if (!dropped.contextGone())
                dropped.done(std::nullopt, true);
        }
        m_queue.append(std::move(job));
    }
    // A running timer will call pump itself when the spacing is over.
    if (!m_turn.isActive())
        pump();
}

void MessageTranslator::pump()
{
    // Jobs whose asker went, and Spanish texts answered meanwhile, need no request.
    while (!m_queue.isEmpty()) {
        Job &head = m_queue.first();
        if (head.contextGone()) {
            m_queue.removeFirst();
            continue;
        }
        if (!head.toEnglish) {
            if (const auto hit = cached(head.text)) {
                // Taken out first: the callback may change the queue, which would leave head
                // dangling.
                Job job = m_queue.takeFirst();
                job.done(*hit, false);
                continue;
            }
        }
        break;
    }
    if (m_queue.isEmpty())
        return;
    const qint64 now = nowMs();
    // With a last start at 1000, a spacing of 500 and now 1200, the timer waits 1000 + 500 - 1200
    // = 300 ms. The start value -1 lets the first request go at once.
    if (m_lastStartMs >= 0 && now - m_lastStartMs < m_timings.spacingMs) {
        m_turn.start(int(m_lastStartMs + m_timings.spacingMs - now));
        return;
    }
    m_lastStartMs = now;
    send(m_queue.takeFirst());
    if (!m_queue.isEmpty())
        m_turn.start(m_timings.spacingMs);
}

void MessageTranslator::send(Job job)
{
    QUrl url(m_base);
    url.setPath(url.path() + QStringLiteral("/get"));
    const QString pair = job.toEnglish ? QStringLiteral("es|en") : QStringLiteral("en|es");
    // The text is encoded beforehand, so an "&" or "+" in it can't end or alter the q parameter.
    // Tolerant mode accepts the bare "|" of the language pair.
    url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(job.text)) +
                     QStringLiteral("&langpair=") + pair,
                 QUrl::TolerantMode);
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timings.requestTimeoutMs);
    QNetworkReply *reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, job = std::move(job)] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        std::optional<QString> result = translationIn(status, reply->read(kMaxBody));
        if (job.toEnglish) {
            if (result && result->isEmpty())
                result.reset();
        } else {
            // An answer equal to the question, letter case aside, is no translation: "Hola" coming
            // back as "hola" is cached and reported as none.
            if (result &&
                (result->isEmpty() || result->compare(job.text, Qt::CaseInsensitive) == 0))
                result.reset();
            put(job.text, result);
        }
        // Status 0 means no HTTP status was received, so failed is true; a 500 gives none with
        // failed false.
        if (!job.contextGone())
            job.done(result, status == 0);
    });
}
