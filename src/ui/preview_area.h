#pragma once
// The preview area: a wallpaper panel carrying the background fill, the title and the four
// sample texts. It colours them for the colour targets and reports clicks on the samples; no
// mouse event over it passes on to the window beneath.

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>

#include "core/color_scheme.h"
#include "widgets/shape.h"
#include "widgets/wallpaper_panel.h"

// The family for the preview's texts: "Charter BT" if installed, else "Bitstream Charter",
// else empty, which stands for the system's serif face. Foundry suffixes (" [..]") are ignored.
QString PreviewFontFamily(const QStringList& installed);
// Bold, `pixelSize` pixels high without internal leading, in the family above.
QFont PreviewFont(int pixelSize);

class TPreviewArea : public TAdvancedPanel {
    Q_OBJECT
public:
    static constexpr int kWidth = 265;
    static constexpr int kHeight = 193;

    explicit TPreviewArea(QWidget* parent = nullptr);

    // Colour value: red in the low byte, green next, blue third. Colours the target's element
    // (the fill for ctBackground, also while hidden), then the title takes Label9's colour.
    void SetPreviewColor(TColorTarget target, std::uint32_t color);
    void SetFillVisible(bool visible);
    // Keeps a copy; an empty bitmap empties the wallpaper. The fill is left as it is.
    void SetWallpaperBitmap(const QImage& bitmap);

    TShape* panel() const { return panel_; }
    QLabel* Label9() const { return samples_[0]; }
    QLabel* Label10() const { return samples_[1]; }
    QLabel* Label11() const { return samples_[2]; }
    QLabel* Label12() const { return samples_[3]; }
    QLabel* Label14() const { return title_; }

signals:
    // A left press and release inside a sample's rectangle.
    void sampleClicked(TColorTarget target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QLabel* sampleOf(TColorTarget target) const;
    int sampleIndexOf(const QObject* object) const;  // -1 if not a sample
    void handleSampleEvent(int index, QEvent* event);

    TShape* panel_;
    QLabel* title_;
    std::array<QLabel*, 4> samples_{};
    const QObject* pressed_sample_ = nullptr;
};
