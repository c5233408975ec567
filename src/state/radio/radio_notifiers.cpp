#include "state/radio/radio_notifiers.h"

#include "base/app_error.h"
#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/app/app_start.h"

#include <QPointer>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <algorithm>

RadioStatusNotifier::RadioStatusNotifier(QNetworkAccessManager *network, QString webApiBase,
                                         RadioStatusTimings timings, QObject *parent)
    : ValueNotifier({}, parent)
    , m_network(network)
    , m_base(std::move(webApiBase))
    , m_timings(timings)
{
    connect(&m_refreshTimer, &QTimer::timeout, this,
            [this] { StartUp::runDetached(refresh(false), QStringLiteral("RadioStatus")); });
}

RadioStatusNotifier::~RadioStatusNotifier()
{
    m_refreshTimer.stop();
}

QCoro::Task<> RadioStatusNotifier::refresh(bool showLoading)
{
    if (!m_network || m_inFlight)
        co_return;
    if (showLoading) {
        RadioStatusState s = value();
        s.loading = true;
        s.error.reset();
        set(std::move(s));
    }
    m_inFlight = true;
    QPointer<RadioStatusNotifier> self(this);
    QString error;
    std::optional<RadioStatus> status;
    try {
        status = co_await RadioWeb::fetchStatus(*m_network, m_base, m_timings.timeoutMs);
    } catch (const AppError &e) {
        error = e.message();
    }
    if (!self)
        co_return;
    m_inFlight = false;
    RadioStatusState s = value();
    s.loading = false;
    if (status) {
        s.status = std::move(status);
        s.error.reset();
        s.lastUpdated = Timestamp::now();
    } else {
        TLOG(QStringLiteral("⚠️ [RadioStatus] No se pudo leer el estado de la radio: %1")
                 .arg(error));
        s.error = error;
    }
    set(std::move(s));
}

void RadioStatusNotifier::startPolling()
{
    if (m_refreshTimer.isActive())
        return;
    m_refreshTimer.start(m_timings.pollMs);
    StartUp::runDetached(refresh(), QStringLiteral("RadioStatus"));
}

void RadioStatusNotifier::stopPolling()
{
    m_refreshTimer.stop();
}

LiveDjNotifier::LiveDjNotifier(QObject *parent)
    : ValueNotifier(std::nullopt, parent)
{}

namespace {

std::optional<QString> cleanName(const std::optional<QString> &name)
{
    if (!name || name->trimmed().isEmpty())
        return std::nullopt;
    return name->trimmed();
}

} // namespace

void LiveDjNotifier::setFromStatus(const std::optional<QString> &name)
{
    m_statusName = cleanName(name);
    recompute();
}

void LiveDjNotifier::onBotEvent(const RadioBotLines::DjPresenceEvent &event)
{
    if (event.kind == RadioBotLines::DjPresenceEvent::onAir)
        m_botName = cleanName(event.name);
    else
        m_botName.reset();
    recompute();
}

bool LiveDjNotifier::isLiveDj(const QString &nick) const
{
    return value() && !nick.trimmed().isEmpty() &&
           value()->compare(nick.trimmed(), Qt::CaseInsensitive) == 0;
}

void LiveDjNotifier::recompute()
{
    std::optional<QString> next = m_statusName ? m_statusName : m_botName;
    if (next == value())
        return;
    set(std::move(next));
}

QString SongSocialNotifier::songTitleOf(const RadioStatus &status)
{
    const QString nowPlaying = status.nowPlaying.trimmed();
    if (!nowPlaying.isEmpty())
        return nowPlaying;
    QStringList parts;
    for (const QString &part : {status.artist.trimmed(), status.title.trimmed()}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" - "));
}

QString SongSocialNotifier::songKeyOf(const QString &title)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QString normal = title.toLower().trimmed().replace(whiteSpace, QStringLiteral(" "));
    const QByteArray digest =
        QCryptographicHash::hash(normal.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(digest.left(kSongKeyLength));
}

QString SongSocialNotifier::reactionSummary(const QString &title, const SongReactions &reactions)
{
    QList<std::pair<QString, qsizetype>> counts;
    QSet<QString> listeners;
    for (auto it = reactions.cbegin(); it != reactions.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        counts.append({it.key(), it.value().size()});
        listeners.unite(it.value());
    }
    if (counts.isEmpty())
        return {};
    // Most chosen first; equal counts in a fixed order so every client writes the same line.
    std::sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QStringList parts;
    for (const auto &[emoji, n] : counts)
        parts.append(QStringLiteral("%1 %2").arg(emoji).arg(n));
    const QString who = listeners.size() == 1 ? QStringLiteral("1 oyente")
                                              : QStringLiteral("%1 oyentes").arg(listeners.size());
    return QStringLiteral("🎵 Fin de «%1» — %2 (%3 reaccionaron)")
        .arg(title, parts.join(QStringLiteral(" · ")), who);
}

SongSocialNotifier::SongSocialNotifier(IRCService &service, RadioStatusNotifier &radio,
                                       QObject *parent)
    : ValueNotifier({}, parent)
    , m_service(service)
    , m_radio(radio)
{
    SongSocialState initial;
    const std::optional<RadioStatus> &status = radio.value().status;
    if (status && status->ok) {
        const QString title = songTitleOf(*status);
        if (!title.isEmpty()) {
            initial.songKey = songKeyOf(title);
            initial.songTitle = title;
        }
    }
    set(std::move(initial));

    service.songTagsListeners.add(this, [this](const QString &channel, const QString &nick,
                                               const QHash<QString, QString> &tags) {
        songTagsReceived.notify(channel, nick, tags);
    });
    QObject::connect(&radio, &StateNotifier::changed, this, [this] { onStatus(); });
}

SongSocialNotifier::~SongSocialNotifier()
{
    m_rebroadcastTimer.stop();
    m_closeTimer.stop();
}

void SongSocialNotifier::onStatus()
{
    const std::optional<RadioStatus> &status = m_radio.value().status;
    if (!status || !status->ok)
        return;
    const QString title = songTitleOf(*status);
    if (title.isEmpty())
        return;
    const QString key = songKeyOf(title);
    if (value().songKey == key)
        return;
    if (value().songKey) {
        const QString summary =
            reactionSummary(value().songTitle, value().reactions.value(*value().songKey));
        if (!summary.isEmpty())
            m_service.addSystemMessage(status->channel, summary);
    }
    SongSocialState next;
    next.songKey = key;
    next.songTitle = title;
    if (value().reactions.contains(key))
        next.reactions.insert(key, value().reactions.value(key));
    next.poll = value().poll;
    set(std::move(next));
}
