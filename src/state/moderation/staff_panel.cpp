/*
 * Backs the staff panel: a user lookup fills the card and prefills the dialogs, whose texts then
 * come back to be sent as a ban or KILL. The dialog layouts and the code that sends them share one
 * field order, addressed by index, so a field moved in one must move in the other. Each line that
 * went out is put in a history held in memory. One changed signal covers both the lookup and that
 * history, so a view refreshes from a single connection.
 */
#include "state/moderation/staff_panel.h"

#include "services/irc/irc_service.h"
#include "state/people/user_search.h"

StaffPanel::StaffPanel(IRCService &irc, int lookupTimeoutMs, Clock clock, QObject *parent)
    : QObject(parent)
    , m_irc(irc)
    , m_search(new UserSearch(irc, lookupTimeoutMs, this))
    , m_clock(std::move(clock))
{
    // Passes the lookup's changes on as the panel's own signal; the search is a child of the panel
    // and goes with it.
    connect(m_search, &UserSearch::changed, this, &StaffPanel::changed);
}

StaffPanel::~StaffPanel() = default;

std::optional<IRCUser> StaffPanel::foundUser() const
{
    // A running lookup hides the previous result, so a prefill cannot take the mask of the user
    // looked up before.
    if (m_search->isSearching())
        return std::nullopt;
    return m_search->result();
}

QString StaffPanel::banMaskPrefill(const QString &searchText) const
{
    if (const std::optional<IRCUser> user = foundUser()) {
        // A missing or empty part becomes a wildcard: username "ana" without a host gives "ana@*".
        auto part = [](const std::optional<QString> &p) {
            return p && !p->isEmpty() ? *p : QStringLiteral("*");
        };
        return part(user->username) + u'@' + part(user->host);
    }
    return searchText.trimmed();
}

QString StaffPanel::killNickPrefill(const QString &searchText) const
{
    const std::optional<IRCUser> user = foundUser();
    return user ? user->nick : searchText.trimmed();
}

// Builds the dialog for one command word. KILL returns early with two fields, nick and reason; the
// others share a layout of mask, duration and reason, which differs in title, colour and mask
// hints. A word outside the five would get that shared layout with an empty title.
OperatorCommandSpec StaffPanel::dialogSpec(const QString &kind)
{
    OperatorField reason{QStringLiteral("Razón (obligatorio)"), {}, true};
    reason.lines = 2;
    OperatorCommandSpec spec;
    spec.command = kind;
    spec.actionLabel = QStringLiteral("Ejecutar ") + kind;
    if (kind == QLatin1String("KILL")) {
        spec.title = QStringLiteral("KILL - Desconectar usuario");
        reason.hint = QStringLiteral("Ej: Spam, incumplimiento de normas");
        // Asked for, not enforced: a KILL without a reason is the server's to take.
        reason.required = false;
        spec.fields = {{QStringLiteral("Nick"), {}, true}, reason};
        spec.colour = OperatorColour::red;
        return spec;
    }
    static const QHash<QString, QString> titles{
        {QStringLiteral("GLINE"), QStringLiteral("GLINE - Prohibición global")},
        {QStringLiteral("KLINE"), QStringLiteral("KLINE - Prohibición local")},
        {QStringLiteral("ZLINE"), QStringLiteral("ZLINE - Ban por IP")},
        {QStringLiteral("SHUN"), QStringLiteral("SHUN - Silenciar usuario")},
    };
    spec.title = titles.value(kind);
    const bool ip = kind == QLatin1String("ZLINE");
    OperatorField mask{ip ? QStringLiteral("IP/Máscara") : QStringLiteral("Usuario@Host"),
                       ip ? QStringLiteral("IP (ej: 192.168.1.*)")
                          : QStringLiteral("user@host (*@*.ejemplo.com)"),
                       true};
    OperatorField duration{QStringLiteral("Duración"),
                           QStringLiteral("30d, 1h, 10m, 0 para permanente")};
    // Filled in as real text, unlike the hint, so a dialog left as it is sends a 30 day ban.
    duration.initial = QStringLiteral("30d");
    reason.hint = QStringLiteral("Ej: Spam repetido, Flood");
    spec.fields = {mask, duration, reason};
    spec.colour = kind == QLatin1String("KLINE")  ? OperatorColour::orange
                  : kind == QLatin1String("SHUN") ? OperatorColour::purple
                                                  : OperatorColour::red;
    return spec;
}

OperatorCommandRun StaffPanel::run(const QString &kind, const QStringList &values)
{
    // An index past the end of the list gives an empty string, so a short list reads as blank
    // fields.
    auto value = [&values](int i) { return values.value(i).trimmed(); };
    const QString target = value(0);
    const bool kill = kind == QLatin1String("KILL");
    // The reason is the second field of KILL but the third of a ban, where the duration sits
    // between.
    const QString reason = kill ? value(1) : value(2);
    // The default result has closeDialog false and no notice, so the dialog just stays open.
    if (target.isEmpty() || (!kill && reason.isEmpty()))
        return {};
    // An emptied reason or duration is passed as absent, not as an empty text.
    const bool sent = kill ? m_irc.killUser(target, presentText(reason))
                           : m_irc.sendServerBan(kind, target, presentText(value(1)), reason);
    if (!sent)
        return {{false, OperatorTexts::notSent(kind)}, {}};
    // Recorded only after the send succeeded and before the signal, so a listener that reads the
    // history finds the new row first.
    m_history.prepend({kind, target, reason, m_clock().toLocalDateTime()});
    Q_EMIT changed();
    return {{true, {}}, {}};
}

InformationRun StaffPanel::quickAction(const QString &command)
{
    static const QHash<QString, QString> notices{
        {QStringLiteral("REHASH"), QStringLiteral("Recargando configuración del servidor...")},
        {QStringLiteral("LINKS"), QStringLiteral("Solicitando lista de servidores...")},
        {QStringLiteral("MAP"), QStringLiteral("Solicitando mapa de red...")},
        {QStringLiteral("LUSERS"), QStringLiteral("Solicitando estadísticas...")},
    };
    // The table doubles as the list of accepted commands: any other word sends nothing and returns
    // an empty run.
    if (!notices.contains(command))
        return {};
    InformationRun run = runInformationCommand(m_irc, command);
    // A line that went out says what it does; the reply opens in its results dialog.
    if (!run.resultsTitle.isEmpty())
        run.notice = {notices.value(command), 4000};
    return run;
}

QString StaffPanel::idleText(int s)
{
    if (s < 60)
        return QStringLiteral("%1s").arg(s);
    if (s < 3600)
        return QStringLiteral("%1m %2s").arg(s / 60).arg(s % 60);
    // The seconds are dropped from an hour on: 3725 gives "1h 2m".
    return QStringLiteral("%1h %2m").arg(s / 3600).arg((s % 3600) / 60);
}

QString StaffPanel::timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// The first three rows and the channels are always present, with a question mark or "Ninguno" for
// what is unknown. Server info, sign-on time and idle time get a row only when the user has them,
// and idle time also needs showIdle.
QList<QPair<QString, QString>> StaffPanel::cardRows(const IRCUser &u, bool showIdle)
{
    auto known = [](const std::optional<QString> &v) {
        return v && !v->isEmpty() ? *v : QStringLiteral("?");
    };
    QList<QPair<QString, QString>> rows{
        {QStringLiteral("Usuario@Host"), known(u.username) + u'@' + known(u.host)},
        {QStringLiteral("Nombre real"), known(u.realname)},
        {QStringLiteral("Servidor"), known(u.server)},
    };
    if (u.serverInfo && !u.serverInfo->isEmpty())
        rows.append({QStringLiteral("Info servidor"), *u.serverInfo});
    rows.append({QStringLiteral("Canales"), u.channels.isEmpty()
                                                ? QStringLiteral("Ninguno")
                                                : u.channels.join(QStringLiteral(", "))});
    if (u.signonTime)
        rows.append({QStringLiteral("Conectado desde"), timeText(u.signonTime->toLocalDateTime())});
    if (u.idleSeconds && showIdle)
        rows.append({QStringLiteral("Inactivo"), idleText(*u.idleSeconds)});
    return rows;
}
