/*
 * Checks a page's text and link colours against its background, or against the pixels of its
 * image, and words the results. CheckContrastAgainst fills one row per entry of kRows: plain pairs
 * go through ContrastRatio, image rows through ImageContrast, which searches sorted luminances
 * rather than visiting every pixel. Threshold and RatioReaches then set the pass flags, which
 * RowPasses and the formatting functions only read. ImageContrast keeps its last results, so a
 * changed text or link colour is measured alone.
 */
#include "core/contrast.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/apca.h"

namespace {

// `against` also decides how the pair is treated: ctText makes it a link-against-text row,
// ctBackground lets an image take the background's place.
struct RowPair {
    std::string_view name;
    TColorTarget foreground;
    TColorTarget against;
};

constexpr std::array<RowPair, 7> kRows = {{
    {"Text on background", ctText, ctBackground},
    {"New link on background", ctNewLink, ctBackground},
    {"Visited link on background", ctVisitedLink, ctBackground},
    {"Active link on background", ctActiveLink, ctBackground},
    {"New link against text", ctNewLink, ctText},
    {"Visited link against text", ctVisitedLink, ctText},
    {"Active link against text", ctActiveLink, ctText},
}};

}  // namespace

// The lighter luminance goes on top, so the arguments may come in either order and the result is
// at least 1. Black and white give 1.05 / 0.05 = 21.
double LuminanceRatio(double a, double b) {
    return a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05);
}

double ContrastRatio(Rgb a, Rgb b) {
    return LuminanceRatio(RelativeLuminance(a), RelativeLuminance(b));
}

bool RatioReaches(double ratio, double threshold) {
    return ratio >= threshold;
}

std::string FormatRatio(double ratio) {
    // The product can round across a hundredth; the shown value is checked against the ratio
    // itself, as a threshold would be.
    auto cents = static_cast<long long>(std::floor(ratio * 100.0));
    // The hundredths are cut, not rounded, so 4.499 shows as 4.49 and never looks like a pass at
    // 4.5. The check mends the product: 1.15 * 100 comes out just under 115 and floors to 114, but
    // 1.15 reaches 115 / 100.0, so 115 is shown.
    if (!RatioReaches(ratio, static_cast<double>(cents) / 100.0)) {
        --cents;
    } else if (RatioReaches(ratio, static_cast<double>(cents + 1) / 100.0)) {
        ++cents;
    }
    std::string out = std::to_string(cents / 100) + ".";
    // The two decimals are written digit by digit to keep a leading zero: 1205 gives "12.05".
    out += static_cast<char>('0' + cents % 100 / 10);
    out += static_cast<char>('0' + cents % 10);
    return out;
}

PageColors PageColorsOf(const BodyTagInput& in) {
    PageColors colors;
    for (TColorTarget t : kColorTargets) {
        // The current target is read from the hex field because its stored colour may lag behind;
        // the stored channels are unchecked and need the clamp.
        colors[t] = t == in.current ? RgbOfHexField(in.currentValue) : ClampedRgb((*in.stored)[t]);
    }
    return colors;
}

int ImageMeasure::SharePercentBelow() const {
    // Rounded to the nearest percent, but "0 %" only when no pixel is below and "100 %" only
    // when all are, so a single stray pixel is never hidden.
    if (below == 0 || total == 0) {
        return 0;
    }
    if (below == total) {
        return 100;
    }
    // Adding half the divisor rounds to nearest in integers. With a total of 1000, 1 pixel below
    // gives 1200 / 2000 = 0, raised to 1, and 996 give 200200 / 2000 = 100, lowered to 99.
    const auto nearest = static_cast<int>((200 * below + total) / (2 * total));
    return std::clamp(nearest, 1, 99);
}

// Index of the first entry that is not darker than `luminance`, or the size when all are darker.
// The entries must be in ascending order.
std::size_t InsertionPoint(double luminance, std::span<const SortedLuminances::Entry> entries) {
    using Entry = SortedLuminances::Entry;
    const auto at = std::lower_bound(entries.begin(), entries.end(), luminance,
                                     [](const Entry& e, double l) { return e.luminance < l; });
    return static_cast<std::size_t>(at - entries.begin());
}

// `at` must be the InsertionPoint of the same luminance, so that entries[at - 1] and entries[at]
// are its nearest neighbours on the dark and the light side; no other entry can have a lower
// ratio.
double LowestRatioAt(double luminance, std::span<const SortedLuminances::Entry> entries,
                     std::size_t at) {
    // The highest ratio there is, so an empty part never lowers the result of the part it is
    // combined with.
    double lowest = 21.0;
    if (at < entries.size()) {
        lowest = std::min(lowest, LuminanceRatio(luminance, entries[at].luminance));
    }
    if (at > 0) {
        lowest = std::min(lowest, LuminanceRatio(luminance, entries[at - 1].luminance));
    }
    return lowest;
}

namespace {

// The lowest ratio against one frame and its pixels below 4.5:1, searched in each sorted part:
// the ratio grows with the distance from the foreground's luminance on either side, so the
// lowest lies at a neighbour of it and the pixels below are one interval around it.
struct FrameSearch {
    double lowest = 21.0;
    std::size_t below = 0;

    // Adds to the totals, so one FrameSearch takes all the parts of a single frame and must not be
    // reused for the next.
    void Add(double fg, const SortedLuminances& part) {
        using Entry = SortedLuminances::Entry;
        const std::span<const Entry> entries = part.Entries();
        const std::size_t index = InsertionPoint(fg, entries);
        lowest = std::min(lowest, LowestRatioAt(fg, entries, index));
        const auto at = entries.begin() + static_cast<std::ptrdiff_t>(index);
        const auto reaches = [fg](const Entry& e) {
            return RatioReaches(LuminanceRatio(fg, e.luminance), kTextAA);
        };
        // Below `at` the ratio falls towards the foreground, so the entries that reach 4.5:1 come
        // first; above it the ratio rises, so they come last and the predicate is negated. For a
        // foreground luminance of 0.5 the interval starts just above 0.55 / 4.5 - 0.05 = 0.072 and
        // runs to the end, as even white gives only 1.05 / 0.55 = 1.9.
        const auto first = std::partition_point(entries.begin(), at, reaches);
        const auto last = std::partition_point(at, entries.end(), std::not_fn(reaches));
        // The difference of two running counts gives the pixels in the interval without a walk
        // through it.
        below += part.PixelsBefore(static_cast<std::size_t>(last - entries.begin())) -
                 part.PixelsBefore(static_cast<std::size_t>(first - entries.begin()));
    }

    // The worse of two frames: the lower ratio, and of equal ones the more pixels below.
    bool WorseThan(const FrameSearch& other) const {
        return lowest < other.lowest || (lowest == other.lowest && below > other.below);
    }
};

// overBackground holds one part per frame, at the frame's own index. The result is that of the
// worst frame alone, so its share is of one frame's pixels and not of the whole animation. An
// image without frames gives 21 and a total of 0.
ImageMeasure MeasureOne(Rgb foreground, const ImageLuminances& image,
                        std::span<const SortedLuminances> overBackground) {
    const double fg = RelativeLuminance(foreground);
    std::optional<FrameSearch> worst;
    for (std::size_t i = 0; i < image.frames.size(); ++i) {
        FrameSearch frame;
        frame.Add(fg, image.frames[i].opaque);
        frame.Add(fg, overBackground[i]);
        if (!worst || frame.WorseThan(*worst)) {
            worst = frame;
        }
    }
    return worst ? ImageMeasure{worst->lowest, worst->below, image.PixelsPerFrame()}
                 : ImageMeasure{21.0, 0, 0};
}

std::vector<SortedLuminances> OverBackground(const ImageLuminances& image, Rgb background) {
    std::vector<SortedLuminances> parts;
    parts.reserve(image.frames.size());
    for (const FrameLuminances& frame : image.frames) {
        parts.push_back(LuminancesOverBackground(frame, background));
    }
    return parts;
}

}  // namespace

std::vector<ImageMeasure> MeasureAgainstImage(std::span<const Rgb> foregrounds,
                                              const ImageLuminances& image, Rgb background) {
    // Depends on the image and the background but not on the foreground, so it is worked out once
    // for all of them.
    const std::vector<SortedLuminances> over = OverBackground(image, background);
    std::vector<ImageMeasure> measures;
    for (Rgb c : foregrounds) {
        measures.push_back(MeasureOne(c, image, over));
    }
    return measures;
}

std::vector<ImageMeasure> MeasureAgainstImage(std::span<const Rgb> foregrounds,
                                              std::span<const std::uint32_t> pixels) {
    return MeasureAgainstImage(foregrounds, LuminancesOf(pixels), Rgb{});
}

std::vector<ImageMeasure> ImageContrast::Measure(std::span<const Rgb> foregrounds, Rgb background) {
    // Needed on the first call, and later only if the new background shows through the image. The
    // kept measures were taken over the old background, so they must go with it.
    if (!background_ || (*background_ != background && image_.ShowsBackground())) {
        overBackground_ = OverBackground(image_, background);
        measured_.clear();
    }
    background_ = background;
    // Replaces measured_ at the end, so results are kept for the latest foregrounds only and the
    // list can't grow from call to call.
    std::vector<std::pair<Rgb, ImageMeasure>> measured;
    for (Rgb c : foregrounds) {
        const auto known = std::find_if(measured_.begin(), measured_.end(),
                                        [c](const auto& entry) { return entry.first == c; });
        measured.emplace_back(
            c, known != measured_.end() ? known->second : MeasureOne(c, image_, overBackground_));
    }
    measured_ = std::move(measured);
    std::vector<ImageMeasure> measures;
    for (const auto& entry : measured_) {
        measures.push_back(entry.second);
    }
    return measures;
}

ContrastRows CheckContrastAgainst(const PageColors& colors, ImageContrast& image) {
    // No pixels means no image to measure, and the rows fall back to the background colour.
    const bool measured = image.PixelsPerFrame() != 0;
    std::vector<ImageMeasure> measures;
    if (measured) {
        // Must stay in enum order from ctText on, because the rows find their measure by the
        // target's value.
        const std::array<Rgb, 4> onBackground = {colors[ctText], colors[ctNewLink],
                                                 colors[ctVisitedLink], colors[ctActiveLink]};
        measures = image.Measure(onBackground, colors[ctBackground]);
    }
    ContrastRows rows;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const RowPair& pair = kRows[i];
        ContrastRow& row = rows[i];
        row.name = pair.name;
        row.target = pair.foreground;
        row.foreground = colors[pair.foreground];
        row.against = colors[pair.against];
        row.linkAgainstText = pair.against == ctText;
        if (pair.against == ctBackground && measured) {
            // ctText is 1 and has the first measure, so ctVisitedLink, 3, takes measures[2].
            row.image = measures[static_cast<std::size_t>(pair.foreground) - ctText];
            row.ratio = row.image->lowest;
        } else {
            row.ratio = ContrastRatio(row.foreground, row.against);
            // Lc is set only for text on a plain background; image rows and link-against-text rows
            // leave it empty, and FormatApca relies on that.
            if (!row.linkAgainstText) {
                row.lc = ApcaContrast(row.foreground, row.against);
            }
        }
        // Tested on the unrounded ratio. All four flags are kept, so a change of ContrastOptions
        // needs no new measuring. Threshold reads linkAgainstText, which therefore has to be set
        // first.
        row.passesAA = RatioReaches(row.ratio, Threshold(row, Level::AA));
        row.passesAAA = RatioReaches(row.ratio, Threshold(row, Level::AAA));
        row.passesLargeAA = RatioReaches(row.ratio, Threshold(row, Level::AA, true));
        row.passesLargeAAA = RatioReaches(row.ratio, Threshold(row, Level::AAA, true));
    }
    return rows;
}

double Threshold(const ContrastRow& row, Level level, bool largeText) {
    // Neither level nor text size matters here, so the four flags of such a row are equal.
    if (row.linkAgainstText) {
        return kLinkAgainstText;
    }
    if (largeText) {
        return level == Level::AA ? kLargeTextAA : kLargeTextAAA;
    }
    return level == Level::AA ? kTextAA : kTextAAA;
}

ContrastRows CheckContrast(const PageColors& colors, std::span<const std::uint32_t> image) {
    // Lives for this call only, so nothing is reused; repeated checks of one image gain from
    // keeping an ImageContrast and calling CheckContrastAgainst.
    ImageContrast measured(LuminancesOf(image));
    return CheckContrastAgainst(colors, measured);
}

bool RowCounts(const ContrastRow& row, const ContrastOptions& options) {
    // Underlined links don't depend on colour to stand out from the text, so these rows then stop
    // counting.
    return !(row.linkAgainstText && options.linksUnderlined);
}

bool RowPasses(const ContrastRow& row, Level level, const ContrastOptions& options) {
    if (options.largeText) {
        return level == Level::AA ? row.passesLargeAA : row.passesLargeAAA;
    }
    return level == Level::AA ? row.passesAA : row.passesAAA;
}

bool EveryCountedRowPassesAA(const ContrastRows& rows, const ContrastOptions& options) {
    return std::all_of(rows.begin(), rows.end(), [&](const ContrastRow& r) {
        // A row that doesn't count is treated as passed, whatever its flags say.
        return !RowCounts(r, options) || RowPasses(r, Level::AA, options);
    });
}

std::string FormatMeasure(const ContrastRow& row) {
    std::string out = FormatRatio(row.ratio) + ":1";
    if (row.image) {
        // The share always refers to 4.5:1, so a row can pass for large text and still show pixels
        // below.
        out += " lowest, " + std::to_string(row.image->SharePercentBelow()) +
               " % of the image below 4.5:1";
    }
    return out;
}

namespace {

std::string Verdicts(const ContrastRow& row, bool aa, bool aaa) {
    auto verdict = [](bool pass) { return pass ? "pass" : "fail"; };
    // One verdict is enough, since both levels share a threshold in these rows and `aaa` equals
    // `aa`.
    if (row.linkAgainstText) {
        return std::string("3:1 ") + verdict(aa);
    }
    return std::string("AA ") + verdict(aa) + " AAA " + verdict(aaa);
}

}  // namespace

std::string FormatVerdicts(const ContrastRow& row) {
    return Verdicts(row, row.passesAA, row.passesAAA);
}

std::string FormatLargeTextVerdicts(const ContrastRow& row) {
    return Verdicts(row, row.passesLargeAA, row.passesLargeAAA);
}

std::string FormatApca(const ContrastRow& row) {
    if (!row.lc) {
        return {};
    }
    return FormatLc(*row.lc) + " " + std::string(ApcaReading(*row.lc));
}

// `options` only decides whether the row counts. A row that counts lists the normal and the large
// text verdicts whatever options.largeText says; one that doesn't ends with the note after its
// measure.
std::string FormatContrastLine(const ContrastRow& row, const ContrastOptions& options) {
    std::string line = std::string(row.name) + ": " + FormatMeasure(row) + " ";
    if (!RowCounts(row, options)) {
        return line + std::string(kNotNeededUnderlined);
    }
    line += FormatVerdicts(row) + "; large text " + FormatLargeTextVerdicts(row);
    if (row.lc) {
        line += "; " + FormatApca(row);
    }
    return line;
}
