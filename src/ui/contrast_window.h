#pragma once
// The "Contrast" tool window: the page's seven contrast rows, each with its large-text verdict,
// APCA's Lc and, where it fails, the nearest colours that pass; and the preview as a reader
// with a colour-vision deficiency sees it. It reads the colour editor's page and the preview at
// each refresh, and does the work only while it can be seen.

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/color_vision.h"
#include "core/contrast.h"
#include "core/contrast_suggestion.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TThrottle;
class TBackgroundImage;
class TColorEditor;
class TPreviewArea;
class TSteadyLabel;

class TContrastWindow : public QWidget {
    Q_OBJECT
public:
    // Gives a target a suggested colour as an ordinary change of the page.
    using ApplyColor = std::function<void(TColorTarget, Rgb)>;

    // `image` tells which file the preview's wallpaper came from, and its alpha.
    TContrastWindow(const TColorEditor& editor, const TBackgroundImage& image,
                    TPreviewArea& preview, ApplyColor apply, QWidget* parent = nullptr);

    // Shows the window in its normal state and brings it to the front, also when it was
    // minimised or hidden.
    void ShowAndRaise();

    // Rows and simulated preview anew; nothing while hidden or minimised, the next show catches
    // up.
    void Refresh();
    // A Refresh once the event loop comes round, after the repaints the change asked for: a
    // command that changes three channels, or a scheme load's walk through the targets, costs
    // one. Steps that come faster than a screen's frames are shown once a frame, the last one
    // always.
    void ScheduleRefresh();
    // Whether a step waits for its rows or its simulated preview to be shown.
    bool RefreshDue() const;

    ColorVision Vision() const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Seen() const { return isVisible() && !isMinimized(); }
    void SetRowsSelectable(bool selectable);
    void ShowRows();
    void ShowSimulatedPreview();
    ImageContrast& ImageInUse();

    const TColorEditor& editor_;
    const TBackgroundImage& image_;
    TPreviewArea& preview_;
    ApplyColor apply_;
    bool refreshPending_ = false;
    bool placed_ = false;  // placed beside the main window at its first showing

    struct RowWidgets {
        QLabel* name;
        // Changed at every step: each is its text's size, so the rows are laid out again only
        // where a text's width changes.
        TSteadyLabel* measure;
        TSteadyLabel* verdict;
        TSteadyLabel* large;
        TSteadyLabel* apca;
        std::array<QPushButton*, 2> suggest;  // AA, AAA
    };
    std::array<RowWidgets, 7> rows_{};
    std::vector<QLabel*> rowLabels_;  // every label of the rows
    // What each row's buttons apply: its target and the two colours, while it has them.
    std::array<TColorTarget, 7> targets_{};
    std::array<std::optional<RowSuggestions>, 7> suggestions_{};
    QCheckBox* linksUnderlined_ = nullptr;
    QComboBox* visionChoice_ = nullptr;
    QLabel* simulatedPreview_ = nullptr;
    QImage seen_;  // the preview as drawn for the simulation, kept between refreshes
    // A step's rows come at most once a frame, its simulation about 30 times a second: faster
    // steps would change what no screen shows, and flood a screen reader with names.
    TThrottle* rowsDue_ = nullptr;
    TThrottle* simulationDue_ = nullptr;

    // The image as a browser paints it, counted once per image, and its last measures.
    qint64 imageKey_ = 0;
    ImageContrast imageContrast_;
    ImageContrast noImage_;
};
