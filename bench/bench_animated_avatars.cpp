// 200 animated GIF avatars of 40 px on screen at once, each nick its own 256 x 256 GIF of 12
// frames at 100 ms, played as the member list plays them (one player per nick, frames on the
// shared 100 ms beat, each new frame repainting its place). Measured: the process's CPU time
// (decoding threads included) per second of wall time, while the GIFs play their first loop
// (frames decoded) and afterwards (frames kept). The goal is under 10 % of a core.
#include "ui/avatar_tile.h"
#include "ui/gif/animated_avatars.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <ctime>
#include <gif_lib.h>

namespace {

QApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_animated_avatars";
    static char *argv[] = {name, nullptr};
    static QApplication *instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

QByteArray gifFor(int seed, int frames, int side)
{
    QByteArray out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out,
                                [](GifFileType *g, const GifByteType *data, int length) {
                                    static_cast<QByteArray *>(g->UserData)
                                        ->append(reinterpret_cast<const char *>(data), length);
                                    return length;
                                },
                                &error);
    EGifSetGifVersion(gif, true);
    GifColorType palette[16];
    for (int i = 0; i < 16; ++i)
        palette[i] = GifColorType{GifByteType((seed * 37 + i * 16) % 256),
                                  GifByteType((seed * 91 + i * 8) % 256), GifByteType(i * 16)};
    ColorMapObject *map = GifMakeMapObject(16, palette);
    EGifPutScreenDesc(gif, side, side, 4, 0, map);
    const char app[] = "NETSCAPE2.0";
    const unsigned char loop[] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, app);
    EGifPutExtensionBlock(gif, 3, loop);
    EGifPutExtensionTrailer(gif);
    QByteArray line(side, 0);
    for (int f = 0; f < frames; ++f) {
        GraphicsControlBlock gcb{};
        gcb.DelayTime = 10;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, 0, 0, side, side, false, nullptr);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x)
                line[x] = char(((x + y) / 16 + f) % 16);
            EGifPutLine(gif, reinterpret_cast<GifByteType *>(line.data()), side);
        }
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return out;
}

// The avatars as a list paints them: 20 columns by 10 rows of 40 px tiles.
class Wall : public QWidget
{
public:
    void paintEvent(QPaintEvent *event) override
    {
        // As a list's delegates: only the tiles in the region to repaint.
        QPainter p(this);
        for (int i = 0; i < 200; ++i) {
            const QRectF r((i % 20) * 44, (i / 20) * 44, 40, 40);
            if (!event->region().intersects(r.toAlignedRect()))
                continue;
            AvatarTile::paintAvatar(p, r, QStringLiteral("nick%1").arg(i), false);
        }
    }
};

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

void BM_AnimatedAvatars(benchmark::State &state)
{
    app();
    QHash<QString, QByteArray> gifs;
    for (int i = 0; i < 200; ++i)
        gifs.insert(QStringLiteral("nick%1").arg(i), gifFor(i, 12, 256));
    Wall wall;
    AnimatedAvatars::install([&gifs](const QString &nick) { return gifs.value(nick); }, &wall);
    wall.resize(20 * 44, 10 * 44);
    wall.show();
    const bool warm = state.range(0) == 1;
    auto runFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    if (warm)
        runFor(2500); // every frame decoded once and kept
    double share = 0;
    for (auto _ : state) {
        const double cpu0 = cpuSeconds();
        QElapsedTimer wallClock;
        wallClock.start();
        runFor(1000);
        share = (cpuSeconds() - cpu0) / (wallClock.elapsed() / 1000.0);
        state.SetIterationTime(wallClock.elapsed() / 1000.0);
    }
    state.counters["core_share_%"] = share * 100;
    state.SetLabel(warm ? "frames kept" : "first loop, frames decoded");
}
BENCHMARK(BM_AnimatedAvatars)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
