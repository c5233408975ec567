#pragma once

#include "base/timestamp.h"
#include "state/app/state_notifier.h"
#include "state/messages/message_row_values.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class IRCService;
class PreferenceStore;

// The nicks the user went by and when, across starts of the app: the lines written under an
// earlier nick (a guest nick of an earlier start included) stay the user's own. Kept under
// "chat_own_nicks_v1" as a JSON list of {"nick", "from", "until"} (milliseconds); the nick in
// use has no end yet, and one left open by an app that ended ends when the next start loads it.
class OwnNickHistory : public StateNotifier
{
    Q_OBJECT
public:
    static constexpr const char *kKey = "chat_own_nicks_v1";
    // Oldest periods go first past this many.
    static constexpr qsizetype kMaxPeriods = 100;

    // Listens to the service's own nick; the store is asked for only when first needed.
    OwnNickHistory(IRCService &irc, std::function<PreferenceStore &()> preferences,
                   QObject *parent = nullptr);

    // The nicks left, oldest first, as the message rows read them.
    QList<FormerOwnNick> former();
    // The nick in use from now on (an empty one is ignored).
    void noteNick(const QString &nick);

private:
    struct Period
    {
        QString nick;
        Timestamp from;
        std::optional<Timestamp> until;
    };
    void ensureLoaded();
    void save();

    IRCService &m_irc;
    std::function<PreferenceStore &()> m_preferences;
    bool m_loaded = false;
    QList<Period> m_periods;
};
