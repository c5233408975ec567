#pragma once

#include "state/app/state_notifier.h"
#include "state/profile/user_profile.h"

#include <QList>
#include <QString>
#include <optional>

// A microphone, camera or speaker the platform lists for calls.
struct MediaDevice
{
    enum class Kind { microphone, camera, speaker };
    QString id;
    QString label;
    Kind kind = Kind::microphone;
    bool operator==(const MediaDevice &) const = default;
};

// The devices picked before a call; none of a kind means the platform's default.
struct DeviceChoice
{
    std::optional<QString> microphone;
    std::optional<QString> camera;
    std::optional<QString> speaker;
    bool operator==(const DeviceChoice &) const = default;
};

struct PreJoinResult
{
    bool accepted = false;
    DeviceChoice choice;
};

namespace PreJoin {

struct DeviceLists
{
    QList<MediaDevice> microphones, cameras, speakers;
    DeviceChoice chosen;
};

// The devices by kind. An earlier choice stays while its device is still listed; otherwise
// the first of its kind, or none when there is none.
DeviceLists sortDevices(const QList<MediaDevice> &devices, const DeviceChoice &earlier);

// The rules count as read once the body is within 50 px of its end.
constexpr int kEndSlack = 50;
inline bool atEnd(int value, int maximum)
{
    return maximum - value <= kEndSlack;
}

// What the dialog gives back: the camera only when the call has video.
PreJoinResult accepted(const DeviceChoice &chosen, bool audioOnly);

} // namespace PreJoin

// The user's video-call record for this run: the rules of calls, once accepted, are not asked
// again until the app starts anew.
class VideoCallAccount : public ValueNotifier<UserProfile>
{
    Q_OBJECT
public:
    using ValueNotifier::ValueNotifier;
    bool rulesAccepted() const { return value().rulesAccepted; }
    void acceptRules();
};
