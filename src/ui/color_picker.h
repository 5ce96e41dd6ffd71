#pragma once
// The colour dialog component over Qt's own picker: the colour confirmed last, the run's custom
// colours and Execute(). Tests replace the run of
// the picker itself.

#include <array>
#include <cstdint>
#include <functional>

class QColorDialog;
class QWidget;

class TColorDialog {
public:
    // Colour values: red in the low byte, green in the next, blue in the third.
    static constexpr std::size_t kCustomColorCount = 16;
    static constexpr std::uint32_t kUndefinedCustomColor = 0xFFFFFF;  // how the picker shows one

    std::uint32_t Color = 0;  // the initial colour, and the colour confirmed last
    std::array<std::uint32_t, kCustomColorCount> CustomColors = UndefinedCustomColors();

    // Runs the picker modal to the whole program; on OK keeps its colour in Color and its
    // custom colours in CustomColors and returns true. Otherwise nothing changes.
    bool Execute(QWidget* parent);

    // Replaces the picker's exec() (for tests): gets the prepared picker, may act as the user
    // would, and answers whether OK was pressed. An empty runner restores the real one.
    using Runner = std::function<bool(QColorDialog& picker)>;
    static void SetRunner(Runner runner);

private:
    static constexpr std::array<std::uint32_t, kCustomColorCount> UndefinedCustomColors() {
        std::array<std::uint32_t, kCustomColorCount> colors{};
        colors.fill(kUndefinedCustomColor);
        return colors;
    }
};
