#pragma once

#include "models/network_config.h"
#include "state/app/state_notifier.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

class AppState;
class PreferenceStore;

// The background image of each channel: lower-cased channel -> image address, stored as a JSON
// object under "channel_background_images_v1". The radio channel and the network's channel
// have built-in images that every start puts back.
class ChannelBackgroundsNotifier : public ValueNotifier<QMap<QString, QString>>
{
public:
    static constexpr const char *kKey = "channel_background_images_v1";

    ChannelBackgroundsNotifier(PreferenceStore &preferences, NetworkConfig network,
                               QObject *parent = nullptr);

    // An address of only spaces removes the entry.
    void setBackground(const QString &channel, const std::optional<QString> &address);
    QMap<QString, QString> builtIns() const;

    static QString mascotPath() { return QStringLiteral("/avatar/avatars/branding/mascotapn.png"); }
    static QString lightMascotPath()
    {
        return QStringLiteral("/avatar/avatars/branding/mascotapnwhite.png");
    }

private:
    void loadStored();
    void applyBuiltIns();
    void save();
    PreferenceStore &m_preferences;
    NetworkConfig m_network;
};

// The app's one store of channel backgrounds (the settings page edits what the chat draws).
ChannelBackgroundsNotifier &channelBackgrounds(AppState &app);

// An address as a settings card shows it: its first 50 characters and "..." when longer.
QString backgroundAddressShown(const QString &address);

// Only http(s) addresses and inline "data:image/" images are drawn.
bool isAllowedBackgroundAddress(const QString &address);

// The address to draw behind `channel`: its entry, with the light mascot on a light theme; none
// without one, for an address not allowed, or one that failed before.
std::optional<QString> backgroundAddressFor(const QMap<QString, QString> &backgrounds,
                                            const QString &channel, bool lightTheme,
                                            const QSet<QString> &failed,
                                            const NetworkConfig &network);
