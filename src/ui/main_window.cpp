#include "ui/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <optional>
#include <utility>
#include <vector>

#include "core/page_css.h"
#include "desktop/window_frame.h"
#include "placement/form_placement.h"
#include "scheme/file_kind.h"
#include "shell/about_box.h"
#include "shell/error_box.h"
#include "shell/settings_path.h"
#include "ui/artwork.h"
#include "ui/contrast_window.h"
#include "ui/enter_rgb_dialog.h"
#include "ui/first_paint.h"
#include "ui/hint_line.h"
#include "ui/preview_area.h"
#include "ui/selection_keeping_edit.h"
#include "ui/tag_box.h"
#include "widgets/channel_slider.h"
#include "widgets/dialog_font.h"
#include "widgets/flat_button.h"
#include "widgets/panel_cache_style.h"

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
// ActiveLinkColorCheck, About1; the later ones are CopyCss1 and, in Tools, ToolsImage1,
// ToolsEnterRgb1, ToolsPickColor1 and CheckContrast1.

namespace {

constexpr QRect kDefaultOuterGeometry(194, 112, 574, 316);
// The controls' extent: the tag box and the preview end at 553, the tag box at 257 with the
// layout's margin below it.
constexpr QSize kSurfaceSize(553, 265);

constexpr const char* kTagStartText =
    "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#000000\"  \n"
    "VLINK=\"#000000\"  ALINK=\"#000000\">";

constexpr std::array<TChannel, 3> kChannels = {TChannel::Red, TChannel::Green, TChannel::Blue};

// The window's texts (captions, numbers, hex pairs, the tag) are plain Latin: without OpenType
// shaping, which scripts that need it still get, a changed line is laid out in half the time.
QFont WindowFont(bool bold = false, int pixelSize = 11) {
    QFont font = DialogFont(pixelSize, bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// Connects a signal to a handler that runs inside the error guard.
template <typename Sender, typename Signal, typename Handler>
void Guarded(Sender* sender, Signal signal, TForm1* form, Handler handler) {
    QObject::connect(sender, signal, form,
                     [form, handler] { GuardHandler([&] { (form->*handler)(); }); });
}

std::string LocalPath(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// The one local file of a kind the window opens, or nothing for any other drag.
std::optional<std::string> OpenableFile(const QMimeData* data) {
    if (data == nullptr) {
        return std::nullopt;
    }
    // A drag from another program fetches its list from the source on each call.
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return std::nullopt;
    }
    std::string path = LocalPath(urls.front().toLocalFile());
    if (FileKindOf(path) == TFileKind::Other) {
        return std::nullopt;
    }
    return path;
}

// What assistive technology calls each control. The preview's samples, its title, the
// captions and the read-outs go by their own text, which stays current.
struct AccessibleName {
    const char* control;
    const char* name;
};
constexpr AccessibleName kAccessibleNames[] = {
    {"red_slider", "Red"},
    {"green_slider", "Green"},
    {"blue_slider", "Blue"},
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

constexpr const char* kChooseImageHint = "Click here to choose a background image";
constexpr const char* kRemoveImageHint = "Click here to remove background image";

// The nudge buttons take no focus, so the keyboard reaches them through these.
const QKeySequence kLighterKey(Qt::CTRL | Qt::Key_Period);
const QKeySequence kDarkerKey(Qt::CTRL | Qt::Key_Comma);

// The width a label needs for its text: a bold glyph's ink can reach past its advance.
int TextWidth(const QLabel* label) {
    return std::max(label->sizeHint().width(),
                    label->fontMetrics().boundingRect(label->text()).right() + 1);
}

// The layout's place, moved as little as needed to lie wholly on the work area (a screen
// scaled up can be smaller than it).
QRect FirstRunGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return kDefaultOuterGeometry;
    }
    const QRect work = screen->availableGeometry();
    QRect outer = kDefaultOuterGeometry;
    outer.moveLeft(std::max(work.left(), std::min(outer.left(), work.right() + 1 - outer.width())));
    outer.moveTop(std::max(work.top(), std::min(outer.top(), work.bottom() + 1 - outer.height())));
    return outer;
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

    const std::string ini = SettingsFilePath();
    formStorage_ =
        std::make_unique<TFormStorage>(this, ini, "Tintorel.ini", "other", ShowException);
    formPlacement_ =
        std::make_unique<TFormPlacement>(this, ini, "Tintorel.ini", "Placement", ShowException);

    // FormCreate.
    GuardHandler([this] {
        SelectTarget(ctBackground);
        image_.BackgroundImageSet = false;
    });
}

TForm1::~TForm1() {
    hide();
}

void TForm1::SetEnterRgbDialog(TForm3* dialog) {
    enterRgbDialog_ = dialog;
    connect(dialog, &TForm3::accepted, this, [this](const QString& text) {
        GuardHandler([&] { editor_.ApplyHexEntry(text.toStdString()); });
    });
}

QAction* TForm1::AddMenuItem(QMenu* menu, const char* name, const char* caption,
                             void (TForm1::*handler)(), const QKeySequence& shortcut) {
    QAction* action = Named(menu->addAction(caption), name);
    Guarded(action, &QAction::triggered, this, handler);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        shortcutActions_.append(action);
    }
    return action;
}

void TForm1::BuildMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    AddMenuItem(file, "loadColors1", "&Load Colors", &TForm1::loadColors1Click,
                Qt::CTRL | Qt::Key_O);
    AddMenuItem(file, "Save1", "&Save Colors", &TForm1::Save1Click, Qt::CTRL | Qt::Key_S);
    AddMenuItem(file, "SaveAs1", "Save Colors &As", &TForm1::SaveAs1Click);
    file->addSeparator();
    AddMenuItem(file, "Exit1", "&Exit", &TForm1::Exit1Click, Qt::CTRL | Qt::Key_X);

    QMenu* edit = menuBar()->addMenu("&Edit");
    AddMenuItem(edit, "CopyBodyTag1", "&Copy Body Tag", &TForm1::CopyBodyTag1Click, Qt::Key_F2);
    AddMenuItem(edit, "Copy1", "C&opy", &TForm1::Copy1Click, Qt::CTRL | Qt::Key_C);
    edit->addSeparator();
    AddMenuItem(edit, "CopyCss1", "Copy &CSS", &TForm1::CopyCss1Click,
                Qt::CTRL | Qt::SHIFT | Qt::Key_C);

    QMenu* options = menuBar()->addMenu("&Options");
    auto* targets = new QActionGroup(this);
    targets->setExclusive(true);
    struct TargetItem {
        const char* name;
        const char* caption;
        void (TForm1::*handler)();
    };
    static constexpr TargetItem kTargetItems[] = {
        {"BGColorCheck", "Background Color", &TForm1::BGColorCheckClick},
        {"TextColorcheck", "Text Color", &TForm1::TextColorcheckClick},
        {"NewLinkColorCheck", "New Link Color", &TForm1::NewLinkColorCheckClick},
        {"VisitedLinkColorCheck", "Visited Link Color", &TForm1::VisitedLinkColorCheckClick},
        {"ActiveLinkColorCheck", "Active Link Color", &TForm1::ActiveLinkColorCheckClick},
    };
    for (std::size_t i = 0; i < targetActions_.size(); ++i) {
        QAction* action = AddMenuItem(options, kTargetItems[i].name, kTargetItems[i].caption,
                                      kTargetItems[i].handler);
        action->setCheckable(true);
        targets->addAction(action);
        targetActions_[i] = action;
    }
    targetActions_[ctBackground]->setChecked(true);

    BuildToolsMenu();

    QMenu* help = menuBar()->addMenu("&Help");
    AddMenuItem(help, "About1", "&About", &TForm1::About1Click);
}

// Every command of a button, reachable from the keyboard too.
void TForm1::BuildToolsMenu() {
    QMenu* tools = menuBar()->addMenu("&Tools");
    toolsImageAction_ =
        AddMenuItem(tools, "ToolsImage1", "&Background Image...", &TForm1::SpeedButton4Click);
    AddMenuItem(tools, "ToolsEnterRgb1", "&Enter RGB Value...", &TForm1::SpeedButton5Click);
    AddMenuItem(tools, "ToolsPickColor1", "&Pick Color...", &TForm1::SpeedButton6Click);
    tools->addSeparator();
    AddMenuItem(tools, "CheckContrast1", "&Check Contrast...", &TForm1::CheckContrast1Click,
                Qt::CTRL | Qt::Key_K);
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

    for (TChannel channel : kChannels) {
        connect(SliderOf(channel), &TRxSlider::changed, this, [this, channel](int value) {
            GuardHandler([&] { editor_.SetChannel(channel, value); });
        });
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
        return QString(image_.BackgroundImageSet ? kRemoveImageHint : kChooseImageHint);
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
    ShowImageState();
}

// What the image button and its menu item offer follows the image state.
void TForm1::ShowImageState() {
    const bool inUse = image_.BackgroundImageSet;
    imageButton_->setAccessibleName(inUse ? "Remove Background Image" : "Background Image");
    imageButton_->setAccessibleDescription(inUse ? kRemoveImageHint : kChooseImageHint);
    toolsImageAction_->setText(inUse ? "Remove &Background Image" : "&Background Image...");
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool edit = watched == hexField_ || watched == tagBox_ || watched == tagBox_->viewport();
    if (edit && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) &&
        static_cast<QDropEvent*>(event)->mimeData()->hasUrls()) {
        // Text dragged into an edit stays the edit's; files are the window's.
        TakeFileDrop(static_cast<QDropEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Line and text edits claim Ctrl+C, Ctrl+X and the like before the menu sees them;
        // refusing the override lets the menu's shortcut run instead.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        // X11 line edits also take Ctrl+K (delete to the end of the line).
        for (QAction* action : std::as_const(shortcutActions_)) {
            if (action->shortcut() == pressed) {
                event->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QAction* TForm1::TargetAction(TColorTarget target) const {
    return targetActions_[static_cast<std::size_t>(target)];
}

TRxSlider* TForm1::SliderOf(TChannel channel) const {
    return sliders_[static_cast<std::size_t>(channel)];
}

// --- Mirroring the colour editor ------------------------------------------------------------

void TForm1::ShowTarget(TColorTarget target) {
    TargetAction(target)->setChecked(true);
}

void TForm1::ShowChannel(TChannel channel) {
    // The slider reports the change back, which the editor already holds: no second refresh.
    SliderOf(channel)->setValue(editor_.Channel(channel));
    RefreshColors();
}

// A read-out sizes itself to its text at its fixed left and top. The six share a font and
// show at most 512 texts, so each width is measured once.
void TForm1::FitReadout(QLabel* readout, const QString& text) {
    if (readout->text() == text) {
        return;
    }
    readout->setText(text);
    auto width = readoutWidths_.constFind(text);
    if (width == readoutWidths_.constEnd()) {
        width = readoutWidths_.insert(text, TextWidth(readout));
    }
    readout->resize(*width, readout->height());
}

void TForm1::RefreshColors() {
    preview_->SetPreviewColor(editor_.CurrentTarget(), editor_.WorkingColorValue());
    for (TChannel channel : kChannels) {
        const auto i = static_cast<std::size_t>(channel);
        FitReadout(decimalReadouts_[i], FromStd(editor_.DecimalReadout(channel)));
        FitReadout(hexReadouts_[i], FromStd(editor_.HexReadout(channel)));
    }
    hexField_->setText(FromStd(editor_.HexField()));
    tagBox_->ShowText(
        FromStd(editor_.BodyTag(image_.BackgroundImageSet, image_.BackgroundImagePath)));
    emit colorsRefreshed();
}

// --- Commands -------------------------------------------------------------------------------

void TForm1::CopyBodyTag1Click() {
    tagBox_->selectAll();
    tagBox_->copy();
    QTextCursor cursor = tagBox_->textCursor();
    cursor.movePosition(QTextCursor::Start);
    tagBox_->setTextCursor(cursor);
}

void TForm1::Copy1Click() {
    tagBox_->copy();
    hexField_->copy();
}

void TForm1::CopyCss1Click() {
    QApplication::clipboard()->setText(FromStd(
        BuildPageCss(editor_.TagInput(image_.BackgroundImageSet, image_.BackgroundImagePath))));
}

void TForm1::CheckContrast1Click() {
    if (contrastWindow_ == nullptr) {
        contrastWindow_ = new TContrastWindow(editor_, image_, *preview_, this);
        connect(this, &TForm1::colorsRefreshed, contrastWindow_, &TContrastWindow::ScheduleRefresh);
    }
    contrastWindow_->ShowAndRaise();
}

void TForm1::Exit1Click() {
    close();
}

void TForm1::About1Click() {
    if (aboutBox_ != nullptr) {
        aboutBox_->Show();
    }
}

void TForm1::SpeedButton5Click() {
    if (enterRgbDialog_ != nullptr) {
        enterRgbDialog_->ShowAndRaise();
    }
}

void TForm1::SpeedButton6Click() {
    if (colorDialog_.Execute(this)) {
        editor_.ApplyPickedColor(colorDialog_.Color);
    }
}

void TForm1::loadColors1Click() {
    schemes_.LoadColors();
}
void TForm1::Save1Click() {
    schemes_.SaveColors();
}
void TForm1::SaveAs1Click() {
    schemes_.SaveColorsAs();
}
void TForm1::SpeedButton4Click() {
    image_.SpeedButton4Click();
}

bool TForm1::OpenFile(const std::string& path) {
    switch (FileKindOf(path)) {
        case TFileKind::Scheme:
            schemes_.LoadScheme(path);
            return true;
        case TFileKind::Image:
            image_.UseImageFile(path);
            return true;
        case TFileKind::Other:
            break;
    }
    return false;
}

// --- Dropped files --------------------------------------------------------------------------

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    TakeFileDrop(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    TakeFileDrop(event);
}

void TForm1::dropEvent(QDropEvent* event) {
    TakeFileDrop(event);
}

void TForm1::TakeFileDrop(QDropEvent* event) {
    const std::optional<std::string> path = OpenableFile(event->mimeData());
    // A copy only: a source offered a move would delete the file once the drop is accepted.
    if (!path || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (event->type() == QEvent::Drop) {
        // Opened once the drop has returned: a box shown inside it would hold the dragging
        // program until it closes.
        QTimer::singleShot(0, this,
                           [this, file = *path] { GuardHandler([&] { OpenFile(file); }); });
    }
}

// --- Closing --------------------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    // The main window's close ends the program, whatever other windows are still up.
    QCoreApplication::quit();
}
