#pragma once

#include <QObject>
#include <QString>

class AppState;

// Keeps the app-wide is-staff flag (ChatSharedFlags::isStaffState) true only while the
// network's staff check has said yes for the own current nick: it asks again, past the cache,
// at every registration and own nick change, and copies each fresh answer that concerns the
// own nick into the flag. The main menu, the own sheet and the composer read the flag; the
// staff tools still ask the check itself when they open.
class StaffStatus : public QObject
{
    Q_OBJECT
public:
    // Created on first use (the chat screen's start); lives as long as the app state.
    static StaffStatus &of(AppState &app);

    bool isStaff() const;

private:
    explicit StaffStatus(AppState &app);
    void recheckOwnNick();
    void onAnswer();

    AppState &m_app;
};
