#include "ui/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <optional>
#include <utility>
#include <vector>

#include "artwork/artwork.h"
#include "desktop/beside_placement.h"
#include "desktop/window_frame.h"
#include "placement/form_placement.h"
#include "shell/error_box.h"
#include "shell/settings_path.h"
#include "ui/enter_rgb_dialog.h"
#include "ui/first_paint.h"
#include "ui/hint_line.h"
#include "ui/main_window_parts.h"
#include "ui/preview_area.h"
#include "ui/selection_keeping_edit.h"
#include "ui/tag_box.h"
#include "widgets/accessible_role.h"
#include "widgets/channel_slider.h"
#include "widgets/dialog_font.h"
#include "widgets/flat_button.h"
#include "widgets/panel_cache_style.h"

// The window's source files: this one builds it (the layout below, the hints, the names);
// main_window_menu.cpp builds the menu and holds its commands; main_window_refresh.cpp mirrors
// the colour editor; main_window_files.cpp opens, loads, saves and takes dropped files;
// main_window_events.cpp filters the edits' events and closes; main_window_undo.cpp makes the
// page's changes undo steps and puts pages back.
//
// The controls: each member is named for its role, its object name is the control's name in
// the window's layout.
//
//   member            object name           what it is
//   surface_          (none)                the bare window surface below the menu bar
//   decimalReadouts_  Label1 Label2 Label3  red, green, blue in decimal
//   hexReadouts_      Label4 Label5 Label6  red, green, blue as hex pairs
//   hexField_         Edit2                 "#RRGGBB" of the working colour
//   sliders_          red_slider green_slider blue_slider
//   darkerButton_     RxSpeedButton2        "<": all channels 4 darker
//   lighterButton_    RxSpeedButton1        ">": all channels 4 lighter
//   saveAsButton_     SpeedButton2          Save Colors As
//   loadButton_       SpeedButton3          Load Colors
//   pickerButton_     SpeedButton6          the colour picker
//   imageButton_      SpeedButton4          add or remove the background image
//   hexEntryButton_   SpeedButton5          the "Enter RGB Value" window
//   copyTagButton_    SpeedButton1          copy the whole tag
//   hintLine_         Label13               the hint line, marked by Image2
//   tagBox_           bodytag               the BODY tag
//   preview_          Panel2                the preview area
//
// Menu actions keep their item names too: loadColors1, Save1, SaveAs1, Exit1, CopyBodyTag1,
// Copy1, BGColorCheck, TextColorcheck, NewLinkColorCheck, VisitedLinkColorCheck,
// ActiveLinkColorCheck, About1; the later ones are CopyCss1, Undo1 and Redo1 and, in Tools,
// ToolsImage1, ToolsEnterRgb1, ToolsPickColor1 and CheckContrast1.

using namespace form1;

namespace {

constexpr QRect kDefaultOuterGeometry(194, 112, 574, 316);

// The controls' extent: the tag box and the preview end at 553, the tag box at 257 with the
// layout's margin below it.
constexpr QSize kSurfaceSize(553, 265);

constexpr const char* kTagStartText =
    "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#000000\"  \n"
    "VLINK=\"#000000\"  ALINK=\"#000000\">";

// The window's texts (captions, numbers, hex pairs, the tag) are plain Latin: without OpenType
// shaping, which scripts that need it still get, a changed line is laid out in half the time.
QFont WindowFont(bool bold = false, int pixelSize = 11) {
    QFont font = DialogFont(pixelSize, bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// What assistive technology calls each control. The preview's samples, its title, the
// captions and the read-outs go by their own text, which stays current.
struct AccessibleName {
    const char* control;
    const char* name;
};
constexpr AccessibleName kAccessibleNames[] = {
    {"RxSpeedButton1", "Lighter"},
    {"RxSpeedButton2", "Darker"},
    {"SpeedButton2", "Save Colors As"},
    {"SpeedButton3", "Load Colors"},
    {"SpeedButton6", "Pick Color"},
    {"SpeedButton5", "Enter RGB Value"},
    {"SpeedButton1", "Copy Body Tag"},
    {"Edit2", "RGB"},
    {"bodytag", "BODY tag"},
    {"Image2", "Hint"},
    {"Panel2", "Preview"},
    {"panel", "Page background"},
};
// A read-out's name is its number; this says which one it is.
constexpr AccessibleName kReadoutDescriptions[] = {
    {"Label1", "Red value"}, {"Label2", "Green value"}, {"Label3", "Blue value"},
    {"Label4", "Red hex"},   {"Label5", "Green hex"},   {"Label6", "Blue hex"},
    {"Label13", "Hint"},
};

// The nudge buttons take no focus, so the keyboard reaches them through these.
const QKeySequence kLighterKey(Qt::CTRL | Qt::Key_Period);
const QKeySequence kDarkerKey(Qt::CTRL | Qt::Key_Comma);

// The layout's place, moved as little as needed to lie wholly on the work area (a screen
// scaled up can be smaller than it).
QRect FirstRunGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return kDefaultOuterGeometry;
    }
    return KeptInside(kDefaultOuterGeometry, screen->availableGeometry());
}

}  // namespace

// What only this window can do for the rules: dialogs, message boxes, the preview, the cursor.
class TForm1::Host final : public SchemeHost, public BackgroundImageHost {
public:
    explicit Host(TForm1& form) : f_(form) {}

    void RefreshColors() override { f_.RefreshColors(); }
    std::string SaveDialogFileName() const override { return LocalPath(f_.saveDialog_.FileName); }
    std::optional<std::string> ExecuteSaveDialog() override { return Run(f_.saveDialog_); }
    std::optional<std::string> ExecuteOpenDialog() override { return Run(f_.openDialog_); }

    void SetFillVisible(bool visible) override {
        f_.preview_->SetFillVisible(visible);
        // The fill hides exactly while an image is in use, so the image commands turn here.
        f_.ShowImageState();
    }
    void SetWallpaperBitmap(const QImage& bitmap) override {
        f_.preview_->SetWallpaperBitmap(bitmap);
    }
    void ShowMessage(const std::string& text) override { ShowPlainMessage(FromStd(text)); }
    std::optional<std::string> ExecuteOpenImgDialog(const std::string& fileName) override {
        // The dialog's name is the image path: it opens on it and the confirmed name replaces it.
        f_.imageDialog_.FileName = QFile::decodeName(QByteArray::fromStdString(fileName));
        return Run(f_.imageDialog_);
    }
    void SetBusy(bool busy) override {
        if (busy) {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        } else {
            QApplication::restoreOverrideCursor();
        }
    }

private:
    std::optional<std::string> Run(TFileDialog& dialog) {
        if (!dialog.Execute(&f_)) {
            return std::nullopt;
        }
        return LocalPath(dialog.FileName);
    }

    TForm1& f_;
};

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      host_(std::make_unique<Host>(*this)),
      image_(editor_, *host_),
      schemes_(editor_, image_, *host_) {
    setWindowTitle("Tintorel");
    openDialog_.Filter = "Tintorel Files(*.tnr)|*.tnr";
    saveDialog_.Filter = "Tintorel File(*.tnr)|*.tnr";
    saveDialog_.DefaultExt = "*.tnr";
    imageDialog_.Filter = kOpenImgFilter;
    setWindowIcon(AppIcon());
    BuildMenu();
    BuildControls();
    BuildHints();
    NameControls();
    setAcceptDrops(true);
    SetOuterGeometry(this, FirstRunGeometry());

    editor_.SetTargetListener([this](TColorTarget target) { ShowTarget(target); });
    editor_.SetChannelListener([this](TChannel channel) { ShowChannel(channel); });
    editor_.SetPageListener([this] { ShowPage(); });

    const std::string ini = SettingsFilePath();
    formStorage_ =
        std::make_unique<TFormStorage>(this, ini, "Tintorel.ini", "other", ShowException);
    formPlacement_ =
        std::make_unique<TFormPlacement>(this, ini, "Tintorel.ini", "Placement", ShowException);
    // The main window's close ends the program, whatever other windows are still up; only
    // after the settings are written, since a quit would also close a failed write's box.
    connect(formPlacement_.get(), &TFormPlacement::formClosed, QCoreApplication::instance(),
            &QCoreApplication::quit);

    // FormCreate.
    GuardHandler([this] {
        SelectTarget(ctBackground);
        editor_.Page().BackgroundImageSet = false;
    });
}

TForm1::~TForm1() {
    hide();
}

void TForm1::SetEnterRgbDialog(TForm3* dialog) {
    enterRgbDialog_ = dialog;
    connect(dialog, &TForm3::accepted, this, [this](const QString& text) {
        GuardHandler([&] {
            const PageChange change(*this);
            editor_.ApplyHexEntry(text.toStdString());
        });
    });
}

void TForm1::BuildControls() {
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    // A click on the bare surface, a label or the preview keeps the focus where it is: the
    // scroll area would otherwise take it.
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->viewport()->setFocusPolicy(Qt::NoFocus);
    surface_ = new QWidget;
    surface_->setFocusPolicy(Qt::NoFocus);
    surface_->setMinimumSize(kSurfaceSize);
    surface_->setFont(WindowFont());
    scrollArea_->setWidget(surface_);
    setCentralWidget(scrollArea_);

    auto label = [this](const char* name, const QString& text, int x, int y, int w, int h) {
        auto* l = Named(new QLabel(text, surface_), name);
        l->setFont(WindowFont(true));
        l->setGeometry(x, y, std::max(w, TextWidth(l)), h);
        return l;
    };
    auto bevel = [this](const char* name, int x, int y, int w, int h) {
        auto* b = Named(new QFrame(surface_), name);
        b->setFrameShape(w > h ? QFrame::HLine : QFrame::VLine);
        b->setFrameShadow(QFrame::Sunken);
        b->setGeometry(x, y, w, h);
        SetDecorative(b);
        return b;
    };
    auto slider = [this](const char* name, int y) {
        auto* s = Named(new TRxSlider(surface_), name);
        s->setGeometry(104, y, 145, 25);
        s->setRange(TColorEditor::kMinChannel, TColorEditor::kMaxChannel);
        s->setIncrement(10);
        s->setValue(TColorEditor::kMaxChannel);
        return s;
    };
    std::vector<std::pair<TSpeedButton*, Glyph>> glyphs;
    auto glyphButton = [this, &glyphs](const char* name, int x, Glyph glyph, auto handler) {
        auto* b = Named(new TSpeedButton(surface_), name);
        b->setGeometry(x, 144, 33, 41);
        b->setGlyph(FallbackGlyphIcon(glyph));
        glyphs.emplace_back(b, glyph);
        Guarded(b, &QAbstractButton::clicked, this, handler);
        return b;
    };
    auto nudgeButton = [this](const char* name, int x, const char* caption, auto handler,
                              const QKeySequence& key) {
        auto* b = Named(new TRxSpeedButton(surface_), name);
        b->setGeometry(x, 48, 17, 65);
        b->setText(caption);
        b->setShortcut(key);
        b->setFont(WindowFont(true, 13));
        Guarded(b, &QAbstractButton::clicked, this, handler);
        return b;
    };

    label("Label7", "Value :", 8, 8, 41, 13);
    label("Label8", "RGB", 104, 10, 27, 13);
    // Keeps its selection for C&opy once the focus has moved on.
    hexField_ = Named(new TSelectionKeepingEdit("#FFFFFF", surface_), "Edit2");
    hexField_->setGeometry(152, 8, 65, 21);
    hexField_->setStyle(new TPanelCacheStyle(hexField_));
    decimalReadouts_ = {label("Label1", "255", 8, 40, 22, 13),
                        label("Label2", "255", 8, 64, 22, 13),
                        label("Label3", "255", 8, 88, 22, 13)};
    hexReadouts_ = {label("Label4", "FF", 40, 40, 15, 13), label("Label5", "FF", 40, 64, 15, 13),
                    label("Label6", "FF", 40, 88, 15, 13)};
    bevel("Bevel1", 64, 8, 2, 121);
    bevel("Bevel2", 8, 128, 265, 2);
    bevel("Bevel3", 216, 128, 2, 65);
    bevel("Bevel4", 8, 192, 209, 2);
    bevel("Bevel5", 168, 192, 2, 73);
    darkerButton_ =
        nudgeButton("RxSpeedButton2", 80, "<", &TForm1::RxSpeedButton2Click, kDarkerKey);
    sliders_ = {slider("red_slider", 40), slider("green_slider", 64), slider("blue_slider", 88)};
    lighterButton_ =
        nudgeButton("RxSpeedButton1", 256, ">", &TForm1::RxSpeedButton1Click, kLighterKey);
    saveAsButton_ = glyphButton("SpeedButton2", 8, Glyph::SaveAs, &TForm1::SpeedButton2Click);
    loadButton_ = glyphButton("SpeedButton3", 48, Glyph::Load, &TForm1::SpeedButton3Click);
    pickerButton_ = glyphButton("SpeedButton6", 88, Glyph::ColorPicker, &TForm1::SpeedButton6Click);
    imageButton_ =
        glyphButton("SpeedButton4", 128, Glyph::BackgroundImage, &TForm1::SpeedButton4Click);
    hexEntryButton_ = glyphButton("SpeedButton5", 168, Glyph::EnterHex, &TForm1::SpeedButton5Click);
    copyTagButton_ = glyphButton("SpeedButton1", 232, Glyph::CopyTag, &TForm1::SpeedButton1Click);
    // Reading the icon theme's index would hold up the window's first appearance: the theme's
    // icons, where it has them, replace our glyphs right after the first frame.
    RunAfterFirstPaint(saveAsButton_, [buttons = std::move(glyphs)] {
        for (const auto& [button, glyph] : buttons) {
            if (std::optional<QIcon> themed = ThemeGlyphIcon(glyph)) {
                button->setGlyph(*themed);
            }
        }
#ifdef __GLIBC__
        // Start-up frees more than it keeps (the theme's index, the first layouts); the
        // allocator would hold those pages for later instead of giving them back.
        malloc_trim(0);
#endif
    });
    auto* marker = Named(new QLabel(surface_), "Image2");
    marker->setGeometry(8, 200, 17, 17);
    marker->setPixmap(HintMarker());
    hintLine_ = Named(new QLabel(surface_), "Label13");
    hintLine_->setGeometry(32, 208, 129, 49);
    hintLine_->setWordWrap(true);
    hintLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tagBox_ = Named(new TTagBox(kTagStartText, surface_), "bodytag");
    tagBox_->setGeometry(184, 208, 369, 49);
    tagBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    tagBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tagBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tagBox_->document()->setDocumentMargin(2);
    tagBox_->setTabChangesFocus(true);
    preview_ = Named(new TPreviewArea(surface_), "Panel2");
    preview_->setGeometry(288, 8, 265, 193);

    SliderOf(TChannel::Blue)->setEdgeSize(1);
    setTabOrder(SliderOf(TChannel::Blue), SliderOf(TChannel::Green));
    setTabOrder(SliderOf(TChannel::Green), SliderOf(TChannel::Red));
    setTabOrder(SliderOf(TChannel::Red), hexField_);
    setTabOrder(hexField_, tagBox_);
    SliderOf(TChannel::Blue)->setFocus();

    // Menu shortcuts win over the edit boxes' own keys, and files dropped on them are the
    // window's.
    hexField_->installEventFilter(this);
    tagBox_->installEventFilter(this);
    tagBox_->viewport()->installEventFilter(this);
    // The nudge keys act only from this window.
    lighterButton_->installEventFilter(this);
    darkerButton_->installEventFilter(this);

    for (TChannel channel : kChannels) {
        connect(SliderOf(channel), &TRxSlider::changed, this, [this, channel](int value) {
            GuardHandler([&] {
                const PageChange change(*this);
                editor_.SetChannel(channel, value);
            });
        });
        connect(SliderOf(channel), &TRxSlider::pressed, this, [this] { OpenSliderChange(); });
        connect(SliderOf(channel), &TRxSlider::released, this, [this] { CloseSliderChange(); });
    }
    // A sample's click is a click on its target's menu item.
    connect(preview_, &TPreviewArea::sampleClicked, this,
            [this](TColorTarget target) { TargetAction(target)->trigger(); });
}

void TForm1::BuildHints() {
    hints_ = new THintLine(hintLine_, surface_);
    struct Hint {
        const char* control;
        const char* text;
    };
    static constexpr Hint kHints[] = {
        {"panel", "Preview area click to changes between the different text"},
        {"Label9", "Click here to set the text color"},
        {"Label10", "Click here to set new link color"},
        {"Label11", "Click here to set visited link color"},
        {"Label12", "Click here to set the active link color"},
        {"red_slider", "Move slider to set the amount of red color"},
        {"green_slider", "Move slider to set the amount of green color"},
        {"blue_slider", "Move slider to set the amount of blue color"},
        {"RxSpeedButton1", "Click here to light up the active color"},
        {"RxSpeedButton2", "Click here to make the active color darker"},
        {"bodytag", "Copy and paste this bodytag into your html document"},
        {"SpeedButton1", "Copy the bodytag to clipboard"},
        {"SpeedButton2", "Click here to save the colors"},
        {"SpeedButton3", "Click here to Open saved colors"},
        {"SpeedButton6", "Click here to pick color from standart windows palette"},
        {"SpeedButton5", "Click to Enter a hex-value"},
    };
    for (const Hint& hint : kHints) {
        hints_->SetHint(surface_->findChild<QWidget*>(hint.control), QString(hint.text));
    }
    // Follows the image state at the moment of the move.
    hints_->SetHint(imageButton_, [this] {
        return QString(editor_.Page().BackgroundImageSet ? kRemoveImageHint : kChooseImageHint);
    });
    // The read-outs, captions, bevels, the hex field, the hint line itself and the preview
    // around its fill leave the hint as it is.
    static constexpr const char* kQuiet[] = {
        "Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label8",  "Label13",
        "Image2", "Edit2",  "Bevel1", "Bevel2", "Bevel3", "Bevel4", "Bevel5", "Label14", "Panel2"};
    for (const char* name : kQuiet) {
        hints_->Quieten(surface_->findChild<QWidget*>(name));
    }
}

void TForm1::NameControls() {
    for (const AccessibleName& entry : kAccessibleNames) {
        surface_->findChild<QWidget*>(entry.control)->setAccessibleName(entry.name);
    }
    for (const AccessibleName& entry : kReadoutDescriptions) {
        surface_->findChild<QWidget*>(entry.control)->setAccessibleDescription(entry.name);
    }
    NameSliders(editor_.CurrentTarget());
    ShowImageState();
}

QAction* TForm1::TargetAction(TColorTarget target) const {
    return targetActions_[static_cast<std::size_t>(target)];
}

TRxSlider* TForm1::SliderOf(TChannel channel) const {
    return sliders_[static_cast<std::size_t>(channel)];
}
