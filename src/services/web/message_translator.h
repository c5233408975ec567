#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QNetworkAccessManager;

struct MessageTranslatorTimings
{
    int requestTimeoutMs = 15000;
    int spacingMs = 500; // between the starts of two requests
};

// English to Spanish through the translation service ("translationApiBase"):
// GET /get?q=<text>&langpair=en|es, the answer's responseData.translatedText. Texts shorter
// than 3 characters are never sent; every answer, none included, is cached (200 texts).
class MessageTranslator : public QObject
{
    Q_OBJECT
public:
    MessageTranslator(QNetworkAccessManager &network, QString base,
                      MessageTranslatorTimings timings = {}, QObject *parent = nullptr);

    // done gets the translation or none, once, unless context goes first; failed tells that
    // the service gave no answer (network error, time-out) this time.
    void translateToSpanish(const QString &text, QObject *context,
                            std::function<void(std::optional<QString>, bool failed)> done);
    // The cached answer: outer none when the text was never asked for.
    std::optional<std::optional<QString>> cached(const QString &text) const;
    static constexpr int kCacheSize = 200;

private:
    void put(const QString &text, const std::optional<QString> &value);

    QNetworkAccessManager &m_network;
    QString m_base;
    MessageTranslatorTimings m_timings;
    QHash<QString, std::optional<QString>> m_cache;
    QStringList m_order;
    qint64 m_lastStartMs = -1;
};
