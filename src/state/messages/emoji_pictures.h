#pragma once

#include "state/messages/emoji_images.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <optional>

class AppState;
class QNetworkAccessManager;

// The pictures emoji are drawn with. The first ask for an emoji at a side starts down its
// short name's chain (app asset, animated picture, still picture); each candidate is fetched
// and decoded off the event loop at twice the side, and a failure moves to the next. Until one
// arrives, and when none does, there is no picture: the caller draws the font's glyph.
class EmojiPictureStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 600;
    static constexpr qint64 kMaxBytes = 1024 * 1024;
    static constexpr int kTimeoutMs = 10000;

    // The one store of an AppState, on its network manager and configured hosts.
    static EmojiPictureStore &of(AppState &app);
    EmojiPictureStore(QNetworkAccessManager &network, EmojiImages::Hosts hosts,
                      QObject *parent = nullptr);

    // The picture of one emoji (Unicode text) for a side of `side` pixels; none while it loads
    // or when it has none.
    std::optional<QImage> picture(const QString &emoji, int side);
    // The GIF bytes behind that picture when it is animated, for the caller to play; empty
    // otherwise (a still picture, not loaded, or over the kept number of animations).
    QByteArray animation(const QString &emoji, int side) const;
    static constexpr int kMaxAnimations = 64;

Q_SIGNALS:
    // A picture became available: what shows emoji repaints.
    void arrived();

private:
    struct Entry
    {
        QStringList chain;
        int step = -1;
        bool finished = false;
        QImage image;
        QByteArray gif;
    };
    static QString keyOf(const QString &emoji, int side);
    void tryNext(const QString &key, int side);
    void decode(const QString &key, int side, QByteArray bytes);

    QNetworkAccessManager &m_network;
    EmojiImages::Hosts m_hosts;
    QHash<QString, Entry> m_entries;
    int m_animations = 0; // entries holding GIF bytes
};
