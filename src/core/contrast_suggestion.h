#pragma once
// The nearest colour that passes: the failing foreground with its OKLCH hue and chroma kept and
// its lightness moved the shorter way to the threshold, chroma given up only where the colour
// would leave sRGB, the result the nearest 8-bit colour that really passes.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/contrast.h"
#include "core/oklab.h"

// What a foreground must stand out from: one colour's luminance, or each luminance of an image.
class Backdrop {
public:
    explicit Backdrop(Rgb color);
    explicit Backdrop(const ImageLuminances& image);

    // The lowest ratio of `luminance` against the backdrop, as the contrast rows measure it.
    double LowestRatio(double luminance) const;
    bool Passes(Rgb foreground, double threshold) const;
    // One colour: no colour darker than black or lighter than white, so a side whose end
    // fails has nothing that passes.
    bool IsOneColor() const { return luminances_.size() == 1; }

private:
    std::vector<double> luminances_;  // ascending, no repeats
};

// The colours a suggestion may take: `original`'s hue, its chroma where sRGB holds it at that
// lightness and less where it does not.
Rgb ColorOnHueLine(const Oklch& original, double lightness);

struct Suggestion {
    Rgb color;
    double lightness = 0;  // where on the hue line it lies
};

// None when no colour on the hue line passes (7:1 against mid grey has none). A foreground that
// passes already is its own suggestion.
std::optional<Suggestion> NearestPassingColor(Rgb original, const Backdrop& backdrop,
                                              double threshold);

struct RowSuggestions {
    std::optional<Rgb> aa;  // the row's AA threshold; one that passes it keeps its colour
    std::optional<Rgb> aaa;
};

// "Text on background: #767676 (AA) #595959 (AAA)"; "none" where no colour passes.
std::string FormatSuggestionLine(const ContrastRow& row, const RowSuggestions& suggestions);

// For each row that counts and fails AA or AAA (at the thresholds `options` counts); nothing for
// the others. `image` as the rows were measured against it, empty for none.
std::array<std::optional<RowSuggestions>, 7> SuggestColors(const ContrastRows& rows,
                                                           const ImageLuminances& image,
                                                           const ContrastOptions& options = {});
