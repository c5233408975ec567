#pragma once

#include "base/clock.h"
#include "services/web/nick_style_api.h"
#include "state/app/state_notifier.h"

#include <QHash>
#include <QSet>
#include <QTimer>
#include <functional>

class IRCService;
class QNetworkAccessManager;

// Other users' nick styles, fetched in batches from the web API and kept in memory; and the
// periodic publishing of the own style and presence. Lookups never wait: a nick not fetched in
// the last 15 s joins the batch that leaves 200 ms after the first ask. One style GET travels
// at a time; what is asked meanwhile waits for the next.
class NickStyleNotifier : public StateNotifier
{
    Q_OBJECT
public:
    struct Timings
    {
        int batchMs = 200;
        int freshMs = 15000;
        int tickMs = 30000;
    };
    using OwnStyleSource = std::function<NickStyleApi::OwnStyle()>;
    // Nicks to refresh on a tick (recent senders, then the current channel's members).
    using RefreshSource = std::function<QStringList()>;

    NickStyleNotifier(IRCService &irc, QNetworkAccessManager &network, Clock clock = systemClock(),
                      QObject *parent = nullptr);
    NickStyleNotifier(IRCService &irc, QNetworkAccessManager &network, Timings timings,
                      Clock clock = systemClock(), QObject *parent = nullptr);

    const QHash<QString, NickStyle> &value() const { return m_styles; }
    // The cached style (none when never answered); asks for it when not fresh.
    std::optional<NickStyle> styleFor(const QString &nick);
    void queueFetch(const QString &nick);
    void refreshStyles(const QStringList &nicks);
    void setLetters(const QString &nick, const QList<qint64> &letters);
    void forget(const QString &nick) { m_lastFetch.remove(nick.toLower()); }

    void setOwnStyleSource(OwnStyleSource source) { m_ownStyle = std::move(source); }
    void setRefreshSource(RefreshSource source) { m_refresh = std::move(source); }
    // While it answers true the own presence is not published (the user hid it).
    void setPresenceHiddenSource(std::function<bool()> source)
    {
        m_presenceHidden = std::move(source);
    }
    void periodicTick();
    void publishOffline();
    void onUserGone(const QString &nick);
    // The own style after the user changed it; the own nick is fetched again next time.
    void publishOwnNickStyle();

    bool fetchRunning() const { return m_getRunning; }

private:
    void flushPending();
    void publishHiddenStyle();
    NickStyleApi::OwnStyle ownStyleNow() const;
    // A style worth sending (not all defaults) that differs from the one last sent.
    bool ownStyleDue(const NickStyleApi::OwnStyle &style, const QString &hash) const;
    void startNext();
    void merge(const QHash<QString, NickStyle> &answer, Timestamp at);
    qint64 nowSeconds() const { return m_clock().millis() / 1000; }

    QString apiBase() const;

    IRCService &m_irc;
    QNetworkAccessManager &m_network;
    Timings m_timings;
    Clock m_clock;
    OwnStyleSource m_ownStyle;
    RefreshSource m_refresh;
    std::function<bool()> m_presenceHidden;
    QHash<QString, NickStyle> m_styles;
    QHash<QString, Timestamp> m_lastFetch;
    QSet<QString> m_pending;
    QSet<QString> m_inFlight;
    QStringList m_waitingQueued;  // a batch that waits for the GET in flight
    QStringList m_waitingRefresh; // a refresh that waits likewise
    bool m_getRunning = false;
    QTimer m_batch;
    QTimer m_tick;

    bool m_publishedOnline = false;
    NickStyleApi::OwnStyle m_lastPublished;
    std::optional<QString> m_lastHash;
    bool m_publishedStyle = false;
};
