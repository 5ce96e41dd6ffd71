#include "core/contrast.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/apca.h"

namespace {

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
    if (!RatioReaches(ratio, static_cast<double>(cents) / 100.0)) {
        --cents;
    } else if (RatioReaches(ratio, static_cast<double>(cents + 1) / 100.0)) {
        ++cents;
    }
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
            const double ratio = LuminanceRatio(fg, luminance);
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
        row.target = pair.foreground;
        row.foreground = colors[pair.foreground];
        row.against = colors[pair.against];
        row.linkAgainstText = pair.against == ctText;
        if (pair.against == ctBackground && measured) {
            row.image = measures[static_cast<std::size_t>(pair.foreground) - ctText];
            row.ratio = row.image->lowest;
        } else {
            row.ratio = ContrastRatio(row.foreground, row.against);
            if (!row.linkAgainstText) {
                row.lc = ApcaContrast(row.foreground, row.against);
            }
        }
        row.passesAA = RatioReaches(row.ratio, Threshold(row, Level::AA));
        row.passesAAA = RatioReaches(row.ratio, Threshold(row, Level::AAA));
        row.passesLargeAA = RatioReaches(row.ratio, Threshold(row, Level::AA, true));
        row.passesLargeAAA = RatioReaches(row.ratio, Threshold(row, Level::AAA, true));
    }
    return rows;
}

double Threshold(const ContrastRow& row, Level level, bool largeText) {
    if (row.linkAgainstText) {
        return kLinkAgainstText;
    }
    if (largeText) {
        return level == Level::AA ? kLargeTextAA : kLargeTextAAA;
    }
    return level == Level::AA ? kTextAA : kTextAAA;
}

ContrastRows CheckContrast(const PageColors& colors, std::span<const std::uint32_t> image) {
    return CheckContrastAgainst(colors, LuminancesOf(image));
}

bool RowCounts(const ContrastRow& row, const ContrastOptions& options) {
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
        return !RowCounts(r, options) || RowPasses(r, Level::AA, options);
    });
}

std::string FormatMeasure(const ContrastRow& row) {
    std::string out = FormatRatio(row.ratio) + ":1";
    if (row.image) {
        out += " lowest, " + std::to_string(row.image->SharePercentBelow()) +
               " % of the image below 4.5:1";
    }
    return out;
}

namespace {

std::string Verdicts(const ContrastRow& row, bool aa, bool aaa) {
    auto verdict = [](bool pass) { return pass ? "pass" : "fail"; };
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
