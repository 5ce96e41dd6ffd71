// The window mirrors the colour editor: the checked target, the sliders, the read-outs, the hex
// field, the tag and the preview, and what the image commands offer.
#include "ui/main_window.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QString>

#include "ui/main_window_parts.h"
#include "ui/preview_area.h"
#include "ui/tag_box.h"
#include "widgets/accessible_batch.h"
#include "widgets/channel_slider.h"
#include "widgets/flat_button.h"

using namespace form1;

// What the image button and its menu item offer follows the image state.
void TForm1::ShowImageState() {
    const bool inUse = editor_.Page().BackgroundImageSet;
    imageButton_->setAccessibleName(inUse ? "Remove Background Image" : "Background Image");
    imageButton_->setAccessibleDescription(inUse ? kRemoveImageHint : kChooseImageHint);
    toolsImageAction_->setText(inUse ? "Remove &Background Image" : "&Background Image...");
}

void TForm1::SelectTarget(TColorTarget target) {
    // A reader hears the new target's colour once, not the two mixed ones on the way.
    const TAccessibleBatch batch(surface_);
    editor_.SelectTarget(target);
}

void TForm1::ShowTarget(TColorTarget target) {
    TargetAction(target)->setChecked(true);
    NameSliders(target);
}

// The sliders are named for the target they edit: "Background red", "Text green".
void TForm1::NameSliders(TColorTarget target) {
    static constexpr std::array<const char*, 5> kTargetNames = {"Background", "Text", "New link",
                                                                "Visited link", "Active link"};
    static constexpr std::array<const char*, 3> kChannelNames = {"red", "green", "blue"};
    for (TChannel channel : kChannels) {
        SliderOf(channel)->setAccessibleName(
            QString("%1 %2").arg(kTargetNames[static_cast<std::size_t>(target)],
                                 kChannelNames[static_cast<std::size_t>(channel)]));
    }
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
    tagBox_->ShowText(FromStd(editor_.BodyTag()));
    emit colorsRefreshed();
}
