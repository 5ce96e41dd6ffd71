#include "core/contrast.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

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

ImageLuminances LuminancesOf(std::span<const std::uint32_t> pixels) {
    std::unordered_map<std::uint32_t, std::size_t> colors;
    // Tiles and previews run in long stretches of one colour: count a stretch at once.
    for (std::size_t i = 0; i < pixels.size();) {
        const std::uint32_t p = pixels[i] & 0xFFFFFF;
        std::size_t end = i + 1;
        while (end < pixels.size() && (pixels[end] & 0xFFFFFF) == p) {
            ++end;
        }
        colors[p] += end - i;
        i = end;
    }
    ImageLuminances image;
    image.total = pixels.size();
    image.counts.reserve(colors.size());
    for (const auto& [color, count] : colors) {
        image.counts.emplace_back(RelativeLuminance(RgbOfPixel(color)), count);
    }
    return image;
}

std::vector<ImageMeasure> MeasureAgainstImage(std::span<const Rgb> foregrounds,
                                              const ImageLuminances& image) {
    std::vector<ImageMeasure> measures;
    for (Rgb c : foregrounds) {
        const double fg = RelativeLuminance(c);
        ImageMeasure& m = measures.emplace_back(ImageMeasure{21.0, 0, image.total});
        for (const auto& [luminance, count] : image.counts) {
            const double ratio = RatioOfLuminances(fg, luminance);
            m.lowest = std::min(m.lowest, ratio);
            if (!RatioReaches(ratio, kTextAA)) {
                m.below += count;
            }
        }
    }
    return measures;
}

std::vector<ImageMeasure> MeasureAgainstImage(std::span<const Rgb> foregrounds,
                                              std::span<const std::uint32_t> pixels) {
    return MeasureAgainstImage(foregrounds, LuminancesOf(pixels));
}

ContrastRows CheckContrastAgainst(const PageColors& colors, const ImageLuminances& image) {
    const bool measured = image.total != 0;
    std::vector<ImageMeasure> measures;
    if (measured) {
        const std::array<Rgb, 4> onBackground = {colors[ctText], colors[ctNewLink],
                                                 colors[ctVisitedLink], colors[ctActiveLink]};
        measures = MeasureAgainstImage(onBackground, image);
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
    return CheckContrastAgainst(colors, LuminancesOf(image));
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
