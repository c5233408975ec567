#pragma once

#include "state/avatars/avatar_image_decoder.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class AvatarLookupCache;
class NetworkConfig;
class AvatarVersionNotifier;

// The decoded picture of each nick, ready to paint: asking never waits and never decodes; the
// first ask starts the load (metadata address or proxy look-up, download, decoding on a
// worker), and pictureChanged tells when it is there. A picture that fails gives way to the
// generated default, and that one to the initials (no picture).
class AvatarPictureStore : public QObject
{
    Q_OBJECT
public:
    enum class Source { none, loading, network, generatedDefault, initials };

    struct Limits
    {
        int side = 96; // decoded size; tiles up to 48 px at twice the pixel density
        int getTimeoutMs = 10000;
        int maxNicks = 2000;
        // The GIF avatars' own bytes kept for playing them, all nicks together.
        qint64 maxGifBytes = 64ll * 1024 * 1024;
        AvatarImages::Limits image;
    };

    AvatarPictureStore(AvatarLookupCache &lookups, AvatarVersionNotifier *versions,
                       QObject *parent = nullptr);
    AvatarPictureStore(AvatarLookupCache &lookups, AvatarVersionNotifier *versions,
                       Limits limits, QObject *parent = nullptr);

    // The picture when one is ready; starts loading the first time a nick is asked for.
    const QImage *picture(const QString &nick);
    Source sourceOf(const QString &nick) const;
    // Starts over for the nick (a changed avatar).
    void reload(const QString &nick);

    // The METADATA "avatar" of a nick; http(s) on a public host or the network's own hosts.
    void setMetadataAvatar(const QString &nick, const QString &address);
    static bool acceptableMetadataAddress(const QString &address, const NetworkConfig &network);
    void setAnimatedPreferred(bool animated) { m_animated = animated; }
    // The own GIF avatar (its first frame, and its bytes to play it): shown for the own nick
    // while no loaded picture works.
    void setOwnPicture(const QString &ownNick, const QImage &picture, const QByteArray &gif = {});
    // The bytes of the nick's GIF avatar, to play it; empty for a still picture or none.
    QByteArray gifBytes(const QString &nick) const;
    // Nicks whose views never load a picture (robots).
    void setRobotCheck(std::function<bool(const QString &)> isRobot) { m_isRobot = std::move(isRobot); }
    // Called once per nick the proxy holds no avatar for.
    void setNoAvatarHandler(std::function<void(const QString &)> handler)
    {
        m_noAvatar = std::move(handler);
    }

Q_SIGNALS:
    void pictureChanged(const QString &lowerNick);

private:
    struct Entry
    {
        QString nick; // as first asked for
        Source source = Source::none;
        QImage image;
        QByteArray gif;
        int generation = 0;
    };
    void keepGif(const QString &lower, const QByteArray &bytes);
    void start(const QString &lower);
    void fetch(const QString &lower, int generation, const QString &url, bool isFallback);
    void fallBack(const QString &lower, int generation, bool wasFallback);
    void settle(const QString &lower, int generation, Source source, QImage image = {});
    bool current(const QString &lower, int generation) const;

    AvatarLookupCache &m_lookups;
    Limits m_limits;
    bool m_animated = true;
    std::function<bool(const QString &)> m_isRobot;
    std::function<void(const QString &)> m_noAvatar;
    QHash<QString, Entry> m_entries;
    QHash<QString, QString> m_metadata;
    QString m_ownLower;
    QImage m_ownPicture;
    QByteArray m_ownGif;
    QList<QString> m_gifOrder; // oldest first
    qint64 m_gifBytes = 0;
};
