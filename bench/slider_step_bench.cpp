// One slider step through the real window, offscreen, against repainting the preview alone:
// the step (the editor, the read-outs, the hex field, the tag box and every repaint it causes)
// must cost no more than 1.5 preview repaints.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/channel_slider.h"
#include "recording_reporter.h"
#include "ui/main_window.h"
#include "ui/preview_area.h"

namespace {

TForm1& ShownWindow() {
    static TForm1* form = [] {
        auto* f = new TForm1;
        f->show();
        if (!QTest::qWaitForWindowExposed(f)) {
            std::printf("the window was never exposed\n");
        }
        QApplication::processEvents();
        return f;
    }();
    return *form;
}

// Paints whatever the last change left dirty, as the event loop would before the next input.
void PaintPending() {
    QApplication::processEvents();
}

void BM_SliderStep(benchmark::State& state) {
    TForm1& form = ShownWindow();
    auto* red = form.findChild<TRxSlider*>("red_slider");
    int value = 100;
    for (auto _ : state) {
        value = value == 100 ? 101 : 100;
        red->setValue(value);
        PaintPending();
    }
}

void BM_PreviewRepaint(benchmark::State& state) {
    TForm1& form = ShownWindow();
    auto* preview = form.findChild<TPreviewArea*>("Panel2");
    for (auto _ : state) {
        preview->update();
        PaintPending();
    }
}

BENCHMARK(BM_PreviewRepaint);
BENCHMARK(BM_SliderStep);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The window's placement goes to a throw-away folder, never the user's.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto step = reporter.seconds.find("BM_SliderStep");
    const auto preview = reporter.seconds.find("BM_PreviewRepaint");
    if (step != reporter.seconds.end() && preview != reporter.seconds.end() &&
        preview->second > 0) {
        const double ratio = step->second / preview->second;
        std::printf("slider step / preview repaint alone: %.2f (goal <= 1.50: %s)\n", ratio,
                    ratio <= 1.5 ? "met" : "NOT met");
    }
    return 0;
}
