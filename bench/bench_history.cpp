// Message history: save, load and search with 2000 messages per chat over several chats, and
// how long a save holds up the event loop. The stores cap what they keep (500 per chat file,
// 1500 to 2000 in the saved list), so the raw encode/parse of 2000 are measured separately.
#include "services/irc/irc_service.h"
#include "state/app/atomic_file.h"
#include "state/app/preference_store.h"
#include "state/history/chat_history.h"
#include "state/history/message_history_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

constexpr int kChats = 5;
constexpr int kPerChat = 2000;
constexpr qint64 kBaseMs = 1'700'000'000'000;
const QString kHost = QStringLiteral("irc.parlanet.example");

QString chatName(int c)
{
    return c == 0 ? QStringLiteral("bea") : QStringLiteral("#sala%1").arg(c);
}

ChatMessage sample(int chat, int i)
{
    static const QStringList nicks{QStringLiteral("Ana"), QStringLiteral("Bea"),
                                   QStringLiteral("Carlos"), QStringLiteral("Dani")};
    ChatMessage m(nicks[i % 4], chatName(chat),
                  i % 5 == 0 ? QStringLiteral("hola a todos, ¿qué tal va el día? 😀 %1").arg(i)
                             : QStringLiteral("nos vemos luego en \x02#parlanet\x02 %1").arg(i),
                  Timestamp::fromMillis(kBaseMs + qint64(i) * kChats * 1000 + chat));
    m.messageId = QStringLiteral("Zx9%1Qp%2").arg(chat).arg(i);
    if (i % 10 == 0) {
        m.reactions = {{QStringLiteral("👍"), 2}};
        m.reactionUsers = {{QStringLiteral("👍"), {QStringLiteral("Ana"), QStringLiteral("Bea")}}};
    }
    return m;
}

QList<ChatMessage> chatMessages(int chat, int count = kPerChat)
{
    QList<ChatMessage> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(sample(chat, i));
    return out;
}

// A home of its own for the whole run.
QTemporaryDir &home()
{
    static QTemporaryDir dir;
    static const bool set = [] {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        return true;
    }();
    Q_UNUSED(set);
    return dir;
}

// Preferences plus the history, fed with kPerChat messages for each of kChats chats.
struct Filled
{
    Filled()
    {
        home();
        QFile::remove(PreferenceStore::defaultPath());
        QDir(ChatHistory::defaultDirectory()).removeRecursively();
        preferences = std::make_unique<PreferenceStore>();
        preferences->load();
        preferences->setWriteDelayMs(0);
        MessageHistoryOptions options;
        options.messages.saveDelayMs = 3'600'000; // saves are triggered by hand here
        options.messages.maxSaveDelayMs = 3'600'000;
        options.files.writeDelayMs = 3'600'000;
        options.files.maxWriteDelayMs = 3'600'000;
        store = std::make_unique<MessageHistoryStore>(*preferences, options);
        for (int i = 0; i < kPerChat; ++i) {
            for (int c = 0; c < kChats; ++c) {
                const ChatMessage m = sample(c, i);
                store->saveMessage(kHost, m);
                store->messages().onMessage(m);
            }
        }
        store->flush();
    }
    std::unique_ptr<PreferenceStore> preferences;
    std::unique_ptr<MessageHistoryStore> store;
};

// The longest stretch the event loop went without coming back to a zero-delay timer.
class LoopProbe
{
public:
    LoopProbe()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start(0);
    }
    qint64 stopNs()
    {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// One more line in every chat, so everything has something to save.
void touchAll(Filled &f, int round)
{
    for (int c = 0; c < kChats; ++c) {
        const ChatMessage m = sample(c, kPerChat + round);
        f.store->saveMessage(kHost, m);
        f.store->messages().onMessage(m);
    }
}

// Until every save has reached the disk. The loop sleeps between the results the save
// threads send back, so the CPU figures count only the saves' own work.
void waitForSaves(Filled &f)
{
    while (f.store->messages().savePending() || f.store->chatHistory().isWritePending() ||
           f.preferences->isWritePending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// CPU time of the whole process (every thread), in ms.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A full save as the timers run it: the synchronous part on the loop is the iteration time;
// the longest loop stall over the whole save (encode results coming back, the preference
// write being scheduled, ...), the time until everything is on disk and the CPU the whole
// cycle took on every thread (encoding, escaping, the kernel's part of the writes) are
// counters.
void BM_SaveAllHistory(benchmark::State &state)
{
    Filled f;
    LoopProbe probe;
    double longestMs = 0;
    double syncMaxMs = 0;
    double cycleMs = 0;
    double cpuMs = 0;
    int round = 0;
    for (auto _ : state) {
        touchAll(f, round++);
        const double cpuFrom = processCpuMs();
        probe.start();
        QElapsedTimer cycle;
        cycle.start();
        QElapsedTimer sync;
        sync.start();
        f.store->messages().saveHistory();
        f.store->chatHistory().writeDirty();
        const double syncMs = sync.nsecsElapsed() / 1e6;
        state.SetIterationTime(syncMs / 1e3);
        syncMaxMs = std::max(syncMaxMs, syncMs);
        waitForSaves(f);
        cycleMs += cycle.nsecsElapsed() / 1e6;
        longestMs = std::max(longestMs, probe.stopNs() / 1e6);
        cpuMs += processCpuMs() - cpuFrom;
    }
    state.counters["cpu_ms"] = cpuMs / double(state.iterations());
    state.counters["sync_max_ms"] = syncMaxMs;
    state.counters["loop_block_max_ms"] = std::max(longestMs, syncMaxMs);
    state.counters["to_disk_ms"] = cycleMs / double(state.iterations());
    state.counters["list_msgs"] = double(f.store->messages().messages().size());
    state.counters["file_msgs"] = double(kChats * ChatHistory::kMaxMessagesPerChat);
}
BENCHMARK(BM_SaveAllHistory)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// A busy channel at the server's pace: a burst of 217 lines into one chat, then the saves its
// timers run (the saved list and that chat's file). The iteration time is the whole cycle's
// CPU on every thread, per line of the burst.
void BM_SaveAfterBurst(benchmark::State &state)
{
    constexpr int kBurst = 217;
    Filled f;
    int next = kPerChat;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            const ChatMessage m = sample(1, next++);
            f.store->saveMessage(kHost, m);
            f.store->messages().onMessage(m);
        }
        const double cpuFrom = processCpuMs();
        f.store->messages().saveHistory();
        f.store->chatHistory().writeDirty();
        waitForSaves(f);
        state.SetIterationTime((processCpuMs() - cpuFrom) / 1e3 / kBurst);
    }
}
BENCHMARK(BM_SaveAfterBurst)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

// A chat line of a busy channel through the service into the history, as in the client: the
// service's chat, the saved list and the chat's cached file (no saves: their timers do not run
// here). The iteration time is one line's handling.
void BM_PrivmsgIntoHistory(benchmark::State &state)
{
    constexpr int kLines = 60000;
    QList<QString> lines;
    lines.reserve(kLines + 1);
    for (int i = 0; i <= kLines; ++i) {
        lines.append(QStringLiteral("@account=ana;msgid=Zx9%1Qp;time=2026-12-31T%2:%3:%4.123Z "
                                    ":Ana!ana@parlanet-8f3.example PRIVMSG #parlanet :hola a "
                                    "todos, ¿qué tal va el día? 😀 nos vemos luego %1")
                         .arg(i)
                         .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                         .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                         .arg(i % 60, 2, 10, QLatin1Char('0')));
    }
    home();
    QFile::remove(PreferenceStore::defaultPath());
    QDir(ChatHistory::defaultDirectory()).removeRecursively();
    PreferenceStore preferences;
    preferences.load();
    MessageHistoryOptions options;
    options.messages.saveDelayMs = 3'600'000;
    options.messages.maxSaveDelayMs = 3'600'000;
    options.files.writeDelayMs = 3'600'000;
    options.files.maxWriteDelayMs = 3'600'000;
    MessageHistoryStore store(preferences, options);
    IRCService service;
    store.attach(&service);
    store.start();
    // The first line reads the chat's file; the rest go to the cached chat.
    service.handleLine(lines[0]);
    const QString key = ChatHistory::chatKey(QStringLiteral("unknown"), QStringLiteral("#parlanet"));
    while (!store.chatHistory().isCached(key))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    int n = 1;
    for (auto _ : state)
        service.handleLine(lines[n++]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrivmsgIntoHistory)->Iterations(50000)->Unit(benchmark::kMicrosecond);

// The same save done entirely on the loop, for comparison: what the background thread spares.
void BM_SaveAllHistoryOnTheLoop(benchmark::State &state)
{
    Filled f;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        touchAll(f, round++);
        state.ResumeTiming();
        f.store->messages().saveHistoryNow();
        for (int c = 0; c < kChats; ++c) {
            const QList<ChatMessage> list = QCoro::waitFor(
                f.store->chatHistory().loadChat(ChatHistory::chatKey(kHost, chatName(c))));
            AtomicFile::write(
                ChatHistory::defaultDirectory() + QStringLiteral("/bench-") +
                    ChatHistory::fileNameFor(ChatHistory::chatKey(kHost, chatName(c))),
                ChatMessage::toJsonArray(list));
        }
        f.preferences->flush();
    }
}
BENCHMARK(BM_SaveAllHistoryOnTheLoop)->Iterations(10)->Unit(benchmark::kMillisecond);

// A new line into a full chat file's list, as every received line is stored. One item = one line.
void BM_AppendToFullChat(benchmark::State &state)
{
    ChatHistory history{QString()};
    constexpr int kLines = 1 << 14;
    QList<ChatMessage> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        lines.append(sample(1, i));
    qsizetype n = 0;
    for (auto _ : state)
        history.appendMessage(lines[n++ & (kLines - 1)], kHost);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendToFullChat);

void BM_EncodeChat2000(benchmark::State &state)
{
    const QList<ChatMessage> list = chatMessages(1);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray json = ChatMessage::toJsonArray(list);
        bytes = json.size();
        benchmark::DoNotOptimize(json);
    }
    state.SetItemsProcessed(state.iterations() * list.size());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeChat2000)->Unit(benchmark::kMillisecond);

void BM_ParseChat2000(benchmark::State &state)
{
    const QByteArray json = ChatMessage::toJsonArray(chatMessages(1));
    for (auto _ : state) {
        QList<ChatMessage> out;
        for (const QJsonValue &v : QJsonDocument::fromJson(json).array())
            out.append(*ChatMessage::fromJson(v.toObject()));
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kPerChat);
}
BENCHMARK(BM_ParseChat2000)->Unit(benchmark::kMillisecond);

// Every chat file read back by a fresh store (read and parse run in the background).
void BM_LoadAllChatFiles(benchmark::State &state)
{
    Filled f;
    qsizetype loaded = 0;
    for (auto _ : state) {
        ChatHistory files(ChatHistory::defaultDirectory());
        loaded = 0;
        for (int c = 0; c < kChats; ++c)
            loaded +=
                QCoro::waitFor(files.loadChat(ChatHistory::chatKey(kHost, chatName(c)))).size();
    }
    state.SetItemsProcessed(state.iterations() * loaded);
    state.counters["msgs"] = double(loaded);
}
BENCHMARK(BM_LoadAllChatFiles)->Unit(benchmark::kMillisecond);

// The saved list read back at start-up (on the loop).
void BM_LoadSavedList(benchmark::State &state)
{
    Filled f;
    for (auto _ : state) {
        state.PauseTiming();
        HistoryEnabledNotifier enabled(*f.preferences);
        MessagesNotifier notifier(*f.preferences, enabled);
        state.ResumeTiming();
        notifier.loadHistory();
        benchmark::DoNotOptimize(notifier.messages().size());
    }
    state.counters["msgs"] = double(f.store->messages().messages().size());
}
BENCHMARK(BM_LoadSavedList)->Unit(benchmark::kMillisecond);

// The conversation search (limit 300) over every chat of the server, files already cached.
void BM_SearchCached(benchmark::State &state)
{
    Filled f;
    ChatHistorySearch q;
    q.serverHost = kHost;
    q.text = QStringLiteral("HOLA");
    q.limit = 300;
    qsizetype found = 0;
    for (auto _ : state)
        found = QCoro::waitFor(f.store->search(q)).size();
    state.counters["found"] = double(found);
    state.counters["searched"] = double(kChats * ChatHistory::kMaxMessagesPerChat);
}
BENCHMARK(BM_SearchCached)->Unit(benchmark::kMillisecond);

// The same search by a store that has to read every file first.
void BM_SearchCold(benchmark::State &state)
{
    Filled f;
    ChatHistorySearch q;
    q.serverHost = kHost;
    q.text = QStringLiteral("hola");
    q.nick = QStringLiteral("an");
    q.limit = 300;
    for (auto _ : state) {
        MessageHistoryStore store(*f.preferences);
        benchmark::DoNotOptimize(QCoro::waitFor(store.search(q)).size());
    }
}
BENCHMARK(BM_SearchCold)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
