#pragma once
// The WCAG 2.2 contrast check of a page's five colours, against its background colour or the
// pixels of its background image.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/body_tag.h"
#include "core/image_luminances.h"
#include "core/srgb.h"

// (L1 + 0.05) / (L2 + 0.05), the lighter over the darker: 1 to 21.
double ContrastRatio(Rgb a, Rgb b);

// True when `ratio` reaches `threshold`. Shares one tolerance with FormatRatio, so a ratio shown
// as "4.50" always passes 4.5 and one that fails never shows it.
bool RatioReaches(double ratio, double threshold);

// Two decimals, rounded down: "4.47", "21.00".
std::string FormatRatio(double ratio);

// The five colours as the page shows them, indexed by TColorTarget.
using PageColors = std::array<Rgb, 5>;

// The colours the tag is built from: the hex field's for the current target, the stored ones
// (clamped into 0..255) for the others.
PageColors PageColorsOf(const BodyTagInput& in);

// What rows 1 to 4 report while an image is in use.
struct ImageMeasure {
    double lowest = 0;      // the lowest ratio over the pixels
    std::size_t below = 0;  // pixels below 4.5:1
    std::size_t total = 0;  // pixels measured
    int SharePercentBelow() const;
};

// One measure per foreground over every frame of `image` painted on `background`: the lowest
// ratio over the frames, and the share below 4.5:1 of the frame that holds it (of several, the
// one with the most pixels below).
std::vector<ImageMeasure> MeasureAgainstImage(std::span<const Rgb> foregrounds,
                                              const ImageLuminances& image, Rgb background);
// Pixels of one opaque frame, 0xAARRGGBB (alpha ignored), in any order.
std::vector<ImageMeasure> MeasureAgainstImage(std::span<const Rgb> foregrounds,
                                              std::span<const std::uint32_t> pixels);

// An image's measures kept between colour changes: a change measures only the foregrounds it
// changed, and a new background colour repaints only the pixels it shows through.
class ImageContrast {
public:
    ImageContrast() = default;
    explicit ImageContrast(ImageLuminances image) : image_(std::move(image)) {}

    std::size_t PixelsPerFrame() const { return image_.PixelsPerFrame(); }
    // As MeasureAgainstImage, to the bit.
    std::vector<ImageMeasure> Measure(std::span<const Rgb> foregrounds, Rgb background);

private:
    ImageLuminances image_;
    std::optional<Rgb> background_;
    std::vector<SortedLuminances> overBackground_;        // per frame, painted on background_
    std::vector<std::pair<Rgb, ImageMeasure>> measured_;  // the last call's, on background_
};

struct ContrastRow {
    std::string_view name;
    // Rows 5 to 7 tell a link from the text around it: their one threshold is 3:1, and both
    // verdicts below hold it.
    bool linkAgainstText = false;
    double ratio = 0;  // the lowest over the image for a row measured against it
    std::optional<ImageMeasure> image;
    bool passesAA = false;
    bool passesAAA = false;
};

using ContrastRows = std::array<ContrastRow, 7>;

// `image` is the picture behind the page, or empty when none is in use (an image without
// pixels shows nothing, so its rows are measured against the background colour).
ContrastRows CheckContrast(const PageColors& colors, std::span<const std::uint32_t> image = {});
ContrastRows CheckContrastAgainst(const PageColors& colors, ImageContrast& image);

bool EveryRowPassesAA(const ContrastRows& rows);

// "21.00:1", or "2.10:1 lowest, 38 % of the image below 4.5:1".
std::string FormatMeasure(const ContrastRow& row);
// "AA pass AAA fail", or "3:1 pass" for rows 5 to 7.
std::string FormatVerdicts(const ContrastRow& row);
// "Text on background: 21.00:1 AA pass AAA pass".
std::string FormatContrastLine(const ContrastRow& row);
