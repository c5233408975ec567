// One frame of the festive overlay over a full-HD chat area: 16 glyphs at 0.35 painted into
// an image of 1920x1080, as the widget paints each animation step. The goal is under 1 ms.
#include "state/settings/festive_themes.h"
#include "ui/festive_overlay.h"
#include "ui/theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

QApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_festive_overlay";
    static char *argv[] = {name, nullptr};
    static QApplication *instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

void BM_OverlayFrame(benchmark::State &state)
{
    app();
    const QList<FestiveThemeEntry> all = FestiveThemes::all(UiTheme::themeList());
    const FestiveThemeEntry &festive = all.at(int(state.range(0)));
    FestiveOverlay overlay;
    overlay.setGlyphs(festive.decorations);
    const QSize size(1920, 1080);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    // The first frame lays the glyphs out; the cache serves every later one.
    {
        QPainter p(&image);
        overlay.paintFrame(p, size);
    }
    for (auto _ : state) {
        t += 1.0 / 2400; // a 60 Hz step of the 40 s cycle
        overlay.setProgress(t - std::floor(t));
        QPainter p(&image);
        overlay.paintFrame(p, size);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(qPrintable(festive.name));
}
BENCHMARK(BM_OverlayFrame)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
