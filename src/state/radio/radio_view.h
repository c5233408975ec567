#pragma once

#include "state/radio/radio_notifiers.h"
#include "state/radio/radio_provider.h"

#include <QString>
#include <optional>

// What the radio bar shows, worked out from the radio's state.
namespace RadioView {

enum class VolumeIcon { muted, low, medium, full };
// Muted at 0, low below 0.35, medium below 0.7, full from 0.7.
VolumeIcon volumeIcon(double volume);
// The volume times 100, rounded, and "%".
QString volumeLabel(double volume);
inline constexpr int kVolumeSteps = 40;

// "Detener" needs something to stop: the radio playing or a station selected.
bool canStop(const RadioState &state);

struct StripInputs
{
    std::optional<RadioStatus> status;
    std::optional<QString> liveDj;
    std::optional<RadioStation> station;
    bool loadingWithoutStatus = false;
    bool playbackError = false;
};

struct Strip
{
    bool live = false;
    QString badge; // "EN VIVO" or "AUTO DJ"
    QString text;  // the one line
    bool spinner = false;
};
Strip nowPlayingStrip(const StripInputs &in);

// The countdown panel: M runs from 60 down to 1 and is 60 at 53 minutes past each hour.
int countdownMinutes(qint64 msSinceEpoch);
// The ring's filled part, 1 - (M - 1) / 60.
double countdownFraction(int minutes);
// The seconds left in the current minute, two digits ("00".."59").
QString countdownSeconds(qint64 msSinceEpoch);

} // namespace RadioView
