// Opening the full emoji picker: the panel built with its 36 categories, shown in a window of
// the composer's width and painted once, as the composer's "Emoticonos" opens it. Goal: under
// 150 ms.
#include "state/app/preference_store.h"
#include "ui/emoji/emoji_picker_panel.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_emoji_picker";
    static char *argv[] = {name, nullptr};
    static QApplication *instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

void BM_OpenEmojiPicker(benchmark::State &state)
{
    app();
    QTemporaryDir dir;
    PreferenceStore prefs(dir.filePath(QStringLiteral("p.json")));
    for (auto _ : state) {
        QWidget window;
        window.resize(900, 300);
        auto *panel = new EmojiPickerPanel(prefs, &window);
        panel->resize(900, 300);
        window.show();
        QImage frame = window.grab().toImage();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_OpenEmojiPicker)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
