// The sidebar's "CANALES DE VOZ" taking a changed room list from the voice-channel service, as
// the 10 s poll brings one: the list answered by a local peer, the section rebuilt and laid out
// in a sidebar-wide window and painted once. Figures for 30 and 300 rooms of 5 people each.
#include "screens/rooms/voice_rooms_section.h"
#include "services/web/voice_room_service.h"
#include "support/local_http_peer.h"

#include <QApplication>
#include <QEventLoop>
#include <QScrollArea>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

QApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_voice_rooms";
    static char *argv[] = {name, nullptr};
    static QApplication *instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

// Rooms named with an emoji, as people name them; `turn` changes who is in the first room.
QByteArray roomList(int rooms, int turn)
{
    QByteArray body = R"({"rooms": [)";
    for (int i = 0; i < rooms; ++i) {
        if (i > 0)
            body += ',';
        body += QStringLiteral(R"({"id": "r%1", "name": "🎵 Sala de música %1", "mode": "%2",)"
                               R"( "owner": "dueño%1", "participants": [)")
                    .arg(i)
                    .arg(i % 3 == 0 ? QStringLiteral("stream") : QStringLiteral("voz"))
                    .toUtf8();
        const int people = i == 0 ? 5 + turn % 2 : 5;
        for (int j = 0; j < people; ++j) {
            if (j > 0)
                body += ',';
            body += QStringLiteral(R"({"nick": "oyente%1_%2", "role": "%3"})")
                        .arg(i)
                        .arg(j)
                        .arg(j == 0 && i % 3 == 0 ? QStringLiteral("streamer")
                                                  : QStringLiteral("voice"))
                        .toUtf8();
        }
        body += "]}";
    }
    return body + "]}";
}

void BM_VoiceRoomsChangedList(benchmark::State &state)
{
    app();
    const int rooms = int(state.range(0));
    LocalHttpPeer peer;
    if (!peer.listen()) {
        state.SkipWithError("no local peer");
        return;
    }
    VoiceRoomService service(peer.baseUrl().toString());
    // The sidebar scrolls its sections in a window of a sidebar's size.
    QScrollArea window;
    window.resize(270, 700);
    window.setWidgetResizable(true);
    auto *section = new VoiceRoomsSection(service);
    window.setWidget(section);
    window.show();
    int turn = 0;
    auto take = [&] {
        peer.setResponse(QStringLiteral("/api/voice_channels.php"),
                         LocalHttpPeer::Response::of(roomList(rooms, turn++)));
        QEventLoop loop;
        QObject::connect(&service, &VoiceRoomService::changed, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        service.refresh();
        loop.exec();
        QApplication::processEvents(); // the rows' layout and their showing
        QImage frame = window.grab().toImage();
        benchmark::DoNotOptimize(frame.constBits());
    };
    take();
    for (auto _ : state)
        take();
}
BENCHMARK(BM_VoiceRoomsChangedList)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
