#pragma once

#include "state/people/role_icons.h"

#include <QObject>

class AppState;
class ContactBookNotifier;
class PrivateNotesNotifier;
class RobotListNotifier;
class StaffCheckService;

// The people notifiers of the app, created on first use and living as long as the app state.
class PeopleState : public QObject
{
    Q_OBJECT
public:
    static PeopleState &of(AppState &app);

    ContactBookNotifier &contacts();
    PrivateNotesNotifier &notes();
    RobotListNotifier &robots();
    // The network's staff check for the web server of the app's network.
    StaffCheckService &staff();
    // The role icons of this run (defaults at every start) and the per-nick icons.
    RoleIconNotifier &roleIcons();
    CustomIconNotifier &customIcons();

private:
    explicit PeopleState(AppState &app);

    AppState &m_app;
    ContactBookNotifier *m_contacts = nullptr;
    PrivateNotesNotifier *m_notes = nullptr;
    RobotListNotifier *m_robots = nullptr;
    StaffCheckService *m_staff = nullptr;
    RoleIconNotifier *m_roleIcons = nullptr;
    CustomIconNotifier *m_customIcons = nullptr;
};
