#pragma once

#include "models/network_config.h"
#include "state/settings/theme_notifier.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class IRCService;
class QObject;

// The network's festive theme as its administrators set it: the value of "parlanet.theme" in
// the metadata of the default channel. Only the server decides whether a change is taken.
namespace FestiveAdmin {

struct Timings
{
    int pollMs = 250;
    int rounds = 16;
};

// The own nick, lower-cased, is one of the configured administrators.
bool isAdmin(const QString &ownNick, const NetworkConfig &config);
// The stored value trimmed and lower-cased; none when absent or blank.
std::optional<QString> networkThemeId(const IRCService &irc);
// "Tema festivo de la red: Navidad", or "... Ninguno" for none or an unknown id.
QString noticeFor(const std::optional<QString> &id, const QList<ColorTheme> &themes);
// Sends the choice (none clears the key), then checks every pollMs, at most `rounds` times,
// whether the network's value has become it. Ends (OwnerGone) when `owner` goes first.
QCoro::Task<bool> apply(IRCService &irc, QObject *owner, std::optional<QString> id,
                        Timings timings = {});

} // namespace FestiveAdmin
