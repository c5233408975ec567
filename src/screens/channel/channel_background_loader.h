#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches and decodes background images: at most kMaxBytes read, decoding bounded, a few kept.
// An address that fails joins the failed set and is never fetched again in this run.
class ChannelBackgroundLoader : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    static constexpr int kMaxDecodedMb = 64;
    static constexpr int kTimeoutMs = 15000;
    static constexpr qsizetype kCached = 8;

    explicit ChannelBackgroundLoader(QNetworkAccessManager &network, QObject *parent = nullptr);
    ~ChannelBackgroundLoader() override;

    // The image when it is loaded; otherwise starts loading it (once) and gives none.
    std::optional<QImage> image(const QString &address);
    const QSet<QString> &failed() const { return m_failed; }
    bool isLoading(const QString &address) const { return m_loading.contains(address); }
    static std::optional<QImage> decode(const QByteArray &bytes);

Q_SIGNALS:
    void loaded(const QString &address);
    void failedToLoad(const QString &address);

private:
    void finish(const QString &address, const QByteArray &bytes, bool ok);
    QNetworkAccessManager &m_network;
    QHash<QString, QImage> m_images;
    QStringList m_order; // oldest first
    QHash<QString, QPointer<QNetworkReply>> m_loading;
    QHash<QString, QByteArray> m_bodies;
    QSet<QString> m_failed;
};
