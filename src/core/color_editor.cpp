/*
 * Keeps the stored page, the three working channels and the hex field's text in step, and reports
 * changes to the listeners. Changes to the working colour pass through SetChannel, except in
 * RestorePage, which writes the channels directly. The working colour reaches the stored page only
 * through StoreWorkingColor, which SelectTarget calls before it switches; EditedPage puts it into
 * a copy instead.
 */
#include "core/color_editor.h"

#include <algorithm>

#include "core/number_format.h"
#include "core/srgb.h"

std::uint32_t TColorEditor::WorkingColorValue() const {
    return ColorValue(working_[0], working_[1], working_[2]);
}

void TColorEditor::SetChannel(TChannel channel, int value) {
    // Clamping comes before the comparison, so a nudge at the limit is silent: 254 + 4 becomes 255
    // and is reported, the next 255 + 4 is 255 again and is not.
    value = std::clamp(value, kMinChannel, kMaxChannel);
    int& held = working_[Index(channel)];
    if (value == held) {
        return;
    }
    held = value;
    // Rebuilt before the listener runs, so a listener that reads HexField or BodyTag gets the new
    // channel.
    UpdateHexField();
    if (onChannel_) {
        onChannel_(channel);
    }
}

void TColorEditor::UpdateHexField() {
    hexField_ =
        "#" + HexReadout(TChannel::Red) + HexReadout(TChannel::Green) + HexReadout(TChannel::Blue);
}

TPage TColorEditor::EditedPage() const {
    TPage page = page_;
    page.colors[current_] = WorkingColor();
    return page;
}

void TColorEditor::RestorePage(const TPage& page, TColorTarget target) {
    page_ = page;
    current_ = target;
    if (onTarget_) {
        onTarget_(target);
    }
    const TStoredColor c = page_.colors[target];
    // SetChannel would report each channel, so the clamp and the hex field update are done here by
    // hand.
    working_ = {std::clamp(c.Red, kMinChannel, kMaxChannel),
                std::clamp(c.Green, kMinChannel, kMaxChannel),
                std::clamp(c.Blue, kMinChannel, kMaxChannel)};
    UpdateHexField();
    if (onPage_) {
        onPage_();
    }
}

void TColorEditor::StoreWorkingColor() {
    page_.colors[current_] = WorkingColor();
}

void TColorEditor::LoadWorkingColor() {
    SetWorkingColor(page_.colors[current_]);
}

void TColorEditor::SetWorkingColor(TStoredColor c) {
    SetChannel(TChannel::Red, c.Red);
    SetChannel(TChannel::Green, c.Green);
    SetChannel(TChannel::Blue, c.Blue);
}

void TColorEditor::SelectTarget(TColorTarget target) {
    // Must come before current_ changes, or the old target's colour would overwrite the new
    // target's.
    StoreWorkingColor();
    current_ = target;
    if (onTarget_) {
        onTarget_(target);
    }
    // The refreshes that follow already see the new target as current.
    LoadWorkingColor();
}

void TColorEditor::Nudge(int delta) {
    for (TChannel c : {TChannel::Red, TChannel::Green, TChannel::Blue}) {
        // Each channel clamps on its own, so Darker need not undo Lighter: 254, 100, 0 goes to
        // 255, 104, 4 and back to 251, 100, 0.
        SetChannel(c, Channel(c) + delta);
    }
}

void TColorEditor::ApplyHexEntry(std::string_view text) {
    // Parsed in full first, because SetChannel rebuilds the hex field and `text` may be a view of
    // it.
    const Rgb c = RgbOfHexField(text);
    SetChannel(TChannel::Red, c.red);
    SetChannel(TChannel::Green, c.green);
    SetChannel(TChannel::Blue, c.blue);
}

void TColorEditor::ApplyPickedColor(std::uint32_t color) {
    SetChannel(TChannel::Blue, BlueOf(color));
    SetChannel(TChannel::Green, GreenOf(color));
    SetChannel(TChannel::Red, RedOf(color));
}

std::string TColorEditor::DecimalReadout(TChannel channel) const {
    return IntToStr(Channel(channel));
}

std::string TColorEditor::HexReadout(TChannel channel) const {
    return HexPair(Channel(channel));
}

std::string TColorEditor::HexField() const {
    return hexField_;
}

BodyTagInput TColorEditor::TagInput() const {
    return {current_, hexField_, &page_.colors, page_.BackgroundImageSet,
            page_.BackgroundImagePath};
}

std::string TColorEditor::BodyTag() const {
    return BuildBodyTag(TagInput());
}
