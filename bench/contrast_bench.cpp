// A slider step with the Contrast window open against the same step with it closed, offscreen,
// with no image and with a 12-megapixel photo-like bitmap behind the page; and whether the main
// window's frame ever waits for the Contrast window's refresh. Steps come as fast as the loop
// takes them, as in a drag; steps a frame apart, each of which the window shows, are measured
// for information.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "photo_bitmap.h"
#include "recording_reporter.h"
#include "ui/main_window.h"
#include "ui/preview_area.h"
#include "widgets/channel_slider.h"

namespace {

std::string gPhotoPath;

TForm1* NewShownWindow() {
    auto* form = new TForm1;
    form->show();
    if (!QTest::qWaitForWindowExposed(form)) {
        std::printf("the window was never exposed\n");
    }
    QApplication::processEvents();
    return form;
}

TForm1& PlainWindow() {
    static TForm1* form = NewShownWindow();
    return *form;
}

TForm1& PhotoWindow() {
    static TForm1* form = [] {
        TForm1* f = NewShownWindow();
        f->OpenFile(gPhotoPath);
        QApplication::processEvents();
        return f;
    }();
    return *form;
}

QWidget* ContrastWindow(TForm1& form) {
    return form.findChild<QWidget*>("ContrastWindow");
}

void SetContrastOpen(TForm1& form, bool open) {
    if (open) {
        form.findChild<QAction*>("CheckContrast1")->trigger();
        if (!QTest::qWaitForWindowExposed(ContrastWindow(form))) {
            std::printf("the Contrast window was never exposed\n");
        }
    } else if (QWidget* contrast = ContrastWindow(form)) {
        contrast->hide();
    }
    // The pointer on the slider, as in a drag.
    QCursor::setPos(form.findChild<TRxSlider*>("red_slider")->mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
}

void Steps(benchmark::State& state, TForm1& form, bool contrastOpen) {
    SetContrastOpen(form, contrastOpen);
    auto* red = form.findChild<TRxSlider*>("red_slider");
    int value = 100;
    for (auto _ : state) {
        value = value == 100 ? 101 : 100;
        red->setValue(value);
        QApplication::processEvents();  // every repaint and refresh the step caused
    }
}

// Steps a frame apart, each shown on its own: only the step's work is timed.
void SpacedSteps(benchmark::State& state, TForm1& form, bool contrastOpen) {
    SetContrastOpen(form, contrastOpen);
    auto* red = form.findChild<TRxSlider*>("red_slider");
    int value = 100;
    for (auto _ : state) {
        QTest::qWait(17);
        value = value == 100 ? 101 : 100;
        const auto start = std::chrono::steady_clock::now();
        red->setValue(value);
        QApplication::processEvents();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// Steps alone, for an instruction count under callgrind (--toggle-collect=*CountedSteps*).
[[gnu::noinline]] void CountedSteps(TForm1& form, int steps) {
    auto* red = form.findChild<TRxSlider*>("red_slider");
    for (int i = 0; i < steps; ++i) {
        red->setValue(i % 2 == 0 ? 101 : 100);
        QApplication::processEvents();
    }
}

void BM_StepNoImageContrastClosed(benchmark::State& state) {
    Steps(state, PlainWindow(), false);
}
void BM_StepNoImageContrastOpen(benchmark::State& state) {
    Steps(state, PlainWindow(), true);
}
void BM_StepPhotoContrastClosed(benchmark::State& state) {
    Steps(state, PhotoWindow(), false);
}
void BM_StepPhotoContrastOpen(benchmark::State& state) {
    Steps(state, PhotoWindow(), true);
}

void BM_SpacedStepNoImageContrastClosed(benchmark::State& state) {
    SpacedSteps(state, PlainWindow(), false);
}
void BM_SpacedStepNoImageContrastOpen(benchmark::State& state) {
    SpacedSteps(state, PlainWindow(), true);
}

BENCHMARK(BM_StepNoImageContrastClosed)->Repetitions(15)->ReportAggregatesOnly(true)->MinTime(0.05);
BENCHMARK(BM_StepNoImageContrastOpen)->Repetitions(15)->ReportAggregatesOnly(true)->MinTime(0.05);
BENCHMARK(BM_StepPhotoContrastClosed)->Repetitions(15)->ReportAggregatesOnly(true)->MinTime(0.05);
BENCHMARK(BM_StepPhotoContrastOpen)->Repetitions(15)->ReportAggregatesOnly(true)->MinTime(0.05);
BENCHMARK(BM_SpacedStepNoImageContrastClosed)
    ->UseManualTime()
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SpacedStepNoImageContrastOpen)
    ->UseManualTime()
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Watches the preview's paints: at each, whether the Contrast window already shows the step.
class TPaintOrder : public QObject {
public:
    TPaintOrder(QWidget* preview, QLabel* row) : row_(row) { preview->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            rowAtPaint_ = row_->text();
        }
        return false;
    }
    void Arm() { painted_ = false; }
    bool Painted() const { return painted_; }
    const QString& RowAtPaint() const { return rowAtPaint_; }

private:
    QLabel* row_;
    bool painted_ = false;
    QString rowAtPaint_;
};

// The text's steps between black and full red: the first row's ratio changes at every one, and
// the preview shows each, also where a photo covers the background. Returns the
// steps whose main window frame came after the Contrast window had refreshed.
int StepsWaitingForContrast(TForm1& form, int steps) {
    SetContrastOpen(form, true);
    auto* row = ContrastWindow(form)->findChild<QLabel*>("rowMeasure1");
    TPaintOrder order(form.findChild<TPreviewArea*>("Panel2"), row);
    form.findChild<QAction*>("TextColorcheck")->trigger();
    auto* red = form.findChild<TRxSlider*>("red_slider");
    int waited = 0;
    for (int i = 0; i < steps; ++i) {
        const QString before = row->text();
        order.Arm();
        red->setValue(i % 2 == 0 ? 0 : 255);
        QApplication::processEvents();
        if (!order.Painted() || (row->text() != before && order.RowAtPaint() != before)) {
            ++waited;
        }
    }
    SetContrastOpen(form, false);
    return waited;
}

double Ratio(const TRecordingReporter& reporter, const std::string& open,
             const std::string& closed) {
    const auto o = reporter.seconds.find(open);
    const auto c = reporter.seconds.find(closed);
    if (o == reporter.seconds.end() || c == reporter.seconds.end() || c->second <= 0) {
        return 0;
    }
    return o->second / c->second;
}

void PrintRatio(const TRecordingReporter& reporter, const char* figure, const std::string& open,
                const std::string& closed) {
    if (const double ratio = Ratio(reporter, open, closed); ratio > 0) {
        std::printf("%s: %.2f (goal <= 1.50: %s)\n", figure, ratio,
                    ratio <= 1.5 ? "met" : "NOT met");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    gPhotoPath = (config.path() + "/photo.bmp").toStdString();
    if (!WritePhotoBitmap(gPhotoPath)) {
        std::printf("the photo could not be written\n");
        return 1;
    }
    // --count-steps=open or =closed: 200 steps with no image and nothing else; photo-open and
    // photo-closed the same over the photo.
    if (argc == 2 && std::strncmp(argv[1], "--count-steps=", 14) == 0) {
        const char* which = argv[1] + 14;
        const bool photo = std::strncmp(which, "photo-", 6) == 0;
        TForm1& form = photo ? PhotoWindow() : PlainWindow();
        SetContrastOpen(form, std::strcmp(photo ? which + 6 : which, "open") == 0);
        CountedSteps(form, 20);  // the glyph caches filled
        CountedSteps(form, 200);
        return 0;
    }
    InitializeInterleaved(argc, argv);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    PrintRatio(reporter, "step with the Contrast window open / closed, no image",
               "BM_StepNoImageContrastOpen", "BM_StepNoImageContrastClosed");
    PrintRatio(reporter, "step with the Contrast window open / closed, 12-megapixel photo",
               "BM_StepPhotoContrastOpen", "BM_StepPhotoContrastClosed");
    // Steps that never come faster than the frames: each is shown, and costs its whole refresh.
    if (const double ratio = Ratio(reporter, "BM_SpacedStepNoImageContrastOpen",
                                   "BM_SpacedStepNoImageContrastClosed");
        ratio > 0) {
        std::printf("for information, steps a frame apart, each shown, open / closed: %.2f\n",
                    ratio);
    }
    // With each window whose steps were measured.
    const int steps = 20;
    int checked = 0;
    int waited = 0;
    if (reporter.seconds.count("BM_StepNoImageContrastOpen") != 0) {
        waited += StepsWaitingForContrast(PlainWindow(), steps);
        checked += steps;
    }
    if (reporter.seconds.count("BM_StepPhotoContrastOpen") != 0) {
        waited += StepsWaitingForContrast(PhotoWindow(), steps);
        checked += steps;
    }
    std::printf(
        "main window frames painted after the Contrast window's refresh: %d of %d (goal 0: %s)\n",
        waited, checked, waited == 0 ? "met" : "NOT met");
    return 0;
}
