#include "ui/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSessionManager>

#include "shell/about_box.h"
#include "shell/error_box.h"
#include "shell/settings_path.h"
#include "core/body_tag.h"
#include "core/number_format.h"
#include "platform/channel_slider.h"
#include "platform/flat_button.h"
#include "platform/form_placement.h"
#include "platform/window_frame.h"
#include "scheme/scheme_commands.h"
#include "ui/artwork.h"
#include "ui/enter_rgb_dialog.h"
#include "ui/preview_area.h"

namespace {

constexpr QRect kDefaultOuterGeometry(194, 112, 574, 316);
// The controls' extent, plus the margin the layout keeps on its right and bottom.
constexpr QSize kSurfaceSize(561, 265);

constexpr const char* kTagStartText =
    "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#000000\"  \n"
    "VLINK=\"#000000\"  ALINK=\"#000000\">";

QFont WindowFont(bool bold = false, int pixelSize = 11) {
    QFont font("MS Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Connects a signal to a handler that runs inside the error guard.
template <typename Sender, typename Signal, typename Handler>
void Guarded(Sender* sender, Signal signal, TForm1* form, Handler handler) {
    QObject::connect(sender, signal, form,
                     [form, handler] { GuardHandler([&] { (form->*handler)(); }); });
}

// Keeps mouse moves from travelling on to the window surface, which would clear the hint line.
// (Qt::WA_NoMousePropagation would also stop the wheel from scrolling the window.)
class MouseMoveSink : public QObject {
public:
    using QObject::QObject;
    void Quieten(QWidget* widget) {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::MouseMove;
    }
};

std::string LocalPath(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

}  // namespace

// The scheme commands' view of this window.
class TForm1::SchemeAdapter final : public SchemeHost {
public:
    explicit SchemeAdapter(TForm1& form) : f_(form) {}

    TColorScheme& StoredColors() override { return f_.stored_; }
    bool BackgroundImageSet() const override { return f_.Background.BackgroundImageSet; }
    std::string BackgroundImagePath() const override { return f_.Background.BackgroundImagePath; }
    void StoreWorkingColor() override { f_.StoreWorkingColor(); }
    void LoadWorkingColor() override { f_.LoadWorkingColor(); }
    void SelectTarget(TColorTarget target) override { f_.SelectTarget(target); }
    void RefreshColors() override { f_.RefreshColors(); }
    void LoadBackgroundImage(const std::string& path) override { f_.LoadBackgroundImage(path); }
    void ClearBackgroundImage() override { f_.ClearBackgroundImage(); }
    std::string SaveDialogFileName() const override { return LocalPath(f_.SaveDialog1.FileName); }
    std::optional<std::string> ExecuteSaveDialog() override { return Run(f_.SaveDialog1); }
    std::optional<std::string> ExecuteOpenDialog() override { return Run(f_.Open); }

private:
    std::optional<std::string> Run(TFileDialog& dialog) {
        if (!dialog.Execute(&f_)) {
            return std::nullopt;
        }
        return LocalPath(dialog.FileName);
    }

    TForm1& f_;
};

// The background image's view of this window.
class TForm1::ImageAdapter final : public BackgroundImageHost {
public:
    explicit ImageAdapter(TForm1& form) : f_(form) {}

    void StoreWorkingColor() override { f_.StoreWorkingColor(); }
    void RefreshColors() override { f_.RefreshColors(); }
    void SetFillVisible(bool visible) override { f_.Panel2->SetFillVisible(visible); }
    void SetWallpaperBitmap(const QImage& bitmap) override {
        f_.Panel2->SetWallpaperBitmap(bitmap);
    }
    void ShowMessage(const std::string& text) override {
        ShowPlainMessage(QString::fromStdString(text));
    }
    std::optional<std::string> ExecuteOpenImgDialog(const std::string& fileName) override {
        // The dialog's name is the image path: it opens on it and the confirmed name replaces it.
        f_.OpenImg.FileName = QFile::decodeName(QByteArray::fromStdString(fileName));
        if (!f_.OpenImg.Execute(&f_)) {
            return std::nullopt;
        }
        return LocalPath(f_.OpenImg.FileName);
    }

private:
    TForm1& f_;
};

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      scheme_(std::make_unique<SchemeAdapter>(*this)),
      image_(std::make_unique<ImageAdapter>(*this)),
      Background(*image_) {
    setWindowTitle("Tintorel");
    Open.Filter = "Tintorel Files(*.tnr)|*.tnr";
    SaveDialog1.Filter = "Tintorel File(*.tnr)|*.tnr";
    SaveDialog1.DefaultExt = "*.tnr";
    OpenImg.Filter = kOpenImgFilter;
    setWindowIcon(AppIcon());
    BuildMenu();
    BuildControls();
    WireHints();
    SetOuterGeometry(this, kDefaultOuterGeometry);

    AttachPlacement();

    // A logout or shutdown asks the same question as a close, and the settings get written.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { QueryClose(); });

    // FormCreate.
    GuardHandler([this] {
        SelectTarget(ctBackground);
        Background.BackgroundImageSet = false;
    });
}

TForm1::~TForm1() {
    hide();
    if (events_.OnDestroy) {
        GuardHandler(events_.OnDestroy);
    }
}

// Storage first, then placement, so that placement's handlers run outermost.
void TForm1::AttachPlacement() {
    const std::string ini = SettingsFilePath();
    FormStorage1 =
        std::make_unique<TFormStorage>(this, events_, ini, "Tintorel.ini", "other", ShowException);
    FormPlacement1 = std::make_unique<TFormPlacement>(this, events_, ini, "Tintorel.ini",
                                                      "Placement", ShowException);
}

void TForm1::BuildMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    loadColors1 = file->addAction("&Load Colors");
    loadColors1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Save1 = file->addAction("&Save Colors");
    Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveAs1 = file->addAction("Save Colors &As");
    file->addSeparator();
    Exit1 = file->addAction("&Exit");
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

    QMenu* edit = menuBar()->addMenu("&Edit");
    CopyBodyTag1 = edit->addAction("&Copy Body Tag");
    CopyBodyTag1->setShortcut(QKeySequence(Qt::Key_F2));
    Copy1 = edit->addAction("C&opy");
    Copy1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));

    QMenu* options = menuBar()->addMenu("&Options");
    auto* targets = new QActionGroup(this);
    targets->setExclusive(true);
    auto radio = [&](const char* caption) {
        QAction* action = options->addAction(caption);
        action->setCheckable(true);
        targets->addAction(action);
        return action;
    };
    BGColorCheck = radio("Background Color");
    TextColorcheck = radio("Text Color");
    NewLinkColorCheck = radio("New Link Color");
    VisitedLinkColorCheck = radio("Visited Link Color");
    ActiveLinkColorCheck = radio("Active Link Color");
    BGColorCheck->setChecked(true);

    QMenu* help = menuBar()->addMenu("&Help");
    About1 = help->addAction("&About");

    Guarded(loadColors1, &QAction::triggered, this, &TForm1::loadColors1Click);
    Guarded(Save1, &QAction::triggered, this, &TForm1::Save1Click);
    Guarded(SaveAs1, &QAction::triggered, this, &TForm1::SaveAs1Click);
    Guarded(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    Guarded(CopyBodyTag1, &QAction::triggered, this, &TForm1::CopyBodyTag1Click);
    Guarded(Copy1, &QAction::triggered, this, &TForm1::Copy1Click);
    Guarded(BGColorCheck, &QAction::triggered, this, &TForm1::BGColorCheckClick);
    Guarded(TextColorcheck, &QAction::triggered, this, &TForm1::TextColorcheckClick);
    Guarded(NewLinkColorCheck, &QAction::triggered, this, &TForm1::NewLinkColorCheckClick);
    Guarded(VisitedLinkColorCheck, &QAction::triggered, this, &TForm1::VisitedLinkColorCheckClick);
    Guarded(ActiveLinkColorCheck, &QAction::triggered, this, &TForm1::ActiveLinkColorCheckClick);
    Guarded(About1, &QAction::triggered, this, &TForm1::About1Click);
}

void TForm1::BuildControls() {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    Surface = new QWidget;
    Surface->setMinimumSize(kSurfaceSize);
    Surface->setFont(WindowFont());
    Surface->setMouseTracking(true);
    Surface->installEventFilter(this);
    scroll->setWidget(Surface);
    setCentralWidget(scroll);

    auto label = [this](const QString& text, int x, int y, int w, int h, bool bold) {
        auto* l = new QLabel(text, Surface);
        l->setFont(WindowFont(bold));
        l->setGeometry(x, y, std::max(w, l->sizeHint().width()), h);
        return l;
    };
    auto bevel = [this](int x, int y, int w, int h) {
        auto* b = new QFrame(Surface);
        b->setFrameShape(w > h ? QFrame::HLine : QFrame::VLine);
        b->setFrameShadow(QFrame::Sunken);
        b->setGeometry(x, y, w, h);
        return b;
    };
    auto slider = [this](int y) {
        auto* s = new TRxSlider(Surface);
        s->setGeometry(104, y, 145, 25);
        s->setRange(0, 255);
        s->setIncrement(10);
        s->setValue(255);
        return s;
    };
    auto glyphButton = [this](int x, Glyph glyph) {
        auto* b = new TSpeedButton(Surface);
        b->setGeometry(x, 144, 33, 41);
        b->setGlyph(GlyphIcon(glyph));
        return b;
    };
    auto nudgeButton = [this](int x, const char* caption) {
        auto* b = new TRxSpeedButton(Surface);
        b->setGeometry(x, 48, 17, 65);
        b->setText(caption);
        b->setFont(WindowFont(true, 13));
        return b;
    };

    Label7 = label("Value :", 8, 8, 41, 13, true);
    Label8 = label("RGB", 104, 10, 27, 13, true);
    Edit2 = new QLineEdit("#FFFFFF", Surface);
    Edit2->setGeometry(152, 8, 65, 21);
    Label1 = label("255", 8, 40, 22, 13, true);
    Label2 = label("255", 8, 64, 22, 13, true);
    Label3 = label("255", 8, 88, 22, 13, true);
    Label4 = label("FF", 40, 40, 15, 13, true);
    Label5 = label("FF", 40, 64, 15, 13, true);
    Label6 = label("FF", 40, 88, 15, 13, true);
    QFrame* bevels[] = {bevel(64, 8, 2, 121), bevel(8, 128, 265, 2), bevel(216, 128, 2, 65),
                        bevel(8, 192, 209, 2), bevel(168, 192, 2, 73)};
    RxSpeedButton2 = nudgeButton(80, "<");
    red_slider = slider(40);
    green_slider = slider(64);
    blue_slider = slider(88);
    RxSpeedButton1 = nudgeButton(256, ">");
    SpeedButton2 = glyphButton(8, Glyph::SaveAs);
    SpeedButton3 = glyphButton(48, Glyph::Load);
    SpeedButton6 = glyphButton(88, Glyph::ColorPicker);
    SpeedButton4 = glyphButton(128, Glyph::BackgroundImage);
    SpeedButton5 = glyphButton(168, Glyph::EnterHex);
    SpeedButton1 = glyphButton(232, Glyph::CopyTag);
    Image2 = new QLabel(Surface);
    Image2->setGeometry(8, 200, 17, 17);
    Image2->setPixmap(HintMarker());
    Label13 = new QLabel(Surface);
    Label13->setGeometry(32, 208, 129, 49);
    Label13->setWordWrap(true);
    Label13->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bodytag = new QPlainTextEdit(kTagStartText, Surface);
    bodytag->setGeometry(184, 208, 369, 49);
    bodytag->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    bodytag->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bodytag->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bodytag->document()->setDocumentMargin(2);
    Panel2 = new TPreviewArea(Surface);
    Panel2->setGeometry(288, 8, 265, 193);

    // Controls without a hint of their own leave the hint line as it is.
    auto* sink = new MouseMoveSink(this);
    for (QWidget* quiet :
         std::initializer_list<QWidget*>{Label1, Label2, Label3, Label4, Label5, Label6, Label7,
                                         Label8, Label13, Image2, Edit2}) {
        sink->Quieten(quiet);
    }
    for (QFrame* b : bevels) {
        sink->Quieten(b);
    }

    blue_slider->setEdgeSize(1);
    setTabOrder(blue_slider, green_slider);
    setTabOrder(green_slider, red_slider);
    setTabOrder(red_slider, Edit2);
    setTabOrder(Edit2, bodytag);
    blue_slider->setFocus();

    // Menu shortcuts win over the edit boxes' own keys.
    Edit2->installEventFilter(this);
    bodytag->installEventFilter(this);

    Guarded(red_slider, &TRxSlider::changed, this, &TForm1::RefreshColors);
    Guarded(green_slider, &TRxSlider::changed, this, &TForm1::RefreshColors);
    Guarded(blue_slider, &TRxSlider::changed, this, &TForm1::RefreshColors);
    Guarded(RxSpeedButton1, &QAbstractButton::clicked, this, &TForm1::RxSpeedButton1Click);
    Guarded(RxSpeedButton2, &QAbstractButton::clicked, this, &TForm1::RxSpeedButton2Click);
    Guarded(SpeedButton1, &QAbstractButton::clicked, this, &TForm1::SpeedButton1Click);
    Guarded(SpeedButton2, &QAbstractButton::clicked, this, &TForm1::SpeedButton2Click);
    Guarded(SpeedButton3, &QAbstractButton::clicked, this, &TForm1::SpeedButton3Click);
    Guarded(SpeedButton4, &QAbstractButton::clicked, this, &TForm1::SpeedButton4Click);
    Guarded(SpeedButton5, &QAbstractButton::clicked, this, &TForm1::SpeedButton5Click);
    Guarded(SpeedButton6, &QAbstractButton::clicked, this, &TForm1::SpeedButton6Click);
    // A sample's click is a click on its target's menu item.
    connect(Panel2, &TPreviewArea::sampleClicked, this,
            [this](TColorTarget target) { TargetAction(target)->trigger(); });
}

void TForm1::WireHints() {
    auto hint = [this](auto* sender, auto signal, const char* text) {
        connect(sender, signal, this, [this, text] { SetHint(text); });
    };
    hint(Panel2, &TPreviewArea::fillMouseMove,
         "Preview area click to changes between the different text");
    connect(Panel2, &TPreviewArea::sampleMouseMove, this, [this](TColorTarget target) {
        static constexpr const char* kSampleHints[] = {
            "", "Click here to set the text color", "Click here to set new link color",
            "Click here to set visited link color", "Click here to set the active link color"};
        SetHint(kSampleHints[target]);
    });
    hint(red_slider, &TRxSlider::trackMouseMove, "Move slider to set the amount of red color");
    hint(green_slider, &TRxSlider::trackMouseMove, "Move slider to set the amount of green color");
    hint(blue_slider, &TRxSlider::trackMouseMove, "Move slider to set the amount of blue color");
    hint(RxSpeedButton1, &TSpeedButton::mouseMoved, "Click here to light up the active color");
    hint(RxSpeedButton2, &TSpeedButton::mouseMoved, "Click here to make the active color darker");
    hint(SpeedButton1, &TSpeedButton::mouseMoved, "Copy the bodytag to clipboard");
    hint(SpeedButton2, &TSpeedButton::mouseMoved, "Click here to save the colors");
    hint(SpeedButton3, &TSpeedButton::mouseMoved, "Click here to Open saved colors");
    hint(SpeedButton6, &TSpeedButton::mouseMoved,
         "Click here to pick color from standart windows palette");
    hint(SpeedButton5, &TSpeedButton::mouseMoved, "Click to Enter a hex-value");
    // Follows the image state at the moment of the move.
    connect(SpeedButton4, &TSpeedButton::mouseMoved, this, [this] {
        SetHint(Background.BackgroundImageSet ? "Click here to remove background image"
                                              : "Click here to choose a background image");
    });
    bodytag->setMouseTracking(true);
    bodytag->viewport()->setMouseTracking(true);
    bodytag->viewport()->installEventFilter(this);
}

void TForm1::SetHint(const QString& text) {
    Label13->setText(text);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
            if (watched == Surface) {
                SetHint(QString());
            } else if (watched == bodytag || watched == bodytag->viewport()) {
                SetHint("Copy and paste this bodytag into your html document");
                // Plain moves stop here; drags go on to select text.
                return static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton;
            }
            break;
        case QEvent::ShortcutOverride: {
            // Line and text edits claim Ctrl+C, Ctrl+X and the like before the menu sees
            // them; refusing the override lets the menu's shortcut run instead.
            const auto* key = static_cast<QKeyEvent*>(event);
            const QKeySequence pressed(key->keyCombination());
            for (QAction* action : {loadColors1, Save1, Exit1, CopyBodyTag1, Copy1}) {
                if (action->shortcut() == pressed) {
                    event->ignore();
                    return true;
                }
            }
            break;
        }
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

QAction* TForm1::TargetAction(TColorTarget target) const {
    const std::array<QAction*, 5> actions = {BGColorCheck, TextColorcheck, NewLinkColorCheck,
                                             VisitedLinkColorCheck, ActiveLinkColorCheck};
    return actions[target];
}

// --- The colour scheme model --------------------------------------------------------------

void TForm1::StoreWorkingColor() {
    // The read-outs always agree with the sliders once a refresh has run, and before the first
    // refresh both still hold their start values.
    stored_[current_] = {red_slider->value(), green_slider->value(), blue_slider->value()};
}

void TForm1::LoadWorkingColor() {
    const TStoredColor& c = stored_[current_];
    red_slider->setValue(c.Red);
    green_slider->setValue(c.Green);
    blue_slider->setValue(c.Blue);
}

void TForm1::SelectTarget(TColorTarget target) {
    StoreWorkingColor();
    current_ = target;
    TargetAction(target)->setChecked(true);
    LoadWorkingColor();
}

void TForm1::RefreshColors() {
    const int r = red_slider->value();
    const int g = green_slider->value();
    const int b = blue_slider->value();
    Panel2->SetPreviewColor(current_, ColorValue(r, g, b));
    Label1->setText(QString::fromStdString(IntToStr(r)));
    Label4->setText(QString::fromStdString(HexPair(r)));
    Label2->setText(QString::fromStdString(IntToStr(g)));
    Label5->setText(QString::fromStdString(HexPair(g)));
    Label3->setText(QString::fromStdString(IntToStr(b)));
    Label6->setText(QString::fromStdString(HexPair(b)));
    Edit2->setText("#" + Label4->text() + Label5->text() + Label6->text());
    const std::string hexField = Edit2->text().toStdString();
    const std::string path = Background.BackgroundImagePath;
    bodytag->setPlainText(QString::fromStdString(
        BuildBodyTag({current_, hexField, &stored_, Background.BackgroundImageSet, path})));
    emit colorsRefreshed();
}

void TForm1::Nudge(int delta) {
    red_slider->setValue(red_slider->value() + delta);
    green_slider->setValue(green_slider->value() + delta);
    blue_slider->setValue(blue_slider->value() + delta);
}

void TForm1::RxSpeedButton1Click() {
    Nudge(+4);
}
void TForm1::RxSpeedButton2Click() {
    Nudge(-4);
}

// --- Commands -------------------------------------------------------------------------------

void TForm1::CopyBodyTag1Click() {
    bodytag->selectAll();
    bodytag->copy();
    QTextCursor cursor = bodytag->textCursor();
    cursor.movePosition(QTextCursor::Start);
    bodytag->setTextCursor(cursor);
}

void TForm1::Copy1Click() {
    bodytag->copy();
    Edit2->copy();
}

void TForm1::Exit1Click() {
    close();
}

void TForm1::About1Click() {
    if (AboutBox != nullptr) {
        AboutBox->Show();
    }
}

void TForm1::SpeedButton5Click() {
    if (Form3 != nullptr) {
        Form3->ShowAndRaise();
    }
}

void TForm1::SpeedButton6Click() {
    if (ColorDlg.Execute(this)) {
        ApplyPickedColor(ColorDlg.Color, *red_slider, *green_slider, *blue_slider);
    }
}

void TForm1::loadColors1Click() {
    LoadColors(*scheme_);
}
void TForm1::Save1Click() {
    SaveColors(*scheme_);
}
void TForm1::SaveAs1Click() {
    SaveColorsAs(*scheme_);
}
void TForm1::SpeedButton4Click() {
    Background.SpeedButton4Click();
}

// --- Showing and closing --------------------------------------------------------------------

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Also when the window comes back from the taskbar; the placement components apply their
    // record on the first show only.
    if (events_.OnShow) {
        GuardHandler(events_.OnShow);
    }
}

bool TForm1::QueryClose() {
    bool canClose = true;
    if (events_.OnCloseQuery) {
        GuardHandler([&] { events_.OnCloseQuery(canClose); });
    }
    return canClose;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!QueryClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // The main window's close ends the program, whatever other windows are still up.
    QCoreApplication::quit();
}
