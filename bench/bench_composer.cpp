// The composer's change handler on every keystroke: command suggestions with 200 aliases, and
// nick suggestions in a channel of 10,000 members. Each should stay well under 1 ms.
#include "models/channel_users.h"
#include "state/composer/command_table.h"
#include "state/composer/mention_suggestions.h"

#include <benchmark/benchmark.h>

namespace {

// Every third member, starting with 0, is an "Ana": 334 of 1000 or 3334 of 10000. The index keeps
// all nicks distinct.
ChannelUsers members(int n)
{
    ChannelUsers users;
    for (int i = 0; i < n; ++i)
        users.append((i % 3 == 0 ? QStringLiteral("Ana%1") : QStringLiteral("usuario%1")).arg(i));
    return users;
}

// All the names, a0 to a199, start with the letter that BM_CommandSuggestions types, so the prefix
// alone rules none of them out.
QList<std::pair<QString, QString>> aliases(int n)
{
    QList<std::pair<QString, QString>> out;
    for (int i = 0; i < n; ++i)
        out.append({QStringLiteral("a%1").arg(i), QStringLiteral("/me saluda a ${1}")});
    return out;
}

void BM_CommandSuggestions(benchmark::State &state)
{
    const auto list = aliases(200);
    const QString text = QStringLiteral("/a");
    for (auto _ : state) {
        // The prefix is worked out inside the timed loop because the handler needs it on each
        // keystroke. It is dereferenced directly below, so the text must be one that yields a
        // prefix.
        const auto prefix = CommandTable::suggestionPrefix(text);
        benchmark::DoNotOptimize(CommandTable::suggestions(*prefix, false, list));
    }
}
BENCHMARK(BM_CommandSuggestions)->Unit(benchmark::kMicrosecond);

void BM_NickSuggestions(benchmark::State &state)
{
    const ChannelUsers users = members(int(state.range(0)));
    const QString text = QStringLiteral("hola @An");
    // One object serves all iterations, and the counter after the loop reads the candidates its
    // last update left. The cursor passed is 8, the end of the text, right after "@An".
    MentionSuggestions m;
    for (auto _ : state) {
        m.update(text, int(text.size()), &users);
        benchmark::DoNotOptimize(m.candidates());
    }
    state.counters["candidates"] = double(m.candidates().size());
}
BENCHMARK(BM_NickSuggestions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
