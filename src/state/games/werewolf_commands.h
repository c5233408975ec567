#pragma once

#include <QList>
#include <QString>

// The werewolf robot's commands the client offers as buttons, by group.
struct WerewolfCommand
{
    QString word;
    QString label;
};
struct WerewolfCommandGroup
{
    QString heading;
    QList<WerewolfCommand> commands;
};
const QList<WerewolfCommandGroup> &werewolfCommandGroups();

inline const QString kWerewolfChannel = QStringLiteral("#werewolf");
// "Comando ".<word>" enviado a #werewolf".
QString werewolfSentNotice(const QString &sent);
