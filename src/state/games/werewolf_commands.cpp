/*
 * Holds the fixed table of command words with their Spanish button labels, and builds the notice
 * shown for a sent command.
 */
#include "state/games/werewolf_commands.h"

const QList<WerewolfCommandGroup> &werewolfCommandGroups()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Groups and commands keep the order written here.
    static const QList<WerewolfCommandGroup> groups{
        {QStringLiteral("Gestión de partida"),
         {{QStringLiteral("begingame"), QStringLiteral("Crear partida")},
          {QStringLiteral("startgame"), QStringLiteral("Empezar")},
          {QStringLiteral("leavegame"), QStringLiteral("Salir")},
          {QStringLiteral("tellrules"), QStringLiteral("Reglas")}}},
        {QStringLiteral("Jugador"),
         {{QStringLiteral("joingame"), QStringLiteral("Unirse")},
          {QStringLiteral("protect"), QStringLiteral("Proteger")},
          {QStringLiteral("votekill"), QStringLiteral("Votar matar")},
          {QStringLiteral("votes"), QStringLiteral("Ver votos")},
          {QStringLiteral("whatami"), QStringLiteral("Mi rol")}}},
        {QStringLiteral("Información y puntuación"),
         {{QStringLiteral("listplayers"), QStringLiteral("Jugadores")},
          {QStringLiteral("listscores"), QStringLiteral("Puntuaciones")},
          {QStringLiteral("myscore"), QStringLiteral("Mi puntuación")}}},
        {QStringLiteral("Opciones avanzadas"),
         {{QStringLiteral("setkey"), QStringLiteral("Setkey")},
          {QStringLiteral("setoption"), QStringLiteral("Setoption")},
          {QStringLiteral("showoptions"), QStringLiteral("Ver opciones")}}},
    };
    return groups;
}

QString werewolfSentNotice(const QString &sent)
{
    // For "votekill ana" this gives: Comando "votekill ana" enviado a #werewolf. The channel is
    // spelled out in the text, so a change to kWerewolfChannel must be repeated here.
    return QStringLiteral("Comando \"%1\" enviado a #werewolf").arg(sent);
}
