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
// The same from two relative luminances.
double LuminanceRatio(double a, double b);

// Where `luminance` goes among sorted entries, and the lowest ratio against them from there: the
// ratio grows with the distance on either side, so it lies at a neighbour (21 with no entries).
std::size_t InsertionPoint(double luminance, std::span<const SortedLuminances::Entry> entries);
double LowestRatioAt(double luminance, std::span<const SortedLuminances::Entry> entries,
                     std::size_t at);

// True when `ratio` reaches `threshold`, compared exactly: 4.4999999999996 fails 4.5, as WCAG's
// tools fail it. Every verdict, the image's share included, asks this.
bool RatioReaches(double ratio, double threshold);

// Two decimals, rounded down: "4.47", "21.00". Agrees with RatioReaches: a ratio shown as "4.50"
// passes 4.5 and one that fails never shows it.
std::string FormatRatio(double ratio);

// WCAG 2.2's thresholds: text 4.5:1 (AA) and 7:1 (AAA); large text (24 px, or 18.66 px bold)
// 3:1 and 4.5:1; a link told from the text around it by colour alone, 3:1 at every size.
enum class Level { AA, AAA };
inline constexpr double kTextAA = 4.5;
inline constexpr double kTextAAA = 7.0;
inline constexpr double kLargeTextAA = 3.0;
inline constexpr double kLargeTextAAA = 4.5;
inline constexpr double kLinkAgainstText = 3.0;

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
    const ImageLuminances& Image() const { return image_; }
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
    TColorTarget target = ctText;  // whose colour the row measures
    Rgb foreground;
    Rgb against;  // the background or text colour; an image row measures against the image
    // Rows 5 to 7 tell a link from the text around it: their one threshold is 3:1, and every
    // verdict below holds it.
    bool linkAgainstText = false;
    double ratio = 0;  // the lowest over the image for a row measured against it
    std::optional<ImageMeasure> image;
    bool passesAA = false;
    bool passesAAA = false;
    bool passesLargeAA = false;
    bool passesLargeAAA = false;
    // APCA Lc of the text or link on the background colour; none for rows 5 to 7 and image rows.
    std::optional<double> lc;
};

using ContrastRows = std::array<ContrastRow, 7>;

// `image` is the picture behind the page, or empty when none is in use (an image without
// pixels shows nothing, so its rows are measured against the background colour).
ContrastRows CheckContrast(const PageColors& colors, std::span<const std::uint32_t> image = {});
ContrastRows CheckContrastAgainst(const PageColors& colors, ImageContrast& image);

// The ratio `row` must reach at `level`, for body or for large text.
double Threshold(const ContrastRow& row, Level level, bool largeText = false);

// How the page is read. Browsers underline links, and WCAG asks 3:1 between a link and its text
// only where colour alone tells them apart.
struct ContrastOptions {
    bool linksUnderlined = true;  // rows 5 to 7 then count for nothing
    bool largeText = false;       // the large-text thresholds count instead of the body's
};

bool RowCounts(const ContrastRow& row, const ContrastOptions& options);
bool RowPasses(const ContrastRow& row, Level level, const ContrastOptions& options);
// The gate: every row that counts passes AA.
bool EveryCountedRowPassesAA(const ContrastRows& rows, const ContrastOptions& options = {});

// "21.00:1", or "2.10:1 lowest, 38 % of the image below 4.5:1".
std::string FormatMeasure(const ContrastRow& row);
// "AA pass AAA fail", or "3:1 pass" for rows 5 to 7.
std::string FormatVerdicts(const ContrastRow& row);
// The same for large text: "AA pass AAA pass", "3:1 pass".
std::string FormatLargeTextVerdicts(const ContrastRow& row);
// "Lc -30.6 other text", or empty for a row without one.
std::string FormatApca(const ContrastRow& row);
inline constexpr std::string_view kNotNeededUnderlined = "not needed: links are underlined";
// "Text on background: 21.00:1 AA pass AAA pass; large text AA pass AAA pass; Lc 106.0 body
// text", or "New link against text: 1.00:1 not needed: links are underlined".
std::string FormatContrastLine(const ContrastRow& row, const ContrastOptions& options = {});
