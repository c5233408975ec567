#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <optional>

class QNetworkAccessManager;

// Role icon images for the rows, fetched once per address (http(s) only, at most 1 MiB) and
// kept while the screen lives; an address that failed is not asked again.
class RoleImageCache : public QObject
{
    Q_OBJECT
public:
    explicit RoleImageCache(QObject *parent = nullptr);

    // The picture when it came; none while it loads or after it failed (starts the load).
    std::optional<QPixmap> image(const QString &url);
    bool failed(const QString &url) const { return m_failed.contains(url); }

Q_SIGNALS:
    void updated();

private:
    QNetworkAccessManager *m_network;
    QHash<QString, QPixmap> m_images;
    QSet<QString> m_loading;
    QSet<QString> m_failed;
};
