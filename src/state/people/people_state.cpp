/*
 * Gives the app one shared set of people notifiers. The holder is looked up among the app state's
 * direct children and created there when absent; each accessor then builds its object on the first
 * call and returns the same one afterwards. Those objects are children of the holder, so Qt's
 * parent ownership deletes the whole set with the app state.
 */
#include "state/people/people_state.h"

#include "services/irc/irc_service.h"
#include "services/web/staff_check_service.h"
#include "state/app/app_state.h"
#include "state/people/contact_book_notifier.h"
#include "state/people/robot_list_notifier.h"

PeopleState &PeopleState::of(AppState &app)
{
    if (auto *p = app.findChild<PeopleState *>(QString(), Qt::FindDirectChildrenOnly))
        return *p;
    return *new PeopleState(app);
}

// The parent link lets the next lookup find this object and also deletes it, so the bare `new`
// needs no matching delete.
PeopleState::PeopleState(AppState &app)
    : QObject(&app)
    , m_app(app)
{}

ContactBookNotifier &PeopleState::contacts()
{
    if (!m_contacts)
        m_contacts = new ContactBookNotifier(m_app.preferences(), this);
    return *m_contacts;
}

PrivateNotesNotifier &PeopleState::notes()
{
    if (!m_notes)
        m_notes = new PrivateNotesNotifier(m_app.preferences(), this);
    return *m_notes;
}

RobotListNotifier &PeopleState::robots()
{
    // The notifier stores its own copy of the network as it is at this first call.
    if (!m_robots)
        m_robots = new RobotListNotifier(m_app.preferences(), m_app.irc().network(), this);
    return *m_robots;
}

StaffCheckService &PeopleState::staff()
{
    if (!m_staff)
        m_staff = new StaffCheckService(m_app.irc().network().webApiBase, nullptr, {},
                                        systemClock(), this);
    return *m_staff;
}

RoleIconNotifier &PeopleState::roleIcons()
{
    if (!m_roleIcons)
        m_roleIcons = new RoleIconNotifier(RoleBadges(), this);
    return *m_roleIcons;
}

CustomIconNotifier &PeopleState::customIcons()
{
    if (!m_customIcons)
        m_customIcons = new CustomIconNotifier(m_app.preferences(), this);
    return *m_customIcons;
}
