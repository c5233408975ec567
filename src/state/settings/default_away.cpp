/*
 * Keeps the default away text equal in the preference store and the IRC service, with a blank text
 * meaning none in both.
 */
#include "state/settings/default_away.h"

#include "services/irc/irc_service.h"
#include "state/app/preference_store.h"

namespace DefaultAway {

void load(const PreferenceStore &preferences, IRCService &irc)
{
    // Trimmed on reading too, so blanks stored by another route count as no text.
    const QString text = preferences.getString(QLatin1String(kKey)).trimmed();
    if (text.isEmpty())
        irc.defaultAwayMessage.reset();
    else
        irc.defaultAwayMessage = text;
}

void set(PreferenceStore &preferences, IRCService &irc, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        preferences.remove(QLatin1String(kKey));
        irc.defaultAwayMessage.reset();
    } else {
        preferences.setString(QLatin1String(kKey), trimmed);
        irc.defaultAwayMessage = trimmed;
    }
}

} // namespace DefaultAway
