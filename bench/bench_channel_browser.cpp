// The channel browser's work per keystroke: search and sort of 10,000 LIST entries (the goal is
// under 5 ms), in each order.
#include "state/people/channel_browser.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// The fixed seed gives the same list on every run. Words repeat, but the index at the end keeps
// each name distinct, as in "#radio-7"; user counts run from 0 to 499, so many entries tie.
QList<ChannelListEntry> entries(int n)
{
    QRandomGenerator rng(19);
    static const char *words[] = {"charla", "música", "fútbol", "Amigos", "radio",
                                  "ayuda",  "Juegos", "cine",   "series", "noche"};
    QList<ChannelListEntry> out;
    for (int i = 0; i < n; ++i) {
        const QString w = QString::fromUtf8(words[rng.bounded(10)]);
        out.append({QStringLiteral("#%1-%2").arg(w).arg(i), int(rng.bounded(500)),
                    QStringLiteral("Canal de %1 y %2 para todos")
                        .arg(w, QString::fromUtf8(words[rng.bounded(10)]))});
    }
    return out;
}

void searchAndSort(benchmark::State &state)
{
    ChannelBrowserList list;
    list.setEntries(entries(10000));
    // Arg 0 makes no pass and keeps the list's initial order. Arg 1 toggles column 1; Arg 2
    // toggles column 1 and then column 2, so column 2 is the last one chosen.
    for (int i = 0; i < int(state.range(0)); ++i)
        list.toggleSort(static_cast<ChannelListSortColumn>(state.range(0) == 0 ? 0 : i + 1));
    // Neighbouring texts differ, also when the index wraps from the empty text back to "m", so
    // each iteration really changes the search.
    const QStringList typed{QStringLiteral("m"), QStringLiteral("mú"), QStringLiteral("mús"),
                            QStringLiteral("músi"), QString()};
    qsizetype k = 0;
    for (auto _ : state) {
        list.setSearch(typed[k++ % typed.size()]);
        benchmark::DoNotOptimize(list.shown().size());
    }
}
// 0: by users; 1: by name; 2: by topic.
BENCHMARK(searchAndSort)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
