// Line parsing and dispatch of the IRC service. One item = one line.
#include "services/irc/irc_line.h"
#include "services/irc/irc_service.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// The index makes each msgid unique, while the seconds repeat every 60 lines and are padded to two
// digits: 65 gives msgid Zx965Qp and second 05.
QString taggedPrivmsg(int i)
{
    return QStringLiteral("@account=ana;msgid=Zx9%1Qp;time=2026-12-31T10:15:%2.123Z "
                          ":Ana!ana@parlanet-8f3.example PRIVMSG #parlanet :hola a todos, ¿qué "
                          "tal va el día? 😀 nos vemos luego")
        .arg(i)
        .arg(i % 60, 2, 10, QLatin1Char('0'));
}

void BM_ParseTaggedPrivmsg(benchmark::State &state)
{
    QList<QString> lines;
    // Lines are built before timing starts. Their number must stay a power of two, because the
    // loop wraps its index with a mask: 1024 & 1023 is 0 again.
    for (int i = 0; i < 1024; ++i)
        lines.append(taggedPrivmsg(i));
    qsizetype n = 0;
    for (auto _ : state) {
        auto parsed = IrcLine::parse(lines[n++ & 1023]);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseTaggedPrivmsg);

void BM_ParseAndReadPrivmsg(benchmark::State &state)
{
    QList<QString> lines;
    for (int i = 0; i < 1024; ++i)
        lines.append(taggedPrivmsg(i));
    qsizetype n = 0;
    for (auto _ : state) {
        // Same parse as in BM_ParseTaggedPrivmsg, so the difference between the two results is the
        // cost of reading the tag and building the text string. The parsed line is dereferenced
        // directly, so each sample must be a valid line.
        auto parsed = IrcLine::parse(lines[n++ & 1023]);
        auto id = parsed->tag(u"msgid");
        auto text = parsed->trailingAfterParam(0).toString();
        benchmark::DoNotOptimize(id);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseAndReadPrivmsg);

// The password check every shown, logged and stored private line goes through: mostly
// chat, now and then a line that does hold one.
void BM_MaskSecretsOfChat(benchmark::State &state)
{
    QList<QString> lines;
    for (int i = 0; i < 1024; ++i) {
        // 16 of the 1024 lines (0, 64, ... 960) hold a password; the other 1008 measure the
        // ordinary chat case.
        lines.append(i % 64 == 0
                         ? QStringLiteral("PRIVMSG NickServ :IDENTIFY clave%1").arg(i)
                         : QStringLiteral("PRIVMSG bea :hola, ¿qué tal va el día? te paso el "
                                          "enlace luego, vale %1 😀")
                               .arg(i));
    }
    qsizetype n = 0;
    for (auto _ : state) {
        auto masked = IrcCodec::maskSecrets(lines[n++ & 1023]);
        benchmark::DoNotOptimize(masked);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MaskSecretsOfChat);

// A PRIVMSG through the dispatcher into its chat (capped at 1000 messages, as in use).
void BM_DispatchPrivmsgIntoChat(benchmark::State &state)
{
    // 32768 lines with distinct msgids, far more than the chat's cap, so most of a pass runs
    // against a full chat.
    constexpr int kLines = 1 << 15;
    QList<QString> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        lines.append(taggedPrivmsg(i));
    IRCService service;
    qsizetype n = 0;
    for (auto _ : state) {
        // Starting over brings the same msgids round again, so the channel is left before the
        // replay. The pause keeps that step out of the measured time.
        if (n == kLines) {
            state.PauseTiming();
            service.leaveChannelLocally(QStringLiteral("#parlanet"));
            n = 0;
            state.ResumeTiming();
        }
        service.handleLine(lines[n++]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchPrivmsgIntoChat);

} // namespace

// Written out instead of BENCHMARK_MAIN() so that a QCoreApplication exists before the first
// benchmark runs and outlives the last one.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
