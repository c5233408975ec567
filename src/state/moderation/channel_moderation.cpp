/*
 * Decides what a moderator is offered for one channel member and turns the choice into IRC
 * commands through the service. Two surfaces stand side by side: the options rows, gated by
 * showsSection and sent by applySectionRow, and the menu, built by menuEntries from menuRights and
 * sent by applyMenuEntry. Both return none for choices they don't send themselves; kick and
 * sendChanServ send what was typed in a dialog. Signs are read from the service at each call, and
 * string keys link an offered entry with its sending.
 */
#include "state/moderation/channel_moderation.h"

#include "models/robot_rules.h"
#include "services/irc/irc_service.h"
#include "state/channel/channel_tools.h"

#include <QHash>

namespace ChannelModeration {

namespace {

// Our highest sign in the channel, found under its normalised (any case) name.
QString roleIn(const IRCService &service, const QString &channel, const QString &nick)
{
    // Signs belong to channels, so a private conversation ends here as "no sign", and so does an
    // empty nick.
    if (!channel.startsWith(u'#') || nick.isEmpty())
        return {};
    // An unknown channel gives the same empty answer as a member without a sign, so callers can't
    // tell the two apart.
    const ChatChannel *c = service.chat(IRCService::normalizeChannel(channel));
    return c ? c->userRole(nick) : QString();
}

// CR or LF ends an IRC line, so a break inside a typed text would cut the command short; NUL isn't
// allowed in a message either. "\nspam\nagain" leaves as "spam again", and a text of breaks alone
// ends empty.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    text.remove(QChar(0));
    return text.trimmed();
}

} // namespace

bool showsSection(const IRCService &service, const std::optional<QString> &open)
{
    if (!open || !open->startsWith(u'#'))
        return false;
    return ownChannelRights(service, *open).manage;
}

// The key of a row is what applySectionRow looks up; kick, ban and topic aren't in its table. The
// list is built on the first call and kept, so the returned reference stays valid.
const QList<SectionRow> &sectionRows()
{
    static const QList<SectionRow> rows{
        {QStringLiteral("kick"), QStringLiteral("👢"), QStringLiteral("Expulsar (Kick)"),
         QStringLiteral("Expulsar usuario del canal"), QStringLiteral("#FB8C00")},
        {QStringLiteral("ban"), QStringLiteral("🚫"), QStringLiteral("Banear"),
         QStringLiteral("Banear usuario del canal"), QStringLiteral("#E53935")},
        {QStringLiteral("unban"), QStringLiteral("✅"), QStringLiteral("Desbanear"),
         QStringLiteral("Quitar ban del usuario"), QStringLiteral("#43A047")},
        {QStringLiteral("op"), QStringLiteral("⭐"), QStringLiteral("Dar Op"),
         QStringLiteral("Dar privilegios de operador"), QStringLiteral("#1E88E5")},
        {QStringLiteral("deop"), QStringLiteral("☆"), QStringLiteral("Quitar Op"),
         QStringLiteral("Quitar privilegios de operador"), QStringLiteral("#8E24AA")},
        {QStringLiteral("halfop"), QStringLiteral("🔶"), QStringLiteral("Dar Halfop"),
         QStringLiteral("Dar privilegios de halfop"), QStringLiteral("#FB8C00")},
        {QStringLiteral("dehalfop"), QStringLiteral("🔸"), QStringLiteral("Quitar Halfop"),
         QStringLiteral("Quitar privilegios de halfop"), QStringLiteral("#FB8C00")},
        {QStringLiteral("voice"), QStringLiteral("🔊"), QStringLiteral("Dar Voz"),
         QStringLiteral("Dar privilegios de voz"), QStringLiteral("#43A047")},
        {QStringLiteral("devoice"), QStringLiteral("🔇"), QStringLiteral("Quitar Voz"),
         QStringLiteral("Quitar privilegios de voz"), QStringLiteral("#43A047")},
        {QStringLiteral("topic"), QStringLiteral("📝"), QStringLiteral("Cambiar Topic"),
         QStringLiteral("Cambiar el topic del canal"), QStringLiteral("#00897B")},
    };
    return rows;
}

// A key missing from the table returns none before the service is touched, so a new row that
// should send at once needs an entry here too. Otherwise it counts as a dialog row.
std::optional<QString> applySectionRow(IRCService &service, const QString &channel,
                                       const QString &nick, const QString &key)
{
    static const QHash<QString, MemberModeAction> actions{
        {QStringLiteral("unban"), MemberModeAction::unban},
        {QStringLiteral("op"), MemberModeAction::giveOp},
        {QStringLiteral("deop"), MemberModeAction::takeOp},
        {QStringLiteral("halfop"), MemberModeAction::giveHalfop},
        {QStringLiteral("dehalfop"), MemberModeAction::takeHalfop},
        {QStringLiteral("voice"), MemberModeAction::giveVoice},
        {QStringLiteral("devoice"), MemberModeAction::takeVoice},
    };
    const auto it = actions.constFind(key);
    if (it == actions.constEnd())
        return std::nullopt;
    return ChannelActions::applyMemberMode(service, channel, nick, *it);
}

QString kickPrompt(KickWording wording, const QString &nick)
{
    return wording == KickWording::section ? QStringLiteral("Expulsar a %1 del canal").arg(nick)
                                           : QStringLiteral("Usuario: ") + nick;
}

// The cleaned reason serves both the command and the notice, so the two agree. With " flood " the
// section's notice reads "Expulsando ana (razón: flood)..."; a blank reason drops the brackets,
// and the menu's notice leaves the reason out altogether.
QString kick(IRCService &service, const QString &channel, const QString &nick,
             const QString &reason, KickWording wording)
{
    const QString why = oneLine(reason);
    service.kick(channel, nick, why.isEmpty() ? std::nullopt : std::optional<QString>(why));
    if (wording == KickWording::menu)
        return QStringLiteral("Usuario expulsado: ") + nick;
    QString notice = QStringLiteral("Expulsando ") + nick;
    if (!why.isEmpty())
        notice += QStringLiteral(" (razón: %1)").arg(why);
    return notice + QStringLiteral("...");
}

int kickNoticeMs(KickWording wording)
{
    return wording == KickWording::section ? 2000 : 3000;
}

MenuRights menuRights(const IRCService &service, const QString &channel)
{
    const QString role = roleIn(service, channel, service.nick());
    // Besides meaning no rights, an empty role must stop here because role.at(0) below needs at
    // least one character.
    if (role.isEmpty())
        return {};
    const ChannelModeTable &table = service.channelModeTable();
    MenuRights r;
    r.moderator = channelRightsFor(role, false, table).manage;
    // With PREFIX (qaohv)~&@%+ a role "&" matches the pair a and &, so owner is set; "@" matches o
    // and leaves it false. The mode letter decides, not the sign, since servers may pair them
    // differently.
    for (const auto &[letter, sign] : table.prefixes) {
        if (sign == role.at(0))
            r.owner = letter == u'q' || letter == u'a';
    }
    return r;
}

QList<MenuEntry> menuEntries(const IRCService &service, const QString &channel,
                             const QString &nick)
{
    const MenuRights rights = menuRights(service, channel);
    if (!rights.moderator)
        return {};
    // The same lookup for the other member. Just the exact sign flips an entry: "@" turns op into
    // deop and "+" turns voice into devoice, while "%" or no sign at all still offers op and
    // voice.
    const QString target = roleIn(service, channel, nick);
    const bool targetOp = target == QLatin1String("@");
    const bool targetVoice = target == QLatin1String("+");
    // Default-made entries have an empty value and so are dividers. Deop is disabled for a
    // moderator who isn't owner, while op stays enabled. This list ends in a divider, and the
    // owner's block below does too, so the closing group is set apart in both cases.
    QList<MenuEntry> out{
        {QStringLiteral("kick"), QStringLiteral("Expulsar")},
        {QStringLiteral("ban"), QStringLiteral("Banear")},
        {QStringLiteral("unban"), QStringLiteral("Desbanear")},
        {},
        {targetOp ? QStringLiteral("deop") : QStringLiteral("op"),
         targetOp ? QStringLiteral("Quitar OP") : QStringLiteral("Dar OP"),
         rights.owner || !targetOp},
        {targetVoice ? QStringLiteral("devoice") : QStringLiteral("voice"),
         targetVoice ? QStringLiteral("Quitar Voz") : QStringLiteral("Dar Voz")},
        {},
    };
    if (rights.owner) {
        out += {{QStringLiteral("chanserv_set"), QStringLiteral("ChanServ SET")},
                {QStringLiteral("chanserv_access"), QStringLiteral("ChanServ ACCESS")},
                {QStringLiteral("chanserv_flags"), QStringLiteral("ChanServ FLAGS")},
                {QStringLiteral("chanserv_topic"), QStringLiteral("ChanServ TOPIC")},
                {}};
    }
    out += {{QStringLiteral("banlist"), QStringLiteral("Lista de baneados")},
            {QStringLiteral("whois"), QStringLiteral("WHOIS")},
            {QStringLiteral("ignore"), QStringLiteral("Ignorar")}};
    return out;
}

// Rights aren't tested here, as menuEntries decides what to offer. None is returned for kick,
// banlist and the four ChanServ values, which menuEntries lists but which this function doesn't
// send.
std::optional<MenuOutcome> applyMenuEntry(IRCService &service, const QString &channel,
                                          const QString &nick, const QString &value)
{
    if (value == QLatin1String("ban")) {
        service.addBan(channel, nick);
        return MenuOutcome{QStringLiteral("Usuario baneado: ") + nick, true};
    }
    // A ban may stand on a mask and not on the nick, so the notice points to the ban list and
    // showBans is true.
    if (value == QLatin1String("unban")) {
        service.removeBan(channel, nick);
        return MenuOutcome{QStringLiteral("Desbaneando ") + nick +
                               QStringLiteral("… si estaba baneado por máscara, usa la lista "
                                              "de bans"),
                           true};
    }
    struct Mode
    {
        const char *mode;
        const char *notice;
    };
    static const QHash<QString, Mode> modes{
        {QStringLiteral("op"), {"+o", "OP dado a: "}},
        {QStringLiteral("deop"), {"-o", "OP quitado a: "}},
        {QStringLiteral("voice"), {"+v", "Voz dada a: "}},
        {QStringLiteral("devoice"), {"-v", "Voz quitada a: "}},
    };
    if (const auto it = modes.constFind(value); it != modes.constEnd()) {
        service.setMode(channel, QString::fromLatin1(it->mode), nick);
        return MenuOutcome{QString::fromUtf8(it->notice) + nick};
    }
    // A robot gets an outcome with no WHOIS sent; the value still counts as handled, so the result
    // isn't none.
    if (value == QLatin1String("whois")) {
        // The member's own rule (nick and the host this channel recorded), not the user's list.
        if (RobotRules::isChannelMemberRobot(service.chat(IRCService::normalizeChannel(channel)),
                                             nick, service.network()))
            return MenuOutcome{QStringLiteral("Los bots no responden a WHOIS. No se realizará "
                                              "la consulta para %1.")
                                   .arg(nick)};
        service.sendWhois(nick);
        return MenuOutcome{QStringLiteral("WHOIS enviado para: ") + nick};
    }
    if (value == QLatin1String("ignore")) {
        service.ignoreUser(nick);
        return MenuOutcome{QStringLiteral("Usuario ignorado: ") + nick};
    }
    return std::nullopt;
}

// The command matches the argument of that name in sendChanServ, and the example is filled in with
// the real target: for ana the FLAGS form gives "SET ana +AOV". TOPIC acts on the channel, so its
// example takes the channel's name instead.
std::optional<ChanServForm> chanServForm(const QString &menuValue, const QString &channel,
                                         const QString &nick)
{
    if (menuValue == QLatin1String("chanserv_set"))
        return ChanServForm{QStringLiteral("SET"), QStringLiteral("ChanServ SET"),
                            QStringLiteral("Ej: FOUNDER nick, SECURE ON, KEEPTOPIC ON"),
                            QStringLiteral("FOUNDER ") + nick};
    if (menuValue == QLatin1String("chanserv_access"))
        return ChanServForm{QStringLiteral("ACCESS"), QStringLiteral("ChanServ ACCESS"),
                            QStringLiteral("Ej: LIST, ADD nick flags, DEL nick"),
                            QStringLiteral("LIST")};
    if (menuValue == QLatin1String("chanserv_flags"))
        return ChanServForm{QStringLiteral("FLAGS"), QStringLiteral("ChanServ FLAGS"),
                            QStringLiteral("Ej: LIST, SET nick +flags"),
                            QStringLiteral("SET %1 +AOV").arg(nick)};
    if (menuValue == QLatin1String("chanserv_topic"))
        return ChanServForm{QStringLiteral("TOPIC"), QStringLiteral("ChanServ TOPIC"),
                            QStringLiteral("Ej: SET #canal :tema, LOCK, UNLOCK"),
                            QStringLiteral("SET %1 :Nuevo tema").arg(channel)};
    return std::nullopt;
}

// Params are cut to one line, while the command goes as given. None means that the service
// reported nothing sent, so there is no success notice to show.
std::optional<QString> sendChanServ(IRCService &service, const QString &channel,
                                    const QString &command, const QString &params)
{
    if (!service.sendChanServCommand(channel, command, oneLine(params)))
        return std::nullopt;
    return QStringLiteral("Comando ChanServ %1 enviado").arg(command);
}

} // namespace ChannelModeration
