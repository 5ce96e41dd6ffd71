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

// What a foreground must stand out from: one colour's luminance, or each luminance of every
// frame of an image painted on the page's background colour. An image's backdrop reads the
// image, which must outlive it.
class Backdrop {
public:
    explicit Backdrop(Rgb color);
    Backdrop(const ImageLuminances& image, Rgb background);

    // The lowest ratio of `luminance` against the backdrop, as the contrast rows measure it.
    double LowestRatio(double luminance) const;
    bool Passes(Rgb foreground, double threshold) const;
    // One colour: no colour darker than black or lighter than white, so a side whose end
    // fails has nothing that passes.
    bool IsOneColor() const { return oneColor_; }
    // No colour's lowest ratio exceeds it, rounding aside.
    double HighestLowestRatio() const { return highest_; }

private:
    const ImageLuminances* image_ = nullptr;
    // The background colour alone, or what each frame shows of it.
    std::vector<SortedLuminances> overBackground_;
    bool oneColor_ = false;
    double highest_ = kHighestRatio;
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
// The same answer found by probing the hue line alone, without first asking whether any colour
// can pass at all.
std::optional<Suggestion> ScanForPassingColor(Rgb original, const Backdrop& backdrop,
                                              double threshold);

struct RowSuggestions {
    std::optional<Rgb> aa;  // the row's AA threshold; one that passes it keeps its colour
    std::optional<Rgb> aaa;
};

// "Text on background: #767676 (AA) #595959 (AAA)"; "none" where no colour passes.
std::string FormatSuggestionLine(const ContrastRow& row, const RowSuggestions& suggestions);

// For each row that counts and fails AA or AAA (at the thresholds `options` counts); nothing for
// the others. `image` as the rows were measured against it (on their background colour), empty
// for none.
std::array<std::optional<RowSuggestions>, 7> SuggestColors(const ContrastRows& rows,
                                                           const ImageLuminances& image,
                                                           const ContrastOptions& options = {});
