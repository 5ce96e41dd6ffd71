#include "core/contrast.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Far above the floating error of a ratio (a few units in 1e-15 of it), far below the gap a
// difference in the second decimal makes: 21.00 and 1.00 come out exact, 4.499 stays 4.49.
constexpr double kTolerance = 1e-9;

constexpr double kTextAA = 4.5;
constexpr double kTextAAA = 7.0;
// WCAG's technique for links told from the text by colour alone asks for 3:1.
constexpr double kLinkAgainstText = 3.0;

double CentsOf(double ratio) {
    return ratio * 100.0 + kTolerance;
}

double RatioOfLuminances(double a, double b) {
    return a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05);
}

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

double ContrastRatio(Rgb a, Rgb b) {
    return RatioOfLuminances(RelativeLuminance(a), RelativeLuminance(b));
}

bool RatioReaches(double ratio, double threshold) {
    return CentsOf(ratio) >= threshold * 100.0;
}

std::string FormatRatio(double ratio) {
    const auto cents = static_cast<long long>(std::floor(CentsOf(ratio)));
    std::string out = std::to_string(cents / 100) + ".";
    out += static_cast<char>('0' + cents % 100 / 10);
    out += static_cast<char>('0' + cents % 10);
    return out;
}

PageColors PageColorsOf(const BodyTagInput& in) {
    PageColors colors;
    for (TColorTarget t : kColorTargets) {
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
    const auto nearest = static_cast<int>((200 * below + total) / (2 * total));
    return std::clamp(nearest, 1, 99);
}

namespace {

// The lowest ratio against one frame and its pixels below 4.5:1, searched in each sorted part:
// the ratio grows with the distance from the foreground's luminance on either side, so the
// lowest lies at a neighbour of it and the pixels below are one interval around it.
struct FrameSearch {
    double lowest = 21.0;
    std::size_t below = 0;

    void Add(double fg, const SortedLuminances& part) {
        using Entry = SortedLuminances::Entry;
        const std::span<const Entry> entries = part.Entries();
        const auto at = std::lower_bound(entries.begin(), entries.end(), fg,
                                         [](const Entry& e, double l) { return e.luminance < l; });
        if (at != entries.end()) {
            lowest = std::min(lowest, RatioOfLuminances(fg, at->luminance));
        }
        if (at != entries.begin()) {
            lowest = std::min(lowest, RatioOfLuminances(fg, (at - 1)->luminance));
        }
        const auto reaches = [fg](const Entry& e) {
            return RatioReaches(RatioOfLuminances(fg, e.luminance), kTextAA);
        };
        const auto first = std::partition_point(entries.begin(), at, reaches);
        const auto last = std::partition_point(at, entries.end(), std::not_fn(reaches));
        below += part.PixelsBefore(static_cast<std::size_t>(last - entries.begin())) -
                 part.PixelsBefore(static_cast<std::size_t>(first - entries.begin()));
    }

    // The worse of two frames: the lower ratio, and of equal ones the more pixels below.
    bool WorseThan(const FrameSearch& other) const {
        return lowest < other.lowest || (lowest == other.lowest && below > other.below);
    }
};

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
    if (!background_ || (*background_ != background && image_.ShowsBackground())) {
        overBackground_ = OverBackground(image_, background);
        measured_.clear();
    }
    background_ = background;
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
    const bool measured = image.PixelsPerFrame() != 0;
    std::vector<ImageMeasure> measures;
    if (measured) {
        const std::array<Rgb, 4> onBackground = {colors[ctText], colors[ctNewLink],
                                                 colors[ctVisitedLink], colors[ctActiveLink]};
        measures = image.Measure(onBackground, colors[ctBackground]);
    }
    ContrastRows rows;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const RowPair& pair = kRows[i];
        ContrastRow& row = rows[i];
        row.name = pair.name;
        row.linkAgainstText = pair.against == ctText;
        const Rgb fg = colors[pair.foreground];
        if (pair.against == ctBackground && measured) {
            row.image = measures[static_cast<std::size_t>(pair.foreground) - ctText];
            row.ratio = row.image->lowest;
        } else {
            row.ratio = ContrastRatio(fg, colors[pair.against]);
        }
        if (row.linkAgainstText) {
            row.passesAA = row.passesAAA = RatioReaches(row.ratio, kLinkAgainstText);
        } else {
            row.passesAA = RatioReaches(row.ratio, kTextAA);
            row.passesAAA = RatioReaches(row.ratio, kTextAAA);
        }
    }
    return rows;
}

ContrastRows CheckContrast(const PageColors& colors, std::span<const std::uint32_t> image) {
    ImageContrast measured(LuminancesOf(image));
    return CheckContrastAgainst(colors, measured);
}

bool EveryRowPassesAA(const ContrastRows& rows) {
    return std::all_of(rows.begin(), rows.end(), [](const ContrastRow& r) { return r.passesAA; });
}

std::string FormatMeasure(const ContrastRow& row) {
    std::string out = FormatRatio(row.ratio) + ":1";
    if (row.image) {
        out += " lowest, " + std::to_string(row.image->SharePercentBelow()) +
               " % of the image below 4.5:1";
    }
    return out;
}

std::string FormatVerdicts(const ContrastRow& row) {
    auto verdict = [](bool pass) { return pass ? "pass" : "fail"; };
    if (row.linkAgainstText) {
        return std::string("3:1 ") + verdict(row.passesAA);
    }
    return std::string("AA ") + verdict(row.passesAA) + " AAA " + verdict(row.passesAAA);
}

std::string FormatContrastLine(const ContrastRow& row) {
    return std::string(row.name) + ": " + FormatMeasure(row) + " " + FormatVerdicts(row);
}
