/*
 * Reads and changes the festive theme a network keeps in the metadata of its default channel. A
 * change is sent through the service and then confirmed by polling the same value that
 * networkThemeId reads, so success means the stored value matched, not merely that the request
 * went out.
 */
#include "state/settings/festive_admin.h"

#include "base/owned_wait.h"
#include "services/irc/irc_service.h"
#include "state/settings/appearance_state.h"
#include "state/settings/festive_themes.h"

namespace FestiveAdmin {

bool isAdmin(const QString &ownNick, const NetworkConfig &config)
{
    // Only the own nick is trimmed and lower-cased; the configured nicks are compared as they
    // stand.
    const QString nick = ownNick.trimmed().toLower();
    return !nick.isEmpty() && config.festiveAdminNicks.contains(nick);
}

std::optional<QString> networkThemeId(const IRCService &irc)
{
    const QString channel = irc.network().defaultChannel.toLower();
    const QString value = irc.metadata()
                              .value(channel)
                              .value(QLatin1String(AppearanceState::kFestiveMetadataKey))
                              .trimmed()
                              .toLower();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

QString noticeFor(const std::optional<QString> &id, const QList<ColorTheme> &themes)
{
    const std::optional<FestiveThemeEntry> entry =
        id ? FestiveThemes::find(*id, themes) : std::nullopt;
    return QStringLiteral("Tema festivo de la red: ") +
           (entry ? entry->name : QStringLiteral("Ninguno"));
}

QCoro::Task<bool> apply(IRCService &irc, QObject *owner, std::optional<QString> id,
                        Timings timings)
{
    // The service may be destroyed during a wait; the pointer then turns null, which a reference
    // could not show.
    const QPointer<IRCService> service(&irc);
    irc.setMetadata(irc.network().defaultChannel,
                    QString::fromLatin1(AppearanceState::kFestiveMetadataKey), id);
    for (int round = 0; round < timings.rounds; ++round) {
        co_await delayOwnedBy(owner, timings.pollMs);
        if (!service)
            co_return false;
        // The stored side arrives trimmed and lower-cased, so id has to be in that form to match;
        // none matches a cleared key.
        if (networkThemeId(*service) == id)
            co_return true;
    }
    co_return false;
}

} // namespace FestiveAdmin
