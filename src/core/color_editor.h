#pragma once
// The colour editor: the page (the colour stored for each of the five targets and the image
// state), which target is being edited, and the working colour (three channels, each held in
// 0..255). Every way of changing the working colour goes through here, one channel at a time,
// and each change is reported at once so that whatever shows the colour refreshes once per
// changed channel, in the rules' order.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/body_tag.h"
#include "core/color_scheme.h"
#include "core/page.h"

enum class TChannel { Red, Green, Blue };

class TColorEditor {
public:
    static constexpr int kMinChannel = 0;
    static constexpr int kMaxChannel = 255;
    static constexpr int kNudgeStep = 4;

    // Called after a channel of the working colour has changed, and only then.
    using ChannelListener = std::function<void(TChannel)>;
    // Called when the current target has changed, before its colour is loaded.
    using TargetListener = std::function<void(TColorTarget)>;
    // Called once when a whole page has been put back (RestorePage), instead of per channel.
    using PageListener = std::function<void()>;
    void SetChannelListener(ChannelListener listener) { onChannel_ = std::move(listener); }
    void SetTargetListener(TargetListener listener) { onTarget_ = std::move(listener); }
    void SetPageListener(PageListener listener) { onPage_ = std::move(listener); }

    TColorTarget CurrentTarget() const { return current_; }
    // The stored page: the current target's colour may lag the working colour until
    // StoreWorkingColor. The image commands set its image state.
    const TPage& Page() const { return page_; }
    TPage& Page() { return page_; }
    const TColorScheme& StoredColors() const { return page_.colors; }
    // The scheme reader fills the stored colours unchecked; they reach the working colour,
    // and so the clamp, only through LoadWorkingColor.
    TColorScheme& StoredColors() { return page_.colors; }
    // The page as the user sees it: the working colour in the current target's place. What a
    // save writes, and what an undo step keeps.
    TPage EditedPage() const;
    // The page and the current target become `page` and `target`, and the working colour the
    // target's stored colour (clamped). Reports the target, then the page once; no channel is
    // reported, so whatever shows the page refreshes once.
    void RestorePage(const TPage& page, TColorTarget target);

    int Channel(TChannel channel) const { return working_[Index(channel)]; }
    TStoredColor WorkingColor() const { return {working_[0], working_[1], working_[2]}; }
    // Red in the low byte, green in the next, blue in the third.
    std::uint32_t WorkingColorValue() const;

    // Clamps into 0..255; reports the channel only when its value changes.
    void SetChannel(TChannel channel, int value);

    // The working colour becomes the current target's stored colour.
    void StoreWorkingColor();
    // Red, green, then blue from the current target's stored colour.
    void LoadWorkingColor();
    // Stores into the target being left, switches, then loads the new target's colour.
    void SelectTarget(TColorTarget target);

    // All three channels by the same amount, red first; the stored colour stays.
    void Nudge(int delta);
    void Lighter() { Nudge(+kNudgeStep); }
    void Darker() { Nudge(-kNudgeStep); }

    // Six typed hex digits: each pair set as its channel before the next pair is read, red,
    // green, blue. Nothing is checked; a character that is no digit reads as 0.
    void ApplyHexEntry(std::string_view text);
    // A picked colour value: blue, then green, then red.
    void ApplyPickedColor(std::uint32_t color);
    // Red, green, then blue, each clamped.
    void SetWorkingColor(TStoredColor color);

    // The read-outs: plain decimal and two-digit upper-case hex.
    std::string DecimalReadout(TChannel channel) const;
    std::string HexReadout(TChannel channel) const;
    // "#" and the three hex read-outs.
    std::string HexField() const;

    // What the tag is built from: the hex field for the current target, the stored colours
    // for the other four, the page's image state. Valid until the editor next changes.
    BodyTagInput TagInput() const;
    std::string BodyTag() const;

private:
    static constexpr std::size_t Index(TChannel c) { return static_cast<std::size_t>(c); }

    void UpdateHexField();

    TColorTarget current_ = ctBackground;
    TPage page_;
    std::array<int, 3> working_ = {kMaxChannel, kMaxChannel, kMaxChannel};
    // Kept in step with the channels so that the tag input can view it.
    std::string hexField_ = "#FFFFFF";
    ChannelListener onChannel_;
    TargetListener onTarget_;
    PageListener onPage_;
};
