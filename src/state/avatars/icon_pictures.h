#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

class QNetworkAccessManager;

// Pictures named by an icon text (a custom or robot icon): "asset:<path>" from the app's own
// resources, an http(s) address from the web (at most 1 MiB, decoded on a worker). Asking never
// waits: the first ask starts the load and pictureChanged tells when it is there. An icon that
// failed is not asked for again in this run; its views show the nick's letter.
class IconPictureStore : public QObject
{
    Q_OBJECT
public:
    // Decoded to fit this side: three times the largest tile that draws an icon.
    static constexpr int kSide = 240;
    static constexpr qint64 kMaxBytes = 1 << 20;
    static constexpr int kTimeoutMs = 8000;
    static constexpr int kMaxIcons = 256;

    explicit IconPictureStore(QNetworkAccessManager &network, QObject *parent = nullptr);

    // "asset:", "http://" or "https://": an icon drawn as a picture, not as text.
    static bool isPictureIcon(const QString &icon);
    // The picture when it is ready; null while it loads or after it failed.
    const QImage *picture(const QString &icon);
    bool failed(const QString &icon) const { return m_failed.contains(icon); }

Q_SIGNALS:
    void pictureChanged(const QString &icon);

private:
    void settle(const QString &icon, const std::optional<QImage> &image);

    QNetworkAccessManager &m_network;
    QHash<QString, QImage> m_images;
    QSet<QString> m_loading;
    QSet<QString> m_failed;
};
