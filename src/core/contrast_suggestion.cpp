#include "core/contrast_suggestion.h"

#include <algorithm>
#include <cmath>

#include "core/css_color.h"

namespace {

// The scan's step along the lightness: finer than the smallest change an 8-bit channel makes,
// so no passing colour lies between two samples unseen; each passing step is then bisected.
constexpr int kSteps = 8192;
constexpr int kBisections = 40;

}  // namespace

Backdrop::Backdrop(Rgb color) : luminances_{RelativeLuminance(color)} {}

Backdrop::Backdrop(const ImageLuminances& image) {
    luminances_.reserve(image.counts.size());
    for (const auto& [luminance, count] : image.counts) {
        luminances_.push_back(luminance);
    }
    std::sort(luminances_.begin(), luminances_.end());
    luminances_.erase(std::unique(luminances_.begin(), luminances_.end()), luminances_.end());
}

double Backdrop::LowestRatio(double luminance) const {
    // The lowest ratio is against the nearest luminance on either side.
    const auto above = std::lower_bound(luminances_.begin(), luminances_.end(), luminance);
    double lowest = 21.0;
    if (above != luminances_.end()) {
        lowest = std::min(lowest, LuminanceRatio(luminance, *above));
    }
    if (above != luminances_.begin()) {
        lowest = std::min(lowest, LuminanceRatio(luminance, *std::prev(above)));
    }
    return lowest;
}

bool Backdrop::Passes(Rgb foreground, double threshold) const {
    return RatioReaches(LowestRatio(RelativeLuminance(foreground)), threshold);
}

Rgb ColorOnHueLine(const Oklch& original, double lightness) {
    Oklch lch{lightness, original.chroma, original.hue};
    LinearRgb rgb = LinearOfOklch(lch);
    if (!InSrgbGamut(rgb)) {
        // At one lightness and hue sRGB holds every chroma up to an edge: bisect it.
        double inside = 0;
        double outside = original.chroma;
        for (int i = 0; i < kBisections && outside - inside > 1e-9; ++i) {
            lch.chroma = (inside + outside) / 2;
            (InSrgbGamut(LinearOfOklch(lch)) ? inside : outside) = lch.chroma;
        }
        lch.chroma = inside;
        rgb = LinearOfOklch(lch);
    }
    return NearestRgb(rgb);
}

std::optional<Suggestion> NearestPassingColor(Rgb original, const Backdrop& backdrop,
                                              double threshold) {
    const Oklch start = OklchOf(original);
    if (backdrop.Passes(original, threshold)) {
        return Suggestion{original, start.lightness};
    }
    auto passesAt = [&](double lightness) {
        return backdrop.Passes(ColorOnHueLine(start, lightness), threshold);
    };
    // An image may pass a colour between its luminances; one colour passes only towards an end
    // that does.
    const bool darker = !backdrop.IsOneColor() || passesAt(0);
    const bool lighter = !backdrop.IsOneColor() || passesAt(1);
    // Outwards both ways at once, so the first step that passes holds the shorter way.
    std::optional<Suggestion> best;
    double bestDistance = 2;
    for (int k = 1; k <= kSteps && !best && (darker || lighter); ++k) {
        for (const double direction : {-1.0, 1.0}) {
            if (!(direction < 0 ? darker : lighter)) {
                continue;
            }
            auto at = [&](double distance) {
                return std::clamp(start.lightness + direction * distance, 0.0, 1.0);
            };
            const double previous = static_cast<double>(k - 1) / kSteps;
            const double distance = static_cast<double>(k) / kSteps;
            if (at(previous) == at(distance) || !passesAt(at(distance))) {
                continue;
            }
            double fails = previous;
            double passes = distance;
            for (int i = 0; i < kBisections; ++i) {
                const double middle = (fails + passes) / 2;
                (passesAt(at(middle)) ? passes : fails) = middle;
            }
            if (passes < bestDistance) {
                bestDistance = passes;
                best = Suggestion{ColorOnHueLine(start, at(passes)), at(passes)};
            }
        }
    }
    return best;
}

std::array<std::optional<RowSuggestions>, 7> SuggestColors(const ContrastRows& rows,
                                                           const ImageLuminances& image,
                                                           const ContrastOptions& options) {
    std::array<std::optional<RowSuggestions>, 7> out;
    std::optional<Backdrop> imageBackdrop;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ContrastRow& row = rows[i];
        if (!RowCounts(row, options) ||
            (RowPasses(row, Level::AA, options) && RowPasses(row, Level::AAA, options))) {
            continue;
        }
        if (row.image && !imageBackdrop) {
            imageBackdrop.emplace(image);
        }
        const Backdrop backdrop = row.image ? *imageBackdrop : Backdrop(row.against);
        auto nearest = [&](Level level) -> std::optional<Rgb> {
            const auto s = NearestPassingColor(row.foreground, backdrop,
                                               Threshold(row, level, options.largeText));
            return s ? std::optional<Rgb>(s->color) : std::nullopt;
        };
        out[i] = RowSuggestions{nearest(Level::AA), nearest(Level::AAA)};
    }
    return out;
}

std::string FormatSuggestionLine(const ContrastRow& row, const RowSuggestions& suggestions) {
    auto color = [](const std::optional<Rgb>& c) {
        return c ? CssColor(*c, CssFormat::Hex) : std::string("none");
    };
    std::string line(row.name);
    line.append(": ").append(color(suggestions.aa)).append(" (AA) ");
    line.append(color(suggestions.aaa)).append(" (AAA)");
    return line;
}
