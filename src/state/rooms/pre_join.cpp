/*
 * Sorts the listed devices by kind, settles which one of each kind is preselected, and packs the
 * final pick into the dialog's result. It also records that the rules of calls were accepted.
 */
#include "state/rooms/pre_join.h"

namespace PreJoin {

namespace {

// With microphones a and b listed, an earlier b stays, while an earlier c gives a, the first in
// the platform's order. An empty list drops the earlier id, so the choice never names an unlisted
// device.
std::optional<QString> keep(const QList<MediaDevice> &list, const std::optional<QString> &earlier)
{
    if (list.isEmpty())
        return std::nullopt;
    for (const MediaDevice &d : list) {
        if (earlier && d.id == *earlier)
            return earlier;
    }
    return list.first().id;
}

} // namespace

DeviceLists sortDevices(const QList<MediaDevice> &devices, const DeviceChoice &earlier)
{
    DeviceLists out;
    for (const MediaDevice &d : devices) {
        switch (d.kind) {
        case MediaDevice::Kind::microphone:
            out.microphones.append(d);
            break;
        case MediaDevice::Kind::camera:
            out.cameras.append(d);
            break;
        case MediaDevice::Kind::speaker:
            out.speakers.append(d);
            break;
        }
    }
    out.chosen.microphone = keep(out.microphones, earlier.microphone);
    out.chosen.camera = keep(out.cameras, earlier.camera);
    out.chosen.speaker = keep(out.speakers, earlier.speaker);
    return out;
}

PreJoinResult accepted(const DeviceChoice &chosen, bool audioOnly)
{
    PreJoinResult r;
    r.accepted = true;
    r.choice = chosen;
    if (audioOnly)
        r.choice.camera.reset();
    return r;
}

} // namespace PreJoin

void VideoCallAccount::acceptRules()
{
    // A repeated acceptance leaves the record as it is.
    if (rulesAccepted())
        return;
    set(value().copyWith(UserProfile::Changes{true, std::nullopt, std::nullopt, std::nullopt}));
}
