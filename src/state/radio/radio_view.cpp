/*
 * Turns radio state and clock times into the texts, icon choice and fractions of a radio display.
 * Results depend on the arguments alone, so a caller has to ask again when the state or the time
 * changes. The value from countdownMinutes is what countdownFraction expects.
 */
#include "state/radio/radio_view.h"

#include <cmath>

namespace RadioView {

VolumeIcon volumeIcon(double volume)
{
    if (volume <= 0)
        return VolumeIcon::muted;
    if (volume < 0.35)
        return VolumeIcon::low;
    if (volume < 0.7)
        return VolumeIcon::medium;
    return VolumeIcon::full;
}

QString volumeLabel(double volume)
{
    return QStringLiteral("%1%").arg(qRound(volume * 100));
}

bool canStop(const RadioState &state)
{
    return state.isPlaying || state.activeStation.has_value();
}

Strip nowPlayingStrip(const StripInputs &in)
{
    Strip out;
    // Either source alone is enough for live; a DJ name made only of blanks does not count.
    out.live = (in.liveDj && !in.liveDj->trimmed().isEmpty()) || (in.status && in.status->isLive);
    out.badge = out.live ? QStringLiteral("EN VIVO") : QStringLiteral("AUTO DJ");
    QString label = in.station ? in.station->name.trimmed() : QString();
    if (label.isEmpty())
        label = QStringLiteral("Vexaria Radio");
    QString song = in.status ? in.status->nowPlaying.trimmed() : QString();
    if (song.isEmpty() && in.station && in.station->currentSong)
        song = in.station->currentSong->trimmed();
    QStringList parts;
    if (!song.isEmpty())
        parts.append(QStringLiteral("♪ ") + song);
    if (in.status && in.status->isRequest)
        parts.append(QStringLiteral("Petición"));
    // A song or request hides the error and loading texts, and an error wins over loading.
    if (!parts.isEmpty())
        out.text = label + QStringLiteral(" · ") + parts.join(QStringLiteral("   ·   "));
    else if (in.playbackError)
        out.text = label + QStringLiteral(" — sin conexión");
    else if (in.loadingWithoutStatus)
        out.text = label + QStringLiteral(" — cargando estado…");
    else
        out.text = label + QStringLiteral(" — En directo");
    out.spinner = in.loadingWithoutStatus;
    return out;
}

int countdownMinutes(qint64 msSinceEpoch)
{
    const qint64 minutes = msSinceEpoch / 60000;
    // At minute 53, (53 + 7) % 60 is 0, which gives 60; at minute 52 it is 59, which gives 1.
    return int(60 - ((minutes + 7) % 60));
}

double countdownFraction(int minutes)
{
    return 1.0 - double(minutes - 1) / 60.0;
}

QString countdownSeconds(qint64 msSinceEpoch)
{
    // What is left of the running minute.
    const int left = int((60 - (msSinceEpoch / 1000) % 60) % 60);
    // Second 55 gives "05"; at second 0 the outer modulo turns 60 into "00".
    return QStringLiteral("%1").arg(left, 2, 10, QLatin1Char('0'));
}

} // namespace RadioView
