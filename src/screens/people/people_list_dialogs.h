#pragma once

#include "screens/chat/chat_colours.h"
#include "state/people/people_lists.h"

#include <QDialog>

class QListWidget;

// "Usuarios en <canal>" from a WHO answer: nick, user@host, real name and status per entry.
// It keeps the list it was opened with.
class WhoListDialog : public QDialog
{
    Q_OBJECT
public:
    WhoListDialog(const QList<PeopleLists::WhoRow> &rows, const QString &channel,
                  const ChatColours &colours, QWidget *parent = nullptr);
    // One text per row ("nick | user@host | realname | status"), or the empty text.
    QStringList shownRows() const;
    QListWidget *list() const { return m_list; }

private:
    QListWidget *m_list = nullptr;
    QString m_empty;
};

// "Usuarios en <canal>" from the members the client knows, with their prefix badges.
class ChannelUsersDialog : public QDialog
{
    Q_OBJECT
public:
    ChannelUsersDialog(const QList<PeopleLists::MemberRow> &rows, const QString &channel,
                       const ChatColours &colours, QWidget *parent = nullptr);
    QStringList shownRows() const { return m_rows; }

private:
    QStringList m_rows;
};
