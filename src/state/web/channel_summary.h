#pragma once

#include "base/clock.h"
#include "models/chat_message.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AppState;
class AssistantProxy;
class QTimer;

struct ChannelSummaryTimings
{
    qint64 minGapMs = 600'000; // between automatic requests, and between summaries shown
    int afterReconnectMs = 6000;
};

// The channel summary of the assistant proxy, one per app run: one request at a time, the last
// 40 lines of talk and at most their last 4500 characters, an automatic request at most once
// every ten minutes.
class ChannelSummary : public QObject
{
    Q_OBJECT
public:
    ChannelSummary(AssistantProxy &proxy, ChannelSummaryTimings timings = {},
                   Clock clock = systemClock(), QObject *parent = nullptr);

    // The answer, or none: busy, fewer than 5 lines, an automatic request too soon, the proxy
    // not available, or any failure of the request.
    QCoro::Task<std::optional<QString>> request(QString channel, QStringList lines, bool force);
    bool busy() const { return m_busy; }

    // The channel's talk in memory as "<nick>: <text>", the last 40 (channel letter case
    // ignored, system lines left out), in arrival order.
    static QStringList transcript(const QList<ChatMessage> &messages, const QString &channel);
    static QString prompt(const QString &channel, const QStringList &lines);

    static constexpr int kMaxLines = 40;
    static constexpr int kMaxChars = 4500;
    static constexpr int kMinLines = 5;
    static constexpr int kMinLinesAutomatic = 8;

    const ChannelSummaryTimings &timings() const { return m_timings; }
    const Clock &clock() const { return m_clock; }

private:
    AssistantProxy &m_proxy;
    ChannelSummaryTimings m_timings;
    Clock m_clock;
    bool m_busy = false;
    std::optional<Timestamp> m_lastRequest;
};

// The chat screen's side of the summary: "/resumen" for the open channel, and the summary of
// what was missed, 6 s after each reconnection (not the first connection), unless one was
// shown in the last ten minutes. Tied to the screen that owns it.
class ChannelSummaryFlow : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<std::optional<QString>()> openConversation;
        // The screen's floating notice: text, milliseconds.
        std::function<void(const QString &, int)> notice;
    };
    ChannelSummaryFlow(AppState &app, Hooks hooks, QObject *parent);

    void requestManual();
    void autoSummary();
    void onConnected();
    int connectCount() const { return m_connectCount; }

private:
    QCoro::Task<> runManual();
    QCoro::Task<> runAutomatic();
    ChannelSummary &summary();

    AppState &m_app;
    Hooks m_hooks;
    std::optional<Timestamp> m_lastShown;
    int m_connectCount = 0;
    QTimer *m_autoTimer;
};
