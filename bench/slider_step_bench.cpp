// One slider step through the real window, offscreen, against repainting the preview alone:
// the step (the editor, the read-outs, the hex field, the tag box and every repaint it causes)
// must cost no more than 1.5 preview repaints.
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "recording_reporter.h"
#include "ui/main_window.h"
#include "ui/preview_area.h"
#include "ui/tag_box.h"
#include "widgets/channel_slider.h"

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

// Not a goal: the two edit boxes alone changing as a step changes them, to show how much of
// the step's budget Qt's editable boxes take by themselves.
void BM_EditBoxesAlone(benchmark::State& state) {
    TForm1& form = ShownWindow();
    auto* hexField = form.findChild<QLineEdit*>("Edit2");
    auto* tagBox = form.findChild<TTagBox*>("bodytag");
    const QString tag = tagBox->toPlainText();
    const int at = static_cast<int>(tag.indexOf('#'));
    QString other = tag;
    other[at + 6] = other[at + 6] == u'0' ? u'1' : u'0';
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        hexField->setText(flip ? "#000001" : "#000000");
        tagBox->ShowText(flip ? other : tag);
        PaintPending();
    }
}

// Repetitions and medians, interleaved: the machine is shared.
BENCHMARK(BM_EditBoxesAlone)->Repetitions(15)->ReportAggregatesOnly(true)->MinTime(0.05);
BENCHMARK(BM_PreviewRepaint)->Repetitions(15)->ReportAggregatesOnly(true)->MinTime(0.05);
BENCHMARK(BM_SliderStep)->Repetitions(15)->ReportAggregatesOnly(true)->MinTime(0.05);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The window's placement goes to a throw-away folder, never the user's.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    InitializeInterleaved(argc, argv);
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
    const auto boxes = reporter.seconds.find("BM_EditBoxesAlone");
    if (boxes != reporter.seconds.end() && preview != reporter.seconds.end() &&
        preview->second > 0) {
        std::printf(
            "the hex field and tag box changing alone: %.2f preview repaints (not a goal)\n",
            boxes->second / preview->second);
    }
    return 0;
}
