#pragma once

#include <QHash>
#include <QObject>
#include <memory>

class AppState;
class AvatarLookupCache;
class AvatarPictureStore;
class AvatarVersionNotifier;
class ChannelWhoisSweep;
class DefaultAvatarUploader;
class GlobalGifAvatarNotifier;
class IconPictureStore;
class MetadataNotifier;
class NickStyleNotifier;

// The avatar and nick-style holders of the app, made together since they feed each other.
class AvatarState : public QObject
{
    Q_OBJECT
public:
    explicit AvatarState(AppState &app, QObject *parent = nullptr);
    ~AvatarState() override;

    AvatarLookupCache &lookups() { return *m_lookups; }
    AvatarVersionNotifier &versions() { return *m_versions; }
    AvatarPictureStore &pictures() { return *m_pictures; }
    DefaultAvatarUploader &defaultUploads() { return *m_defaultUploads; }
    MetadataNotifier &metadata() { return *m_metadata; }
    NickStyleNotifier &styles() { return *m_styles; }
    ChannelWhoisSweep &whoisSweep() { return *m_whoisSweep; }
    GlobalGifAvatarNotifier &ownGif() { return *m_ownGif; }
    // Pictures of custom and robot icons given by address.
    IconPictureStore &icons() { return *m_icons; }

    // Back to the default avatar: the own GIF goes and every cache looks the nick up again.
    // No removal endpoint exists, so the custom picture goes locally. False without a nick.
    bool removeOwnAvatar(const QString &nick);

private:
    void followStyleHashes();
    void showOwnGif();

    AppState &m_app;
    std::unique_ptr<AvatarLookupCache> m_lookups;
    std::unique_ptr<AvatarVersionNotifier> m_versions;
    std::unique_ptr<AvatarPictureStore> m_pictures;
    std::unique_ptr<DefaultAvatarUploader> m_defaultUploads;
    std::unique_ptr<MetadataNotifier> m_metadata;
    std::unique_ptr<NickStyleNotifier> m_styles;
    std::unique_ptr<ChannelWhoisSweep> m_whoisSweep;
    std::unique_ptr<GlobalGifAvatarNotifier> m_ownGif;
    std::unique_ptr<IconPictureStore> m_icons;
    QHash<QString, QString> m_seenHashes;
    bool m_hubCheckRunning = false;
};
