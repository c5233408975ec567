/*
 * Builds the chat message that tells a conversation what the radio is playing, and decides which
 * radio sections a profile shows. shareNowPlaying ties the message helpers together: it refreshes
 * the stations, waits, picks a song with songToShare, words it with shareText and sends it. The
 * remaining functions are plain string work and keep no state.
 */
#include "state/radio/radio_share.h"

#include "base/app_error.h"
#include "base/owned_wait.h"
#include "services/irc/irc_service.h"
#include "state/radio/radio_provider.h"

#include <QPointer>

namespace RadioShare {

std::optional<QString> radioStationChannel(const QString &stationName)
{
    const QString lower = stationName.toLower();
    if (lower == u"vexaria_radio" || lower == u"vexaria radio")
        return QStringLiteral("#VexariaRadio");
    return std::nullopt;
}

QString shownSong(const std::optional<QString> &song)
{
    const QString s = song.value_or(QString()).trimmed();
    return s.isEmpty() ? QString::fromUtf8(kNoSong) : s;
}

QString songToShare(const std::optional<QString> &current, const QString &cardSong)
{
    const QString now = shownSong(current);
    // The placeholder counts as no song, so a station without a title still falls back to the one
    // on the card.
    if (now != QString::fromUtf8(kNoSong))
        return now;
    return shownSong(cardSong);
}

QString shareText(const QString &stationName, const QString &song)
{
    const std::optional<QString> channel = radioStationChannel(stationName);
    return QStringLiteral("🎵 🎶 ¡Escuchando ahora en %1! 🎶 🎵\n▶️ %2\n📻 ").arg(stationName, song)
           + (channel ? QStringLiteral("¡Únete a escuchar en %1! 🎧").arg(*channel)
                      : QStringLiteral("🎧"));
}

QString shareButtonText(const QString &target)
{
    return target.trimmed().isEmpty() ? QStringLiteral("Debes estar en un canal")
                                      : QStringLiteral("Enviar canción a ") + target;
}

bool showsRadioSection(const QString &profileNick, const QString &ownNick)
{
    // Without the empty check, two empty nicks would compare equal and show the section before the
    // own nick is known.
    return !ownNick.isEmpty() && profileNick.toLower() == ownNick.toLower();
}

bool showsRequestSection(const QString &profileNick, const QString &ownNick,
                         const QString &botNick)
{
    return showsRadioSection(profileNick, ownNick)
           || (!botNick.isEmpty() && profileNick.toLower() == botNick.toLower());
}

QCoro::Task<> shareNowPlaying(RadioProvider &radio, IRCService &irc, QString target,
                              QString stationName, QString cardSong, int settleMs)
{
    // The service may be destroyed during the two waits below, so it is tracked here and checked
    // again before sending.
    QPointer<IRCService> service(&irc);
    co_await radio.refreshStations();
    co_await delayOwnedBy(&radio, settleMs);
    // Read only after both waits, so that the refreshed station data decides which song goes out.
    const std::optional<RadioStation> &active = radio.value().activeStation;
    const QString song =
        songToShare(active ? active->currentSong : std::nullopt, cardSong);
    if (!service)
        throw AppError(QStringLiteral("sin conexión"));
    const QString text = shareText(stationName, song);
    const bool sent = target.startsWith(u'#') ? service->sendMessage(target, text)
                                              : service->sendPrivateMessage(target, text);
    if (!sent)
        throw AppError(QStringLiteral("no se pudo enviar el mensaje"));
}

} // namespace RadioShare
