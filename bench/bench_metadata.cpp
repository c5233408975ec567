// A burst of METADATA as a server sends it after a join or SUB: 10,000 values over 2,000 nicks,
// fed line by line to the service of a whole app state (the metadata notifier, the avatars and
// the appearance state listening), then one turn of the event loop for what is published at its
// end. One iteration = the whole burst; the goal is under 20 ms.
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/metadata_notifier.h"
#include "state/settings/appearance_state.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kNicks = 2000;
constexpr const char *kKeys[] = {"avatar", "display-name", "color", "viriri.city", "viriri.about"};

// Every value differs between rounds, so each round is a burst of changes.
QList<QString> burst(int round)
{
    QList<QString> lines;
    lines.reserve(kNicks * std::size(kKeys));
    for (int n = 0; n < kNicks; ++n) {
        for (const char *key : kKeys) {
            lines.append(QStringLiteral(":peer.example METADATA usuario%1 %2 * :valor %3 de %1, "
                                        "con algo de texto 😀")
                             .arg(n)
                             .arg(QLatin1String(key))
                             .arg(round));
        }
    }
    return lines;
}

void BM_MetadataBurst(benchmark::State &state)
{
    QTemporaryDir dir;
    AppState::Options options;
    options.preferencesPath = dir.path() + QStringLiteral("/prefs.json");
    options.history.chatHistoryDirectory = dir.path() + QStringLiteral("/chat_history");
    AppState app(std::move(options));
    IRCService &irc = app.irc();
    AvatarState &avatars = app.avatars();
    AppearanceState::of(app);
    qint64 published = 0;
    QObject::connect(&avatars.metadata(), &StateNotifier::changed, [&] { ++published; });
    QCoreApplication::processEvents();

    const QList<QString> rounds[] = {burst(0), burst(1)};
    int round = 0;
    qint64 bursts = 0;
    for (auto _ : state) {
        for (const QString &line : rounds[round])
            irc.handleLine(line);
        QCoreApplication::processEvents();
        round ^= 1;
        ++bursts;
    }
    benchmark::DoNotOptimize(avatars.metadata().value().size());
    state.SetItemsProcessed(state.iterations() * rounds[0].size());
    state.counters["published_per_burst"] = double(published) / double(std::max<qint64>(1, bursts));
}
BENCHMARK(BM_MetadataBurst)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
