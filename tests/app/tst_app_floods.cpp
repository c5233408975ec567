// Floods against the whole client: the app state and the chat screen showing the channel, fed by
// the scripted peer. After each flood the client answers PING within a generous bound, its
// memory grows within a bound, and the window did bounded work for it (no model resets of the
// message list or the member panel, member panel updates paced, not one per line, and never a
// read of the whole member list).
#include "app/app_root.h"
#include "screens/chat/chat_screen.h"
#include "state/chat/messages_notifier.h"
#include "screens/channel/jump_to_latest_button.h"
#include "screens/chat/member_panel.h"
#include "screens/chat/sidebar_panel.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "support/irc_test_kit.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/theme.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <memory>

namespace {

// Generous for a loaded machine and the sanitizer build; a flood that does whole-list work per
// line takes many times longer.
#if defined(__SANITIZE_ADDRESS__)
#define TERTULIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TERTULIX_ASAN 1
#endif
#endif
#ifdef TERTULIX_ASAN
constexpr int kPingBoundMs = 60000;
constexpr qint64 kRssBoundBytes = 768LL * 1024 * 1024;
#else
constexpr int kPingBoundMs = 20000;
constexpr qint64 kRssBoundBytes = 200LL * 1024 * 1024;
#endif

const QString kChannel = QStringLiteral("#sala");

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

IRCTimings quietTimings()
{
    IRCTimings t;
    t.connectTimeoutMs = 3000;
    t.registrationTimeoutMs = 5000;
    t.pingIntervalMs = 600000;
    t.watchdogIntervalMs = 600000;
    t.namesRefreshFirstMs = t.namesRefreshSecondMs = t.namesRefreshThirdMs = 600000;
    t.whoAfterNamesMs = 600000;
    return t;
}

// Counts what a list model was told: resets, and rows inserted, removed and changed.
struct ModelCounts
{
    int resets = 0;
    int insertions = 0;
    int removals = 0;
    int changes = 0;

    void watch(QAbstractItemModel *model, QObject *context)
    {
        QObject::connect(model, &QAbstractItemModel::modelReset, context, [this] { ++resets; });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, context,
                         [this] { ++insertions; });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, context, [this] { ++removals; });
        QObject::connect(model, &QAbstractItemModel::dataChanged, context, [this] { ++changes; });
    }
    int updates() const { return resets + insertions + removals + changes; }
};

} // namespace

class TestAppFloods : public QObject
{
    Q_OBJECT

    TempHome m_home;
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    ScriptedChatClient m_client;
    int m_pings = 0;

    ChatScreen *chat() const { return m_client.chat(); }
    MessageListView *list() const { return chat()->findChild<MessageListView *>(); }

    // The peer's PING comes after every flood line; its answer shows the client read them all
    // and is free again.
    qint64 pingAnsweredAfterMs()
    {
        const QString token = QStringLiteral("vivo-%1").arg(++m_pings);
        m_peer->takeNewLines();
        QElapsedTimer clock;
        clock.start();
        m_peer->send(QStringLiteral("PING :") + token);
        if (!m_peer->waitForLine(QStringLiteral("PONG :") + token, kPingBoundMs))
            return -1;
        return clock.elapsed();
    }

    // The client logged in with `caps`, in #sala with Bob, the channel open on the chat screen.
    void enterChannel(const QStringList &caps)
    {
        m_peer->autoRegister(QStringLiteral("peer.test"), true, caps);
        AppState::Options o = ScriptedChatClient::options(*m_peer, m_home);
        o.irc.network->defaultChannel = kChannel;
        o.irc.timings = quietTimings();
        o.themes = UiTheme::themeList();
        QVERIFY(m_client.open(std::move(o), {1200, 800}));
        QCOMPARE(m_client.login(*m_peer), QString());
        m_peer->send(QStringLiteral(":Ana!a@h JOIN ") + kChannel);
        m_peer->send(QStringLiteral(":peer.test 353 Ana = #sala :Ana @Bob"));
        m_peer->send(QStringLiteral(":peer.test 366 Ana #sala :End of /NAMES list."));
        QVERIFY(pingThrough(*m_peer));
        chat()->screenState().selectConversation(kChannel);
        QTRY_COMPARE(chat()->shownKey(), kChannel.toLower());
        QTRY_VERIFY(chat()->memberPanel()->model()->rowCount() >= 3);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void init()
    {
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
    }

    void cleanup()
    {
        m_client.close();
        m_peer.reset();
    }

    // Lines of the open channel reach the list as appended rows, never as a reset; the rows
    // already laid out stay, and the oldest leave as the store cuts them.
    void chatLinesFloodTheOpenChannel_data()
    {
        QTest::addColumn<bool>("withIds");
        QTest::addColumn<int>("burst"); // lines sent before waiting for them to show; 0: all
        QTest::newRow("plain lines at once") << false << 0;
        QTest::newRow("lines with ids in bursts") << true << 300;
    }
    void chatLinesFloodTheOpenChannel()
    {
        QFETCH(bool, withIds);
        QFETCH(int, burst);
        enterChannel({});
        ModelCounts rows;
        rows.watch(list()->model(), this);
        ModelCounts members;
        members.watch(chat()->memberPanel()->model(), this);
        const quint64 memberRevision = m_client.app->irc().chat(kChannel)->memberRevision.value;
        const qint64 rss = residentBytes();
        QByteArray flood;
        constexpr int kLines = 10000;
        auto lastRow = [this] {
            const MessageModel *model = list()->model();
            return model->rowCount() ? model->item(model->rowCount() - 1)->message.message
                                     : QString();
        };
        for (int i = 0; i < kLines; ++i) {
            flood += ((withIds ? QStringLiteral("@msgid=tormenta-%1 ").arg(i) : QString()) +
                      QStringLiteral(":Bob!b@h PRIVMSG #sala :línea %1 de la tormenta\r\n").arg(i))
                         .toUtf8();
            if (burst > 0 && (i + 1) % burst == 0) {
                m_peer->sendRaw(flood);
                flood.clear();
                QTRY_COMPARE_WITH_TIMEOUT(
                    lastRow(), QStringLiteral("línea %1 de la tormenta").arg(i), kPingBoundMs);
            }
        }
        m_peer->sendRaw(flood);
        const qint64 ms = pingAnsweredAfterMs();
        qInfo("10,000 lines: PING after %lld ms, %d resets, %d inserts, %d changes", ms,
              rows.resets, rows.insertions, rows.changes);
        QVERIFY2(ms >= 0, "no PONG within the bound");
        QTRY_VERIFY(list()->model()->rowCount() > 0);
        QTRY_COMPARE(list()->model()->item(list()->model()->rowCount() - 1)->message.message,
                     QStringLiteral("línea %1 de la tormenta").arg(kLines - 1));
        QCOMPARE(rows.resets, 0);
        // The list holds what the store kept of the channel, in its order.
        QStringList held;
        for (const ChatMessage &m : m_client.app->messages().messages()) {
            if (m.channel.compare(kChannel, Qt::CaseInsensitive) == 0 && !m.isSystem)
                held.append(m.message);
        }
        QStringList listed;
        for (int r = 0; r < list()->model()->rowCount(); ++r) {
            if (!list()->model()->item(r)->message.isSystem)
                listed.append(list()->model()->item(r)->message.message);
        }
        QCOMPARE(listed.size(), held.size());
        QCOMPARE(listed, held);
        QVERIFY(residentBytes() - rss < kRssBoundBytes);
        // The sender is a known member: only the first line, which tells its host, is a change
        // of the member list.
        const ChatChannel *c = m_client.app->irc().chat(kChannel);
        QVERIFY(c->membersChangedSince(memberRevision));
        QCOMPARE(c->membersChangedSince(memberRevision)->size(), 1);
        QCOMPARE(members.updates(), 0);
    }

    // Lines that come one a turn, as a server passes a flood on at its own pace, reach the list
    // in their order with none lost, at most one batch a frame, and each batch brings the list
    // up to the newest line read; the last one shows once they stop.
    void linesAtTheServersPaceShowAFrameAtATime()
    {
        enterChannel({});
        MessageModel *model = list()->model();
        int batches = 0;
        QStringList shown;
        QStringList faults;
        QObject scope;
        connect(model, &QAbstractItemModel::rowsInserted, &scope,
                [&](const QModelIndex &, int first, int last) {
                    ++batches;
                    for (int r = first; r <= last; ++r) {
                        const ChatMessage &m = model->item(r)->message;
                        if (m.isSystem)
                            continue;
                        if (m.message != QStringLiteral("paso %1").arg(shown.size()))
                            faults.append(QStringLiteral("«%1» en el lugar %2")
                                              .arg(m.message)
                                              .arg(shown.size()));
                        shown.append(m.message);
                    }
                    const QString newest =
                        m_client.app->irc().chat(kChannel)->messages.last().message;
                    if (newest != shown.value(shown.size() - 1))
                        faults.append(QStringLiteral("«%1» leída y no mostrada").arg(newest));
                });
        constexpr int kLines = 150;
        int sent = 0;
        QTimer pace;
        connect(&pace, &QTimer::timeout, &scope, [&] {
            if (sent < kLines)
                m_peer->send(QStringLiteral(":Bob!b@h PRIVMSG #sala :paso %1").arg(sent++));
        });
        QElapsedTimer clock;
        clock.start();
        pace.start(4);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), kLines, kPingBoundMs);
        const qint64 elapsed = clock.elapsed();
        pace.stop();
        QCOMPARE(faults, QStringList());
        QCOMPARE(shown.last(), QStringLiteral("paso %1").arg(kLines - 1));
        // A batch a frame at most, however slowly the machine let the lines come.
        qInfo("%d lines in %lld ms: %d batches", kLines, elapsed, batches);
        QVERIFY2(batches <= elapsed / ChatScreen::kLineFrameMs + 2,
                 qPrintable(QStringLiteral("%1 batches in %2 ms").arg(batches).arg(elapsed)));
        QTRY_VERIFY(list()->rowsView()->isAtBottom());
    }

    // Scrolled up in a channel whose held lines are at their limit: the jump button counts
    // every line that comes, and the count never falls while the oldest lines are cut to make
    // room; the button takes the user back down and goes.
    void jumpButtonCountsTheLinesOfAFullChannel()
    {
        enterChannel({});
        int sent = 0;
        auto lastRow = [this] {
            const MessageModel *model = list()->model();
            return model->rowCount() ? model->item(model->rowCount() - 1)->message.message
                                     : QString();
        };
        auto sendLines = [&](int count) {
            QByteArray lines;
            for (int i = 0; i < count; ++i, ++sent)
                lines += QStringLiteral("@msgid=lleno-%1 :Bob!b@h PRIVMSG #sala :línea %1\r\n")
                             .arg(sent)
                             .toUtf8();
            m_peer->sendRaw(lines);
            QTRY_COMPARE_WITH_TIMEOUT(lastRow(), QStringLiteral("línea %1").arg(sent - 1),
                                      kPingBoundMs);
        };
        // Close to the limit of held lines.
        while (sent < MessagesNotifier::kMaxMessages - 20)
            sendLines(std::min(500, MessagesNotifier::kMaxMessages - 20 - sent));
        QCOMPARE(chat()->jumpToLatest()->count(), 0);

        QWidget *rows = list()->rowsView()->viewport();
        for (int i = 0; i < 10; ++i) {
            const QPoint at = rows->rect().center();
            QWheelEvent wheel(at, rows->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(rows, &wheel);
        }
        QTRY_VERIFY(chat()->newMessageTracker().scrolledAway);
        const int away = sent;
        const qsizetype heldBefore = m_client.app->messages().messages().size();
        int shown = 0;
        for (int burst = 0; burst < 8; ++burst) {
            sendLines(5);
            QTRY_COMPARE(chat()->jumpToLatest()->count(), sent - away);
            QVERIFY(chat()->jumpToLatest()->count() > shown);
            shown = chat()->jumpToLatest()->count();
        }
        // The oldest lines were cut meanwhile.
        QVERIFY(m_client.app->messages().messages().size() < heldBefore);
        QVERIFY(chat()->jumpToLatest()->isVisible());
        QCOMPARE(chat()->jumpToLatest()->accessibleDescription(),
                 QStringLiteral("40 mensajes nuevos"));

        QTest::mouseClick(chat()->jumpToLatest(), Qt::LeftButton);
        QTRY_VERIFY(!chat()->jumpToLatest()->isVisible());
        QCOMPARE(chat()->jumpToLatest()->count(), 0);
        QTRY_VERIFY(!chat()->newMessageTracker().scrolledAway);
        // At the newest line, however the rows on the way changed the list's length.
        QTRY_VERIFY_WITH_TIMEOUT(list()->rowsView()->isAtBottom(), 5000);
        const QModelIndex newest = list()->model()->index(list()->model()->rowCount() - 1, 0);
        QVERIFY(list()->rowsView()->viewport()->rect().intersects(
            list()->rowsView()->visualRect(newest)));
    }

    // A change of a sender's sign reaches the rows of that sender, and only theirs, in a
    // channel whose member changes are otherwise many.
    void signChangesReachTheSendersRows()
    {
        enterChannel({});
        m_peer->send(QStringLiteral(":Eva!e@h JOIN #sala"));
        m_peer->send(QStringLiteral(":Bob!b@h PRIVMSG #sala :soy operador"));
        m_peer->send(QStringLiteral(":Eva!e@h PRIVMSG #sala :yo no"));
        QVERIFY(pingThrough(*m_peer));
        MessageModel *model = list()->model();
        auto signOf = [model](const QString &text) {
            for (int r = 0; r < model->rowCount(); ++r) {
                if (model->item(r)->message.message == text)
                    return model->item(r)->values.rolePrefix;
            }
            return QStringLiteral("?");
        };
        QTRY_COMPARE(signOf(QStringLiteral("soy operador")), QStringLiteral("@"));
        QCOMPARE(signOf(QStringLiteral("yo no")), QString());
        ModelCounts rows;
        rows.watch(model, this);
        QByteArray joins;
        for (int i = 0; i < 300; ++i)
            joins += QStringLiteral(":j%1!u@h JOIN #sala\r\n").arg(i).toUtf8();
        m_peer->sendRaw(joins);
        m_peer->send(QStringLiteral(":Bob!b@h MODE #sala -o+v Bob Eva"));
        QVERIFY(pingThrough(*m_peer));
        QTRY_COMPARE(signOf(QStringLiteral("yo no")), QStringLiteral("+"));
        QCOMPARE(signOf(QStringLiteral("soy operador")), QString());
        QCOMPARE(rows.resets, 0);
    }

    // Joins, a huge NAMES and a huge WHO for the open channel: the member panel follows with
    // few updates, never reading or sorting the whole list again, and the client stays free.
    void memberFloodsTheOpenChannel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("members");
        QTest::newRow("20,000 joins") << QStringLiteral("join") << 20000;
        QTest::newRow("NAMES of 50,000") << QStringLiteral("names") << 50000;
        QTest::newRow("30,000 WHO replies") << QStringLiteral("who") << 30000;
    }
    void memberFloodsTheOpenChannel()
    {
        QFETCH(QString, kind);
        QFETCH(int, members);
        enterChannel({QStringLiteral("multi-prefix"), QStringLiteral("userhost-in-names")});
        ModelCounts memberRows;
        memberRows.watch(chat()->memberPanel()->model(), this);
        ModelCounts messageRows;
        messageRows.watch(list()->model(), this);
        const int builds = chat()->memberIndex().fullBuilds();
        const qint64 rss = residentBytes();
        QByteArray flood;
        if (kind == QLatin1String("join")) {
            for (int i = 0; i < members; ++i)
                flood += QStringLiteral(":u%1!u@h%1 JOIN #sala\r\n").arg(i).toUtf8();
        } else if (kind == QLatin1String("names")) {
            constexpr int kPerLine = 500;
            for (int from = 0; from < members; from += kPerLine) {
                QString line = QStringLiteral(":peer.test 353 Ana = #sala :");
                for (int i = from; i < from + kPerLine; ++i)
                    line += QStringLiteral("+vu%1!u@h ").arg(i);
                flood += line.toUtf8() + "\r\n";
            }
            flood += ":peer.test 366 Ana #sala :End of /NAMES list.\r\n";
        } else {
            m_client.app->irc().sendRaw(QStringLiteral("WHO #sala"));
            for (int i = 0; i < members; ++i)
                flood += QStringLiteral(":peer.test 352 Ana #sala u h%1 peer.test u%1 H%2 :0 U "
                                        "%1\r\n")
                             .arg(i)
                             .arg(i % 5 ? QString() : QStringLiteral("@"))
                             .toUtf8();
            flood += ":peer.test 315 Ana #sala :End of /WHO list.\r\n";
        }
        m_peer->sendRaw(flood);
        const qint64 ms = pingAnsweredAfterMs();
        const ChatChannel *c = m_client.app->irc().chat(kChannel);
        QTRY_VERIFY_WITH_TIMEOUT(chat()->memberPanel()->model()->rowCount() > members / 2,
                                 kPingBoundMs);
        const int fullBuilds = chat()->memberIndex().fullBuilds() - builds;
        qInfo("%s: PING after %lld ms, member panel: %d full builds, %d resets %d inserts "
              "%d removals %d changes; rows %d, RSS +%lld MB",
              qPrintable(kind), ms, fullBuilds, memberRows.resets, memberRows.insertions,
              memberRows.removals, memberRows.changes, chat()->memberPanel()->model()->rowCount(),
              (residentBytes() - rss) >> 20);
        QVERIFY2(ms >= 0, "no PONG within the bound");
        QCOMPARE(fullBuilds, 0);
        QCOMPARE(memberRows.resets, 0);
        QVERIFY2(memberRows.updates() < members / 10, "member panel updated per member");
        QVERIFY(c);
        if (kind != QLatin1String("who"))
            QVERIFY(c->users.size() >= qsizetype(members));
        QVERIFY(residentBytes() - rss < kRssBoundBytes);
        QCOMPARE(messageRows.resets, 0);

        // Chat lines in the channel so filled leave its member list alone.
        QByteArray lines;
        for (int i = 0; i < 5000; ++i)
            lines += QStringLiteral(":u%1!u@h PRIVMSG #sala :hola %1\r\n").arg(i).toUtf8();
        m_peer->sendRaw(lines);
        const qint64 chatMs = pingAnsweredAfterMs();
        qInfo("then 5,000 lines: PING after %lld ms", chatMs);
        QVERIFY2(chatMs >= 0, "no PONG within the bound");
        QCOMPARE(messageRows.resets, 0);
        QCOMPARE(chat()->memberIndex().fullBuilds() - builds, 0);
    }

    // Private lines from 6,000 senders: a conversation each, listed and measured, yet the
    // screen's kept text widths stay bounded.
    void privateSendersKeepTheWidthsBounded()
    {
        enterChannel({});
        QByteArray flood;
        for (int i = 0; i < 6000; ++i)
            flood += QStringLiteral(":remitente%1!u@h PRIVMSG Ana :hola\r\n").arg(i).toUtf8();
        m_peer->sendRaw(flood);
        const qint64 ms = pingAnsweredAfterMs();
        qInfo("6,000 private senders: PING after %lld ms", ms);
        QVERIFY2(ms >= 0, "no PONG within the bound");
        QTRY_VERIFY_WITH_TIMEOUT(m_client.app->irc().chat(QStringLiteral("remitente5999")),
                                 kPingBoundMs);
        // The screen catches up: its sidebar lists (and has measured) every conversation.
        SidebarListView *side = chat()->findChild<SidebarListView *>();
        QTRY_VERIFY_WITH_TIMEOUT(side->sidebarModel()->entries().size() > 6000, kPingBoundMs);
        chat()->rebuildNow();
        qInfo("kept widths: %lld", chat()->widthCacheSize());
        QVERIFY2(chat()->widthCacheSize() <= ChatScreen::kMaxWidthCacheEntries + 1,
                 qPrintable(QString::number(chat()->widthCacheSize())));
    }
};

QTEST_MAIN(TestAppFloods)
#include "tst_app_floods.moc"
