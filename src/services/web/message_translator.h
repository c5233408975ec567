#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class QNetworkAccessManager;

struct MessageTranslatorTimings
{
    int requestTimeoutMs = 15000;
    int spacingMs = 500; // between the starts of two requests
};

// The translation service ("translationApiBase"): GET /get?q=<text>&langpair=en|es (or es|en),
// the answer's responseData.translatedText.
//
// Into Spanish: texts shorter than 3 characters are never sent; every answer, none included,
// is cached (200 texts). Into English: no minimum and no cache. Both directions share one queue
// whose requests start at least 500 ms apart; what the user asked for goes before the automatic
// translations, of which at most 20 wait (the oldest is dropped, answered none and not cached).
class MessageTranslator : public QObject
{
    Q_OBJECT
public:
    enum class Priority { automatic, user };
    // done gets the translation or none, once, unless context goes first; failed tells that
    // the service gave no answer (network error, time-out, dropped from the queue) this time.
    using Done = std::function<void(std::optional<QString>, bool failed)>;

    MessageTranslator(QNetworkAccessManager &network, QString base,
                      MessageTranslatorTimings timings = {}, QObject *parent = nullptr);

    void translateToSpanish(const QString &text, QObject *context, Done done,
                            Priority priority = Priority::automatic);
    // An empty text gives none at once.
    void translateToEnglish(const QString &text, QObject *context, Done done);

    // The cached answer: outer none when the text was never asked for.
    std::optional<std::optional<QString>> cached(const QString &text) const;
    int cacheSize() const { return int(m_cache.size()); }
    void clearCache();
    // Requests waiting for their turn.
    int waiting() const { return int(m_queue.size()); }

    static constexpr int kCacheSize = 200;
    static constexpr int kMaxWaitingAutomatic = 20;

private:
    struct Job
    {
        QString text;
        bool toEnglish = false;
        Priority priority = Priority::automatic;
        bool hasContext = false;
        QPointer<QObject> context;
        Done done;
        bool contextGone() const { return hasContext && !context; }
    };

    void enqueue(Job job);
    void pump();
    void send(Job job);
    void put(const QString &text, const std::optional<QString> &value);

    QNetworkAccessManager &m_network;
    QString m_base;
    MessageTranslatorTimings m_timings;
    QHash<QString, std::optional<QString>> m_cache;
    QStringList m_order;
    QList<Job> m_queue; // user jobs first, each kind in arrival order
    QTimer m_turn;
    qint64 m_lastStartMs = -1;
};
