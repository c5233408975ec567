/*
 * Keeps one switch in step between the preference store and the chat service: setting writes both,
 * applying copies the stored value over.
 */
#include "private_mute.h"

#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"

namespace PrivateMute {

bool stored(AppState &app)
{
    return app.preferences().getBool(QLatin1String(kKey), false);
}

void set(AppState &app, bool on)
{
    app.preferences().setBool(QLatin1String(kKey), on);
    app.irc().setIgnoreAllPrivates(on);
}

void apply(AppState &app)
{
    const bool on = stored(app);
    // The setter is called only when the flag differs.
    if (app.irc().ignoreAllPrivateMessages != on)
        app.irc().setIgnoreAllPrivates(on);
}

} // namespace PrivateMute
