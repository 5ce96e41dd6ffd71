#include "ui/preview_area.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPalette>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Fonts

namespace {

constexpr const char* kFontPreference[] = {"Charter BT", "Bitstream Charter"};

QString WithoutFoundry(const QString& family) {
    const qsizetype bracket = family.indexOf(QLatin1String(" ["));
    return bracket < 0 ? family : family.left(bracket);
}

}  // namespace

QString PreviewFontFamily(const QStringList& installed) {
    for (const char* wanted : kFontPreference) {
        const QString name = QString::fromLatin1(wanted);
        for (const QString& family : installed) {
            if (WithoutFoundry(family).compare(name, Qt::CaseInsensitive) == 0) {
                return name;
            }
        }
    }
    return {};
}

QFont PreviewFont(int pixelSize) {
    // The font list is looked through once, not for each of the five labels.
    static const QString family = PreviewFontFamily(QFontDatabase::families());
    QFont font;
    if (family.isEmpty()) {
        font.setFamily(QStringLiteral("serif"));
        font.setStyleHint(QFont::Serif);
    } else {
        font.setFamily(family);
    }
    // A pixel size is the em height, which leaves the internal leading out, and it does not
    // follow the screen's resolution.
    font.setPixelSize(pixelSize);
    font.setBold(true);
    // Shaped and kerned as a browser would, whatever the window around it chose.
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

// ---------------------------------------------------------------------------------------------
// TPreviewArea

namespace {

constexpr int kFillPenWidth = 115;

struct TLabelPlace {
    const char* name;
    const char* text;
    int left;
    int top;
};

constexpr TLabelPlace kTitlePlace = {"Label14", "Preview Area", 64, 24};
constexpr int kTitlePixelSize = 21;

// Label9 to Label12, in the order of their targets.
constexpr std::array<TColorTarget, 4> kSampleTargets = {ctText, ctNewLink, ctVisitedLink,
                                                        ctActiveLink};
constexpr std::array<TLabelPlace, 4> kSamplePlaces = {{
    {"Label9", "Text Color", 96, 64},
    {"Label10", "New Link Color", 72, 96},
    {"Label11", "Visited Link Color", 56, 128},
    {"Label12", "Active Link Color", 64, 160},
}};
constexpr int kSamplePixelSize = 16;

QColor ColorOf(std::uint32_t value) {
    return QColor(RedOf(value), GreenOf(value), BlueOf(value));
}

QColor FontColor(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

void SetFontColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel* MakeLabel(QWidget* parent, const TLabelPlace& place, int pixelSize) {
    auto* label = new QLabel(QString::fromLatin1(place.text), parent);
    label->setObjectName(QString::fromLatin1(place.name));
    label->setFont(PreviewFont(pixelSize));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(false);
    // Black, the colour the tag names at start, whatever the desktop's theme: a light
    // window-text colour would vanish on the white fill.
    SetFontColor(label, Qt::black);
    label->adjustSize();
    label->move(place.left, place.top);
    return label;
}

bool IsMouseEvent(QEvent::Type type) {
    return type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
           type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
}

}  // namespace

TPreviewArea::TPreviewArea(QWidget* parent)
    : TAdvancedPanel(parent), panel_(new TShape(this)), title_(nullptr) {
    setFixedSize(kWidth, kHeight);
    setColor(Qt::white);

    panel_->setObjectName("panel");
    panel_->setGeometry(rect());
    panel_->setPenWidth(kFillPenWidth);
    panel_->setPenColor(Qt::white);
    panel_->setBrushColor(Qt::white);

    // Created after the fill, so they lie above it.
    title_ = MakeLabel(this, kTitlePlace, kTitlePixelSize);
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        samples_[i] = MakeLabel(this, kSamplePlaces[i], kSamplePixelSize);
    }

    // The preview and its children keep every mouse event to themselves (see eventFilter):
    // nothing over the preview reaches the window beneath. Qt::WA_NoMousePropagation would
    // also keep the wheel from scrolling the window, so it is not used.
    QWidget* const receivers[] = {this,        panel_,      title_,     samples_[0],
                                  samples_[1], samples_[2], samples_[3]};
    for (QWidget* widget : receivers) {
        widget->installEventFilter(this);
    }
}

void TPreviewArea::SetPreviewColor(TColorTarget target, std::uint32_t color) {
    const QColor qcolor = ColorOf(color);
    if (target == ctBackground) {
        panel_->setPenColor(qcolor);
    } else if (QLabel* sample = sampleOf(target)) {
        SetFontColor(sample, qcolor);
    }
    SetFontColor(title_, FontColor(Label9()));
}

void TPreviewArea::SetFillVisible(bool visible) {
    panel_->setVisible(visible);
    update();
}

void TPreviewArea::SetWallpaperBitmap(const QImage& bitmap) {
    setWallpaper(bitmap);
}

void TPreviewArea::resizeEvent(QResizeEvent*) {
    panel_->setGeometry(rect());
}

QLabel* TPreviewArea::sampleOf(TColorTarget target) const {
    for (std::size_t i = 0; i < kSampleTargets.size(); ++i) {
        if (kSampleTargets[i] == target) {
            return samples_[i];
        }
    }
    return nullptr;
}

int TPreviewArea::sampleIndexOf(const QObject* object) const {
    const auto found = std::find(samples_.begin(), samples_.end(), object);
    return found == samples_.end() ? -1 : static_cast<int>(found - samples_.begin());
}

bool TPreviewArea::eventFilter(QObject* watched, QEvent* event) {
    if (!IsMouseEvent(event->type())) {
        return TAdvancedPanel::eventFilter(watched, event);
    }
    if (const int index = sampleIndexOf(watched); index >= 0) {
        handleSampleEvent(index, event);
    }
    // Kept here: the title, the fill and the bare panel do nothing with clicks.
    return true;
}

void TPreviewArea::handleSampleEvent(int index, QEvent* event) {
    QLabel* const sample = samples_[static_cast<std::size_t>(index)];
    const TColorTarget target = kSampleTargets[static_cast<std::size_t>(index)];
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                pressed_sample_ = sample;
            }
            break;
        case QEvent::MouseButtonRelease:
            // Like a button: the click counts only if the release is still inside.
            if (mouse->button() == Qt::LeftButton && pressed_sample_ == sample) {
                pressed_sample_ = nullptr;
                if (sample->rect().contains(mouse->position().toPoint())) {
                    emit sampleClicked(target);
                }
            }
            break;
        default:
            break;
    }
}
