#include "core/contrast.h"

#include <algorithm>
#include <cmath>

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

std::vector<ImageMeasure> MeasureAgainstImage(std::span<const Rgb> foregrounds,
                                              std::span<const std::uint32_t> pixels) {
    // Each channel's share of the luminance, summed in the order RelativeLuminance sums them,
    // so a pixel measures exactly as the same colour given alone.
    std::array<double, 256> red, green, blue;
    for (int v = 0; v < 256; ++v) {
        const auto c = static_cast<std::uint8_t>(v);
        red[v] = RelativeLuminance({c, 0, 0});
        green[v] = RelativeLuminance({0, c, 0});
        blue[v] = RelativeLuminance({0, 0, c});
    }
    std::vector<double> fg;
    for (Rgb c : foregrounds) {
        fg.push_back(RelativeLuminance(c));
    }
    std::vector<ImageMeasure> measures(fg.size(), ImageMeasure{21.0, 0, pixels.size()});
    std::vector<char> lastBelow(fg.size(), 0);
    // Tiles and previews run in long stretches of one colour: reuse the last pixel's verdicts.
    std::uint32_t lastPixel = 0;
    bool haveLast = false;
    for (std::uint32_t p : pixels) {
        p &= 0xFFFFFF;
        if (!haveLast || p != lastPixel) {
            lastPixel = p;
            haveLast = true;
            const double lum = red[(p >> 16) & 0xFF] + green[(p >> 8) & 0xFF] + blue[p & 0xFF];
            for (std::size_t i = 0; i < fg.size(); ++i) {
                const double ratio = RatioOfLuminances(fg[i], lum);
                lastBelow[i] = !RatioReaches(ratio, kTextAA);
                measures[i].lowest = std::min(measures[i].lowest, ratio);
            }
        }
        for (std::size_t i = 0; i < fg.size(); ++i) {
            measures[i].below += static_cast<std::size_t>(lastBelow[i]);
        }
    }
    return measures;
}

ContrastRows CheckContrast(const PageColors& colors, std::span<const std::uint32_t> image) {
    std::vector<ImageMeasure> measures;
    if (!image.empty()) {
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
        if (pair.against == ctBackground && !image.empty()) {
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
