#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class IRCService;
class RadioProvider;

// Sharing what the radio plays from the own profile, and which radio sections a profile shows.
namespace RadioShare {

inline constexpr auto kNoSong = "Sin información";

// "#VexariaRadio" for the main station ("vexaria_radio" or "vexaria radio", any letter case).
std::optional<QString> radioStationChannel(const QString &stationName);
// The song as the card shows it: trimmed; nothing or "Sin información" reads "Sin información".
QString shownSong(const std::optional<QString> &song);
// At sending time: the station's song now, else the card's, else "Sin información".
QString songToShare(const std::optional<QString> &current, const QString &cardSong);
// The three lines that go to the conversation.
QString shareText(const QString &stationName, const QString &song);
// "Enviar canción a <target>", or "Debes estar en un canal" without an open conversation.
QString shareButtonText(const QString &target);

// The "Radio" section: the own profile only.
bool showsRadioSection(const QString &profileNick, const QString &ownNick);
// The "Vexaria Radio" section: the own profile and the radio bot's.
bool showsRequestSection(const QString &profileNick, const QString &ownNick,
                         const QString &botNick);

// Refreshes the stations, waits `settleMs`, then sends the song to `target`; throws AppError
// when the line could not go out.
QCoro::Task<> shareNowPlaying(RadioProvider &radio, IRCService &irc, QString target,
                              QString stationName, QString cardSong, int settleMs = 500);

} // namespace RadioShare
