#include "ui/contrast_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <span>
#include <string>

#include "core/color_editor.h"
#include "core/contrast.h"
#include "core/css_color.h"
#include "core/readable_shade.h"
#include "desktop/beside_placement.h"
#include "desktop/window_frame.h"
#include "image/background_image.h"
#include "image/painted_image.h"
#include "ui/preview_area.h"
#include "widgets/accessible_role.h"
#include "widgets/accessible_table.h"
#include "widgets/steady_label.h"
#include "widgets/throttle.h"

// Children by object name, n the row 1..7 in its order: rowName<n>, rowMeasure<n>,
// rowVerdict<n> (body text), rowLarge<n> (large text), rowApca<n>, rowSuggestAA<n> and
// rowSuggestAAA<n> (the buttons that apply the nearest passing colours); linksUnderlined (the
// check box), visionChoice (the colour-vision choice), simulatedPreview (the preview as seen).

namespace {

QString FromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Between the main window's frame and this one's.
constexpr int kGap = 8;

// While steps keep coming, a step's rows come at most this often, in ms: a frame at 60 Hz.
constexpr int kRowsInterval = 16;

// And its simulated preview at most this often: a drag renders the preview once, not twice, per
// frame.
constexpr int kSimulationInterval = 33;

// A dark green and a dark red, lightened where the palette is dark.
constexpr Rgb kPassMark{0x00, 0x64, 0x00};
constexpr Rgb kFailMark{0xB0, 0x00, 0x00};

// The mark carries the verdict by its shape and word; the colour only repeats it.
QString VerdictText(bool passes, const std::string& verdicts) {
    return QString(passes ? "\u2713 " : "\u2717 ") + FromStd(verdicts);
}

// The marks' colours, shaded to read on `window`, the window's own background.
struct MarkSheets {
    explicit MarkSheets(const QColor& window) {
        const Rgb background{static_cast<std::uint8_t>(window.red()),
                             static_cast<std::uint8_t>(window.green()),
                             static_cast<std::uint8_t>(window.blue())};
        const auto sheetFor = [&](Rgb mark) {
            const Rgb shade = ReadableShade(mark, background, kTextAA);
            return QString("color: %1;").arg(QColor(shade.red, shade.green, shade.blue).name());
        };
        pass = sheetFor(kPassMark);
        fail = sheetFor(kFailMark);
    }
    QString Of(std::optional<bool> passes) const {
        return !passes ? QString() : *passes ? pass : fail;
    }
    QString pass;
    QString fail;
};

// Shading takes a few dozen ratios and two style sheets; a step reuses the last background's.
const MarkSheets& MarksFor(const QColor& window) {
    static std::optional<MarkSheets> sheets;
    static QRgb shadedFor = 0;
    if (!sheets || shadedFor != window.rgba()) {
        sheets.emplace(window);
        shadedFor = window.rgba();
    }
    return *sheets;
}

// What a reader says for a cell: ratios "to 1" rather than a colon, verdicts without the
// marks, one level after the other. A changed name is what announces a changed verdict.
void ShowSpoken(TSteadyLabel* label, const QString& text) {
    // Compiled once: a pattern built per call cost more than the rest of a refresh.
    static const QRegularExpression kRatio("(\\d):1\\b");
    static const QRegularExpression kMark("^[\u2713\u2717] ");
    QString spoken = text;
    spoken.replace(kRatio, "\\1 to 1");
    spoken.remove(kMark);
    spoken.replace(" AAA ", ", AAA ");
    if (label->accessibleName() != spoken) {
        label->setAccessibleName(spoken);
    }
}

// The spoken form follows the text alone: an unchanged text keeps it.
void ShowText(TSteadyLabel* label, const QString& text) {
    if (label->text() != text) {
        label->SetText(text);
        ShowSpoken(label, text);
    }
}

void ShowVerdict(TSteadyLabel* label, const QString& text, const QString& sheet) {
    ShowText(label, text);
    if (label->styleSheet() != sheet) {
        label->setStyleSheet(sheet);  // a new sheet re-polishes the label
    }
}

// A swatch of the colour the button would apply.
QIcon Swatch(Rgb c) {
    QPixmap swatch(12, 12);
    swatch.fill(QColor(c.red, c.green, c.blue));
    return QIcon(swatch);
}

}  // namespace

TContrastWindow::TContrastWindow(const TColorEditor& editor, const TBackgroundImage& image,
                                 TPreviewArea& preview, ApplyColor apply, QWidget* parent)
    : QWidget(parent, Qt::Tool),
      editor_(editor),
      image_(image),
      preview_(preview),
      apply_(std::move(apply)) {
    setObjectName("ContrastWindow");
    setWindowTitle("Contrast");
    // A window to a reader, named by its caption: a plain tool window reads as a filler.
    SetAccessibleRole(this, QAccessible::Window);
    // Keys of its own: Escape and Ctrl+W close it; the main window's stay with the main window.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        connect(new QShortcut(key, this), &QShortcut::activated, this, &QWidget::close);
    }

    // The rows are a table to a reader: each cell heard with its pair and its column.
    auto* table = new QWidget(this);
    table->setObjectName("contrastTable");
    table->setAccessibleName("Contrast of the page's colour pairs");
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    AccessibleTableLayout cells;
    const QStringList headings = {"",           "Ratio", "Body text",
                                  "Large text", "APCA",  "Nearest passing colour"};
    for (int c = 0; c < headings.size(); ++c) {
        auto* heading = new QLabel(headings[c], table);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        const bool suggestions = c == headings.size() - 1;
        grid->addWidget(heading, 0, c, 1, suggestions ? 2 : 1);
        if (c > 0) {
            cells.columnHeaders << heading;
        }
        if (suggestions) {
            cells.columnHeaders << heading;  // over the AA and the AAA button
        }
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QString n = QString::number(i + 1);
        auto label = [this](auto* l, const QString& name) {
            l->setObjectName(name);
            rowLabels_.push_back(l);
            return l;
        };
        auto button = [this, table, i](const QString& name, std::size_t level) {
            auto* b = new QPushButton(table);
            b->setObjectName(name);
            b->setVisible(false);
            connect(b, &QPushButton::clicked, this, [this, i, level] {
                const std::optional<RowSuggestions>& s = suggestions_[i];
                const std::optional<Rgb>& color = !s ? std::nullopt : level == 0 ? s->aa : s->aaa;
                if (color && apply_) {
                    apply_(targets_[i], *color);
                }
            });
            return b;
        };
        rows_[i] = {label(new QLabel(table), "rowName" + n),
                    label(new TSteadyLabel(table), "rowMeasure" + n),
                    label(new TSteadyLabel(table), "rowVerdict" + n),
                    label(new TSteadyLabel(table), "rowLarge" + n),
                    label(new TSteadyLabel(table), "rowApca" + n),
                    {button("rowSuggestAA" + n, 0), button("rowSuggestAAA" + n, 1)}};
        const int r = static_cast<int>(i) + 1;
        grid->addWidget(rows_[i].name, r, 0);
        constexpr Qt::Alignment kCell = Qt::AlignLeft | Qt::AlignVCenter;
        grid->addWidget(rows_[i].measure, r, 1, kCell);
        grid->addWidget(rows_[i].verdict, r, 2, kCell);
        grid->addWidget(rows_[i].large, r, 3, kCell);
        grid->addWidget(rows_[i].apca, r, 4, kCell);
        grid->addWidget(rows_[i].suggest[0], r, 5);
        grid->addWidget(rows_[i].suggest[1], r, 6);
        const RowWidgets& w = rows_[i];
        cells.rowHeaders << w.name;
        cells.cells << QList<QWidget*>{w.measure, w.verdict,    w.large,
                                       w.apca,    w.suggest[0], w.suggest[1]};
    }
    DescribeAccessibleTable(table, std::move(cells));

    linksUnderlined_ = new QCheckBox("Links are &underlined", this);
    linksUnderlined_->setObjectName("linksUnderlined");
    linksUnderlined_->setChecked(true);  // as browsers draw them
    connect(linksUnderlined_, &QCheckBox::toggled, this, [this] {
        if (Seen()) {
            ShowRows();
        }
    });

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
    simulatedPreview_->setAccessibleName("Preview as the chosen colour vision sees it");
    simulatedPreview_->setFixedSize(TPreviewArea::kWidth, TPreviewArea::kHeight);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addWidget(linksUnderlined_);
    layout->addSpacing(8);
    layout->addLayout(visionRow);
    layout->addWidget(simulatedPreview_, 0, Qt::AlignLeft);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A run that comes due after the window has gone is caught up by its next showing.
    const auto whileSeen = [this](void (TContrastWindow::*part)()) {
        return [this, part] {
            if (Seen()) {
                (this->*part)();
            }
        };
    };
    rowsDue_ = new TThrottle(kRowsInterval, whileSeen(&TContrastWindow::ShowRows), this);
    simulationDue_ =
        new TThrottle(kSimulationInterval, whileSeen(&TContrastWindow::ShowSimulatedPreview), this);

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
    if (!placed_ && parentWidget() != nullptr) {
        // The first time beside the main window, on its screen; afterwards where it was left.
        QWidget* main = parentWidget()->window();
        // Sized for the rows it is about to show.
        ShowRows();
        adjustSize();
        const QSize outer = size().grownBy(NormalFrameMargins(this));
        SetOuterGeometry(this, BesidePlacement(OuterNormalGeometry(main), outer,
                                               main->screen()->availableGeometry(), kGap));
        placed_ = true;
    }
    ShowRestoredAndActive(this);
}

void TContrastWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rows that grow (an image in use adds its worst and best cases) keep it on the work area.
    if (isVisible() && !isMinimized()) {
        const QRect outer = OuterNormalGeometry(this);
        const QRect inside = KeptInside(outer, screen()->availableGeometry());
        if (inside != outer) {
            SetOuterGeometry(this, inside);
        }
    }
}

void TContrastWindow::Refresh() {
    if (!Seen()) {
        return;
    }
    rowsDue_->RunNow();
    simulationDue_->RunNow();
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

bool TContrastWindow::RefreshDue() const {
    return refreshPending_ || rowsDue_->Waiting() || simulationDue_->Waiting();
}

bool TContrastWindow::event(QEvent* event) {
    if (event->type() == kRefreshEvent) {
        refreshPending_ = false;
        if (Seen()) {
            rowsDue_->Request();
            simulationDue_->Request();
        }
        return true;
    }
    return QWidget::event(event);
}

// The rows' texts can be selected with the mouse, so they are selectable while the pointer is
// over the window. Only then: a selectable label measures its text as a document, which made
// every slider step cost several times over while the window was merely open.
void TContrastWindow::SetRowsSelectable(bool selectable) {
    for (QLabel* label : rowLabels_) {
        if (!selectable && label->hasSelectedText()) {
            continue;  // kept for Copy
        }
        label->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse
                                                  : Qt::NoTextInteraction);
    }
}

void TContrastWindow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    SetRowsSelectable(true);
}

void TContrastWindow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    SetRowsSelectable(false);
}

void TContrastWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void TContrastWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new palette (the desktop turned dark) recolours the marks.
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::PaletteChange) {
        Refresh();
    }
}

ImageContrast& TContrastWindow::ImageInUse() {
    // The preview tiles its wallpaper only while an image is in use.
    if (!editor_.Page().BackgroundImageSet) {
        noImage_ = ImageContrast();
        return noImage_;
    }
    const QImage& wallpaper = preview_.wallpaper();
    if (wallpaper.cacheKey() != imageKey_) {
        imageContrast_ = ImageContrast(
            PaintedLuminances(image_.WallpaperPath(), wallpaper, image_.WallpaperAlpha()));
        imageKey_ = wallpaper.cacheKey();
    }
    return imageContrast_;
}

void TContrastWindow::ShowRows() {
    const BodyTagInput input = editor_.TagInput();
    ImageContrast& image = ImageInUse();
    const ContrastRows rows = CheckContrastAgainst(PageColorsOf(input), image);
    const ContrastOptions options{.linksUnderlined = linksUnderlined_->isChecked()};
    suggestions_ = SuggestColors(rows, image.Image(), options);
    const MarkSheets& marks = MarksFor(palette().color(backgroundRole()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ContrastRow& row = rows[i];
        RowWidgets& w = rows_[i];
        targets_[i] = row.target;
        w.name->setText(FromStd(row.name));
        ShowText(w.measure, FromStd(FormatMeasure(row)));
        if (!RowCounts(row, options)) {
            ShowVerdict(w.verdict, FromStd(kNotNeededUnderlined), {});
            ShowVerdict(w.large, {}, {});
        } else {
            ShowVerdict(w.verdict, VerdictText(row.passesAA, FormatVerdicts(row)),
                        marks.Of(row.passesAA));
            ShowVerdict(w.large, VerdictText(row.passesLargeAA, FormatLargeTextVerdicts(row)),
                        marks.Of(row.passesLargeAA));
        }
        w.apca->SetText(FromStd(FormatApca(row)));
        const std::optional<RowSuggestions>& s = suggestions_[i];
        const std::array<std::optional<Rgb>, 2> colors = {s ? s->aa : std::nullopt,
                                                          s ? s->aaa : std::nullopt};
        const std::array<bool, 2> passes = {row.passesAA, row.passesAAA};
        const std::array<const char*, 2> levels = {"AA", "AAA"};
        for (std::size_t level = 0; level < 2; ++level) {
            QPushButton* b = w.suggest[level];
            // Only where the row fails this level; "none" where no colour on the hue line passes.
            const bool shown = s && !passes[level];
            b->setVisible(shown);
            if (!shown) {
                continue;
            }
            const std::optional<Rgb>& c = colors[level];
            b->setEnabled(c.has_value());
            const QString hex = c ? FromStd(CssColor(*c, CssFormat::Hex)) : QString("none");
            const QString text = QString("%1 (%2)").arg(hex, levels[level]);
            // The text names the colour: an unchanged one keeps its swatch, and the button is
            // neither measured nor painted again.
            if (b->text() == text) {
                continue;
            }
            b->setText(text);
            b->setIcon(c ? Swatch(*c) : QIcon());
            b->setAccessibleName(
                QString("Use %1 for %2, %3").arg(hex, FromStd(row.name), levels[level]));
        }
    }
}

void TContrastWindow::ShowSimulatedPreview() {
    // Drawn into the same opaque picture each time: a grab would allocate a new one, and a
    // picture with alpha would be drawn, and made a pixmap, through Qt's slow blending paths.
    // The preview paints every pixel opaque.
    if (seen_.size() != preview_.size()) {
        seen_ = QImage(preview_.size(), QImage::Format_RGB32);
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
