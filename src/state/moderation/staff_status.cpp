/*
 * Keeps the shared staff flag in step with the own nick. Registration and nick changes start a
 * fresh check, and its answer comes back through the check service's result signal, where it is
 * copied into the flag only if it concerns the nick held by then. The nick is read again at each
 * step because it can change while a check is on its way.
 */
#include "state/moderation/staff_status.h"

#include "services/irc/irc_service.h"
#include "services/web/staff_check_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_shared_flags.h"
#include "state/people/people_state.h"

#include <qcoro/qcorotask.h>

StaffStatus &StaffStatus::of(AppState &app)
{
    // One instance per app state, found among its direct children and owned by it.
    if (auto *s = app.findChild<StaffStatus *>(QString(), Qt::FindDirectChildrenOnly))
        return *s;
    return *new StaffStatus(app);
}

StaffStatus::StaffStatus(AppState &app)
    : QObject(&app)
    , m_app(app)
{
    IRCService &irc = m_app.irc();
    irc.connectedListeners.add(this, [this] { recheckOwnNick(); });
    irc.ownNickListeners.add(this, [this](const QString &) { recheckOwnNick(); });
    connect(&PeopleState::of(m_app).staff(), &StaffCheckService::result, this,
            &StaffStatus::onAnswer);
    // The chat screen may start after the registration it would have heard.
    if (irc.isRegistered())
        recheckOwnNick();
}

bool StaffStatus::isStaff() const
{
    return ChatSharedFlags::of(m_app).isStaffState.value();
}

namespace {

// True when the last nick checked is the given one, ignoring case and outer spaces: "Ana" concerns
// " ana ". An empty nick matches nothing.
bool answerConcerns(const StaffCheckService &staff, const QString &nick)
{
    const std::optional<QString> last = staff.lastNick();
    return !nick.trimmed().isEmpty() && last &&
           last->compare(nick.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

void StaffStatus::recheckOwnNick()
{
    StaffCheckService &staff = PeopleState::of(m_app).staff();
    const QString nick = m_app.irc().nick();
    // Another nick's answer says nothing about this one.
    if (!answerConcerns(staff, nick))
        ChatSharedFlags::of(m_app).isStaffState.set(false);
    if (nick.trimmed().isEmpty())
        return;
    // The returned value is ignored here; the flag is set in onAnswer.
    QCoro::connect(staff.forceRecheck(nick), this, [](bool) {});
}

void StaffStatus::onAnswer()
{
    StaffCheckService &staff = PeopleState::of(m_app).staff();
    const QString nick = m_app.irc().nick();
    if (answerConcerns(staff, nick)) {
        ChatSharedFlags::of(m_app).isStaffState.set(staff.lastAnswer());
        return;
    }
    // The answer came for a nick we left while it was on its way: ask for the current one.
    ChatSharedFlags::of(m_app).isStaffState.set(false);
    // A check already in flight is left to finish instead of starting a second one.
    if (!nick.trimmed().isEmpty() && !staff.inFlight())
        QCoro::connect(staff.forceRecheck(nick), this, [](bool) {});
}
