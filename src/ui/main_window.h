#pragma once
// The main window: the sliders and their read-outs, the hex field, the command buttons, the
// hint line, the tag box and the preview. The colour rules live in the colour editor, the
// background image and the scheme commands; the window shows their state and hands them the
// user's input.

#include <array>
#include <memory>
#include <string>

#include <QHash>
#include <QMainWindow>
#include <QString>

#include "core/color_editor.h"
#include "core/undo_stack.h"
#include "image/background_image.h"
#include "scheme/scheme_commands.h"
#include "ui/color_picker.h"
#include "ui/file_dialogs.h"

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QScrollArea;
class TAboutBox;
class TContrastWindow;
class TForm3;
class TFormPlacement;
class TFormStorage;
class THintLine;
class TPreviewArea;
class TRxSlider;
class TRxSpeedButton;
class TSpeedButton;
class TTagBox;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The windows created after this one, which its commands show.
    void SetEnterRgbDialog(TForm3* dialog);
    void SetAboutBox(TAboutBox* box) { aboutBox_ = box; }

    // The page, the current target and the working colour.
    const TColorEditor& ColorEditor() const { return editor_; }

    // Handlers, named after their control and event.
    void loadColors1Click();
    void Save1Click();
    void SaveAs1Click();
    void Exit1Click();
    void CopyBodyTag1Click();
    void Copy1Click();
    void Undo1Click();
    void Redo1Click();
    void About1Click();
    void BGColorCheckClick() { SelectTarget(ctBackground); }
    void TextColorcheckClick() { SelectTarget(ctText); }
    void NewLinkColorCheckClick() { SelectTarget(ctNewLink); }
    void VisitedLinkColorCheckClick() { SelectTarget(ctVisitedLink); }
    void ActiveLinkColorCheckClick() { SelectTarget(ctActiveLink); }
    void RxSpeedButton1Click();
    void RxSpeedButton2Click();
    void SpeedButton1Click() { CopyBodyTag1Click(); }
    void SpeedButton2Click() { SaveAs1Click(); }
    void SpeedButton3Click() { loadColors1Click(); }
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void CopyCss1Click();
    void CheckContrast1Click();

    void SelectTarget(TColorTarget target);
    void RefreshColors();

    // Gives `target` the colour `color` as the user would: selects the target (no change of
    // its own), then sets red, green and blue through the sliders, each changed channel
    // refreshing. One undo step, which selects `target` again when undone. For a colour that
    // another window suggests, such as a contrast fix.
    void SetTargetColor(TColorTarget target, TStoredColor color);

    // Opens a file as its kind's command would: a ".tnr" scheme is loaded as Load Colors
    // loads it (the name Save Colors writes to stays), a ".bmp" or ".gif" becomes the
    // background image as the image button would make it, replacing the one in use. Returns
    // false, doing nothing, for any other name. Failures are thrown. A drop of one such file
    // on the window opens it the same way.
    bool OpenFile(const std::string& path);

signals:
    // After every run of RefreshColors.
    void colorsRefreshed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Host;
    class PageChange;

    void BuildMenu();
    void BuildControls();
    void BuildHints();
    void BuildToolsMenu();
    QAction* AddMenuItem(QMenu* menu, const char* name, const char* caption,
                         void (TForm1::*handler)(), const QKeySequence& shortcut = {});
    void NameControls();
    void ShowImageState();
    void TakeFileDrop(QDropEvent* event);
    bool EditTakesHistoryKey(QObject* watched, const QKeySequence& pressed, bool run);
    void ShowChannel(TChannel channel);
    void ShowPage();
    void PutBack(const TPage& page, TColorTarget target);
    void OpenChange();
    void CloseChange();
    void OpenSliderChange();
    void CloseSliderChange();
    void ShowUndoState();
    void FitReadout(QLabel* readout, const QString& text);
    void ShowTarget(TColorTarget target);
    void NameSliders(TColorTarget target);
    QAction* TargetAction(TColorTarget target) const;
    TRxSlider* SliderOf(TChannel channel) const;

    TColorEditor editor_;
    std::unique_ptr<Host> host_;  // the rules' view of this window
    TBackgroundImage image_;
    TSchemeCommands schemes_;
    UndoStack history_;
    bool sliderChangeOpen_ = false;  // from a slider's press to its release

    // Menu.
    std::array<QAction*, 5> targetActions_{};  // in target order
    QAction* toolsImageAction_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QList<QAction*> shortcutActions_;  // the edits must leave these keys to the menu

    // Controls.
    QScrollArea* scrollArea_ = nullptr;
    QWidget* surface_ = nullptr;
    std::array<QLabel*, 3> decimalReadouts_{};  // red, green, blue
    std::array<QLabel*, 3> hexReadouts_{};
    QHash<QString, int> readoutWidths_;
    QLineEdit* hexField_ = nullptr;
    std::array<TRxSlider*, 3> sliders_{};
    TRxSpeedButton* darkerButton_ = nullptr;
    TRxSpeedButton* lighterButton_ = nullptr;
    TSpeedButton* saveAsButton_ = nullptr;
    TSpeedButton* loadButton_ = nullptr;
    TSpeedButton* pickerButton_ = nullptr;
    TSpeedButton* imageButton_ = nullptr;
    TSpeedButton* hexEntryButton_ = nullptr;
    TSpeedButton* copyTagButton_ = nullptr;
    QLabel* hintLine_ = nullptr;
    TTagBox* tagBox_ = nullptr;
    TPreviewArea* preview_ = nullptr;
    THintLine* hints_ = nullptr;

    // Dialog components.
    TFileDialog openDialog_{TFileDialog::Kind::Open};
    TFileDialog saveDialog_{TFileDialog::Kind::Save};
    TFileDialog imageDialog_{TFileDialog::Kind::Open};
    TColorDialog colorDialog_;

    TForm3* enterRgbDialog_ = nullptr;
    TAboutBox* aboutBox_ = nullptr;
    TContrastWindow* contrastWindow_ = nullptr;  // made on first use

    // Last: they write the placement while the window is still whole, the later one first.
    std::unique_ptr<TFormStorage> formStorage_;
    std::unique_ptr<TFormPlacement> formPlacement_;
};
