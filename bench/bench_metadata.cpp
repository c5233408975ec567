// A burst of METADATA as a server sends it after a join or SUB: 10,000 values over 2,000 nicks,
// fed line by line to the service of a whole app state (the metadata notifier, the avatars and
// the appearance state listening), then one turn of the event loop for what is published at its
// end. One iteration = the whole burst; the goal is under 20 ms. The other cases have a profile
// screen open, of a nick whose values are in the burst (it redraws once) or of one whose are not.
#include "screens/chat/chat_colours.h"
#include "screens/profile/profile_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/metadata_notifier.h"
#include "state/chat/chat_view_state.h"
#include "state/settings/appearance_state.h"

#include <QApplication>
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

    std::unique_ptr<ProfileScreen> profile;
    if (state.range(0) != 0) {
        ChatColours colours;
        colours.primary = QColor(0x1E88E5);
        colours.secondary = QColor(0x43A047);
        colours.background = colours.surface = Qt::white;
        colours.text = Qt::black;
        colours.textSecondary = Qt::darkGray;
        ProfileScreen::Deps deps{irc, avatars.metadata(), app.notificationSettings(),
                                 &app.awayState()};
        const QString nick =
            state.range(0) == 1 ? QStringLiteral("usuario7") : QStringLiteral("visitante");
        profile = std::make_unique<ProfileScreen>(nick, std::move(deps), colours);
        profile->show();
        // It asks for the record after its first frame.
        QCoreApplication::processEvents();
        irc.handleLine(QStringLiteral(":peer.example 311 Ana %1 u h.example * :Usuaria").arg(nick));
        irc.handleLine(QStringLiteral(":peer.example 319 Ana %1 :#parlanet #charla").arg(nick));
        irc.handleLine(QStringLiteral(":peer.example 318 Ana %1 :End of /WHOIS list.").arg(nick));
        QCoreApplication::processEvents();
        if (profile->shownState() != QLatin1String("content")) {
            state.SkipWithError("the profile screen did not show its content");
            return;
        }
    }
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
// 0: no screen open; 1: the profile of a nick in the burst; 2: of a nick outside it.
BENCHMARK(BM_MetadataBurst)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
