#include "ui/contrast_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <span>
#include <string>

#include "core/color_editor.h"
#include "core/contrast.h"
#include "desktop/window_frame.h"
#include "image/background_image.h"
#include "image/image_pixels.h"
#include "ui/preview_area.h"

// Children by object name: rowName1..7, rowMeasure1..7, rowVerdict1..7 (the rows in their
// order), visionChoice (the colour-vision choice), simulatedPreview (the preview as seen).

namespace {

QString FromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The mark carries the verdict by its shape and word; the colour only repeats it.
QString VerdictText(const ContrastRow& row) {
    return QString(row.passesAA ? "\u2713 " : "\u2717 ") + FromStd(FormatVerdicts(row));
}

}  // namespace

TContrastWindow::TContrastWindow(const TColorEditor& editor, TPreviewArea& preview, QWidget* parent)
    : QWidget(parent, Qt::Tool), editor_(editor), preview_(preview) {
    setObjectName("ContrastWindow");
    setWindowTitle("Contrast");

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QString n = QString::number(i + 1);
        auto label = [this](const QString& name) {
            auto* l = new QLabel(this);
            l->setObjectName(name);
            l->setTextInteractionFlags(Qt::TextSelectableByMouse);
            return l;
        };
        rows_[i] = {label("rowName" + n), label("rowMeasure" + n), label("rowVerdict" + n)};
        const int r = static_cast<int>(i);
        grid->addWidget(rows_[i].name, r, 0);
        grid->addWidget(rows_[i].measure, r, 1);
        grid->addWidget(rows_[i].verdict, r, 2);
    }

    visionChoice_ = new QComboBox(this);
    visionChoice_->setObjectName("visionChoice");
    for (ColorVision vision : kColorVisions) {
        visionChoice_->addItem(FromStd(ColorVisionName(vision)), static_cast<int>(vision));
    }
    auto* visionLabel = new QLabel("Colour &vision:", this);
    visionLabel->setBuddy(visionChoice_);
    auto* visionRow = new QHBoxLayout;
    visionRow->addWidget(visionLabel);
    visionRow->addWidget(visionChoice_);
    visionRow->addStretch();

    simulatedPreview_ = new QLabel(this);
    simulatedPreview_->setObjectName("simulatedPreview");
    simulatedPreview_->setFixedSize(TPreviewArea::kWidth, TPreviewArea::kHeight);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(visionRow);
    layout->addWidget(simulatedPreview_, 0, Qt::AlignLeft);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(visionChoice_, &QComboBox::currentIndexChanged, this, [this] {
        if (Seen()) {
            ShowSimulatedPreview();
        }
    });
}

ColorVision TContrastWindow::Vision() const {
    return static_cast<ColorVision>(visionChoice_->currentData().toInt());
}

void TContrastWindow::ShowAndRaise() {
    ShowRestoredAndActive(this);
}

void TContrastWindow::Refresh() {
    if (!Seen()) {
        return;
    }
    ShowRows();
    ShowSimulatedPreview();
}

namespace {

// Posted at the priority Qt posts a window's repaint at, and so delivered after the repaint
// that the same change asked for: the main window's frame never waits for this one.
const QEvent::Type kRefreshEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

void TContrastWindow::ScheduleRefresh() {
    if (!Seen() || refreshPending_) {
        return;
    }
    refreshPending_ = true;
    QCoreApplication::postEvent(this, new QEvent(kRefreshEvent), Qt::LowEventPriority);
}

bool TContrastWindow::event(QEvent* event) {
    if (event->type() == kRefreshEvent) {
        refreshPending_ = false;
        Refresh();
        return true;
    }
    return QWidget::event(event);
}

void TContrastWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void TContrastWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        Refresh();
    }
}

const ImageLuminances& TContrastWindow::ImageInUse() {
    static const ImageLuminances kNone;
    // The preview tiles its wallpaper only while an image is in use.
    if (!editor_.Page().BackgroundImageSet) {
        return kNone;
    }
    const QImage& wallpaper = preview_.wallpaper();
    if (wallpaper.cacheKey() != imageKey_) {
        imageLuminances_ = LuminancesOf(ImagePixels(wallpaper));
        imageKey_ = wallpaper.cacheKey();
    }
    return imageLuminances_;
}

void TContrastWindow::ShowRows() {
    const BodyTagInput input = editor_.TagInput();
    const ContrastRows rows = CheckContrastAgainst(PageColorsOf(input), ImageInUse());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ContrastRow& row = rows[i];
        rows_[i].name->setText(FromStd(row.name));
        rows_[i].measure->setText(FromStd(FormatMeasure(row)));
        rows_[i].verdict->setText(VerdictText(row));
        const QString sheet = row.passesAA ? "color: #006400;" : "color: #B00000;";
        if (rows_[i].verdict->styleSheet() != sheet) {
            rows_[i].verdict->setStyleSheet(sheet);  // a new sheet re-polishes the label
        }
    }
}

void TContrastWindow::ShowSimulatedPreview() {
    // Drawn into the same picture each time: a grab would allocate and convert a new one.
    if (seen_.size() != preview_.size()) {
        seen_ = QImage(preview_.size(), QImage::Format_ARGB32);
    }
    preview_.render(&seen_, QPoint(), QRegion(), QWidget::DrawChildren);
    const ColorVision vision = Vision();
    for (int y = 0; y < seen_.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(seen_.scanLine(y));
        SimulateColorVision(vision,
                            std::span<std::uint32_t>(row, static_cast<std::size_t>(seen_.width())));
    }
    simulatedPreview_->setPixmap(QPixmap::fromImage(seen_));
}
