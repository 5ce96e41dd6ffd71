#pragma once
// The "Contrast" tool window: the page's seven contrast rows and the preview as a reader with a
// colour-vision deficiency sees it. It reads the colour editor's page and the preview at each
// refresh, and does the work only while it can be seen.

#include <QImage>
#include <QWidget>

#include <array>

#include "core/color_vision.h"
#include "core/contrast.h"

class QComboBox;
class QLabel;
class TColorEditor;
class TPreviewArea;

class TContrastWindow : public QWidget {
    Q_OBJECT
public:
    TContrastWindow(const TColorEditor& editor, TPreviewArea& preview, QWidget* parent = nullptr);

    // Shows the window in its normal state and brings it to the front, also when it was
    // minimised or hidden.
    void ShowAndRaise();

    // Rows and simulated preview anew; nothing while hidden or minimised, the next show catches
    // up.
    void Refresh();
    // A Refresh once the event loop comes round, after the repaints the change asked for: a
    // command that changes three channels, or a scheme load's walk through the targets, costs
    // one.
    void ScheduleRefresh();

    ColorVision Vision() const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool Seen() const { return isVisible() && !isMinimized(); }
    void ShowRows();
    void ShowSimulatedPreview();
    const ImageLuminances& ImageInUse();

    const TColorEditor& editor_;
    TPreviewArea& preview_;
    bool refreshPending_ = false;

    struct RowLabels {
        QLabel* name;
        QLabel* measure;
        QLabel* verdict;
    };
    std::array<RowLabels, 7> rows_{};
    QComboBox* visionChoice_ = nullptr;
    QLabel* simulatedPreview_ = nullptr;
    QImage seen_;  // the preview as drawn for the simulation, kept between refreshes

    // The tiled image's luminances, counted once per image.
    qint64 imageKey_ = 0;
    ImageLuminances imageLuminances_;
};
