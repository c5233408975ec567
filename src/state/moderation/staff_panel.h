#pragma once

#include "base/clock.h"
#include "models/irc_user.h"
#include "state/moderation/operator_commands.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class IRCService;
class UserSearch;

// One ban or KILL given from the staff panel while it was open.
struct StaffActionRecord
{
    QString action; // "GLINE", "KLINE", "ZLINE", "SHUN" or "KILL"
    QString target; // the mask or nick as sent
    QString reason; // may be empty
    QDateTime time;
};

// What the "Administración Staff" screen holds while it is open: the user lookup (a WHOIS,
// 5 s), the actions taken from it (newest first, never stored) and the lines its buttons send.
class StaffPanel : public QObject
{
    Q_OBJECT
public:
    explicit StaffPanel(IRCService &irc, int lookupTimeoutMs = 5000, Clock clock = systemClock(),
                        QObject *parent = nullptr);
    ~StaffPanel() override;

    UserSearch &search() { return *m_search; }
    // The user shown in the card: the last lookup's answer while no other one runs.
    std::optional<IRCUser> foundUser() const;
    const QList<StaffActionRecord> &history() const { return m_history; }

    // The ban dialogs' first field: user@host of the found user ("*" for a missing part), else
    // the search text as typed, trimmed.
    QString banMaskPrefill(const QString &searchText) const;
    QString killNickPrefill(const QString &searchText) const;

    // The dialogs of the panel (their layouts), for GLINE, KLINE, ZLINE, SHUN and KILL.
    static OperatorCommandSpec dialogSpec(const QString &kind);
    // "Ejecutar": mask and reason required for a ban, the nick for KILL (its reason may stay
    // empty). What went out is recorded; a line that could not go out keeps the dialog open.
    OperatorCommandRun run(const QString &kind, const QStringList &values);
    // REHASH, LINKS, MAP and LUSERS: sent at once; their notice (4 s) and results title.
    InformationRun quickAction(const QString &command);

    // The user card's label/value rows.
    static QList<QPair<QString, QString>> cardRows(const IRCUser &user, bool showIdle);
    // 45s, 5m 3s, 1h 5m.
    static QString idleText(int seconds);
    // DD/MM/YYYY HH:MM.
    static QString timeText(const QDateTime &time);

Q_SIGNALS:
    void changed();

private:
    IRCService &m_irc;
    UserSearch *m_search;
    Clock m_clock;
    QList<StaffActionRecord> m_history;
};
