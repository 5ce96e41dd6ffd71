#pragma once
// The main window: the sliders and their read-outs, the hex field, the command buttons, the
// hint line, the tag box and the preview. It owns the colour scheme state and wires the
// rules of core/, scheme/ and image/ to the widgets.

#include <memory>

#include <QMainWindow>

#include "core/color_scheme.h"
#include "image/background_image.h"
#include "platform/form_events.h"
#include "ui/color_picker.h"
#include "ui/file_dialogs.h"

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TAboutBox;
class TForm3;
class TFormPlacement;
class TFormStorage;
class TPreviewArea;
class TRxSlider;
class TRxSpeedButton;
class TSpeedButton;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The windows created after this one, which its commands show.
    void SetEnterRgbDialog(TForm3* dialog) { Form3 = dialog; }
    void SetAboutBox(TAboutBox* box) { AboutBox = box; }

    TFormEvents& FormEvents() { return events_; }

    // The colour scheme model.
    TColorTarget CurrentTarget() const { return current_; }
    TColorScheme& StoredColors() { return stored_; }
    void SelectTarget(TColorTarget target);
    void StoreWorkingColor();
    void LoadWorkingColor();
    void RefreshColors();

    // Handlers, named after their control and event.
    void loadColors1Click();
    void Save1Click();
    void SaveAs1Click();
    void Exit1Click();
    void CopyBodyTag1Click();
    void Copy1Click();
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

    // Menu.
    QAction* loadColors1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* CopyBodyTag1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* BGColorCheck = nullptr;
    QAction* TextColorcheck = nullptr;
    QAction* NewLinkColorCheck = nullptr;
    QAction* VisitedLinkColorCheck = nullptr;
    QAction* ActiveLinkColorCheck = nullptr;
    QAction* About1 = nullptr;

    // Controls.
    QWidget* Surface = nullptr;  // the bare window surface below the menu bar
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label13 = nullptr;  // the hint line
    QLabel* Image2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPlainTextEdit* bodytag = nullptr;
    TRxSlider* red_slider = nullptr;
    TRxSlider* green_slider = nullptr;
    TRxSlider* blue_slider = nullptr;
    TRxSpeedButton* RxSpeedButton1 = nullptr;
    TRxSpeedButton* RxSpeedButton2 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    TSpeedButton* SpeedButton5 = nullptr;
    TSpeedButton* SpeedButton6 = nullptr;
    TPreviewArea* Panel2 = nullptr;

    // Dialog components.
    TFileDialog Open{TFileDialog::Kind::Open};
    TFileDialog SaveDialog1{TFileDialog::Kind::Save};
    TFileDialog OpenImg{TFileDialog::Kind::Open};
    TColorDialog ColorDlg;

    TForm3* Form3 = nullptr;
    TAboutBox* AboutBox = nullptr;

private:
    class SchemeAdapter;
    class ImageAdapter;
    std::unique_ptr<SchemeAdapter> scheme_;
    std::unique_ptr<ImageAdapter> image_;  // before Background, which keeps a reference to it

public:
    // The background image state and its operations.
    TBackgroundImage Background;
    void LoadBackgroundImage(const std::string& path) { Background.LoadBackgroundImage(path); }
    void ClearBackgroundImage() { Background.ClearBackgroundImage(); }

signals:
    // After every run of RefreshColors.
    void colorsRefreshed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AttachPlacement();
    void BuildMenu();
    void BuildControls();
    void WireHints();
    void SetHint(const QString& text);
    QAction* TargetAction(TColorTarget target) const;
    void Nudge(int delta);
    bool QueryClose();

    TFormEvents events_;
    // After events_: each component gives back the handlers it found when it goes.
    std::unique_ptr<TFormStorage> FormStorage1;
    std::unique_ptr<TFormPlacement> FormPlacement1;

    TColorTarget current_ = ctBackground;
    TColorScheme stored_;
};
