/*
 * Reads channel rights from IRC signs, maps conference room names to channels, and asks the server
 * which sign a nick holds. ChannelSignProbe sends a WHO, runs the matching entry through
 * signFromWhoStatus and emits answered, or gives an empty sign on timeout. Its m_handle is set
 * only while a question is pending.
 */
#include "state/rooms/call_gate.h"

#include "services/irc/irc_service.h"

#include <QRegularExpression>
#include <QTimer>

namespace CallGate {

bool givesRights(const QString &signs)
{
    // "+" is missing on purpose of the rule: on its own it gives no rights, though
    // signFromWhoStatus reports it.
    static const QString rights = QStringLiteral("~@&%!h");
    for (const QChar c : signs) {
        if (rights.contains(c))
            return true;
    }
    return false;
}

QString signFromWhoStatus(const QString &status)
{
    // The order is the ranking: "H+@" gives "@", not "+".
    for (const QChar c : QStringLiteral("~@&%!h+")) {
        if (status.contains(c))
            return QString(c);
    }
    return {};
}

std::optional<QString> conferenceChannel(const QString &room)
{
    // The greedy group keeps inner underscores: "channel_rock_fm_12" gives "#rock_fm".
    static const QRegularExpression pattern(QStringLiteral("^channel_(.+)_\\d+$"));
    const QRegularExpressionMatch m = pattern.match(room);
    if (!m.hasMatch())
        return std::nullopt;
    return QLatin1Char('#') + m.captured(1);
}

} // namespace CallGate

ChannelSignProbe::ChannelSignProbe(IRCService &irc, QObject *parent)
    : QObject(parent)
    , m_irc(irc)
{}

ChannelSignProbe::~ChannelSignProbe()
{
    if (m_handle)
        m_irc.whoEndListeners.remove(*m_handle);
}

void ChannelSignProbe::start(const QString &channel, const QString &ownNick, int timeoutMs)
{
    const QString wanted = IRCService::normalizeChannel(channel);
    // Registered before the WHO is sent, so the answer cannot be missed.
    m_handle = m_irc.whoEndListeners.add(
        this, [this, wanted, ownNick](const QString &mask, const QList<WhoEntry> &entries) {
            if (!m_handle || mask != wanted)
                return;
            QString sign;
            for (const WhoEntry &e : entries) {
                if (e.nick.compare(ownNick, Qt::CaseInsensitive) == 0) {
                    sign = CallGate::signFromWhoStatus(e.status);
                    break;
                }
            }
            finish(sign);
        });
    m_irc.sendWho(channel);
    QTimer::singleShot(timeoutMs, this, [this] { finish(QString()); });
}

void ChannelSignProbe::finish(const QString &sign)
{
    // Answer and timeout both end here; whichever comes second finds no handle and emits nothing.
    if (!m_handle)
        return;
    m_irc.whoEndListeners.remove(*m_handle);
    m_handle.reset();
    Q_EMIT answered(sign);
}
