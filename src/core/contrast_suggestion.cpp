#include "core/contrast_suggestion.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/css_color.h"

namespace {

// The scan's step along the lightness: finer than the smallest change an 8-bit channel makes,
// so no passing colour lies between two samples unseen; each passing step is then bisected.
constexpr int kSteps = 8192;
constexpr int kBisections = 40;
constexpr double kBoundMargin = 1e-12;

}  // namespace

Backdrop::Backdrop(Rgb color) : oneColor_(true) {
    const std::pair<double, std::size_t> only[] = {{RelativeLuminance(color), 1}};
    overBackground_.emplace_back(only);
    highest_ = overBackground_.front().HighestLowestRatio();
}

Backdrop::Backdrop(const ImageLuminances& image, Rgb background) {
    std::vector<SortedLuminances> over;
    for (const FrameLuminances& frame : image.frames) {
        over.push_back(LuminancesOverBackground(frame, background));
    }
    if (image.frames.size() == 1) {
        // The one frame's opaque luminances are read where they lie: a photo holds millions.
        image_ = &image;
        overBackground_ = std::move(over);
    } else {
        // An animation's frames as one set, so that each step of the search looks once.
        std::vector<std::pair<double, std::size_t>> all;
        for (std::size_t i = 0; i < image.frames.size(); ++i) {
            for (const SortedLuminances* part :
                 {&image.frames[i].opaque, &std::as_const(over[i])}) {
                for (const SortedLuminances::Entry& e : part->Entries()) {
                    all.emplace_back(e.luminance, 1);
                }
            }
        }
        overBackground_.emplace_back(all);
    }
    std::optional<double> only;
    bool one = true;
    const auto see = [&](const SortedLuminances& part) {
        for (const SortedLuminances::Entry& e : part.Entries()) {
            if (only && *only != e.luminance) {
                one = false;
                return;
            }
            only = e.luminance;
        }
    };
    for (std::size_t i = 0; i < overBackground_.size() && one; ++i) {
        see(overBackground_[i]);
        if (image_ != nullptr) {
            see(image_->frames[i].opaque);
        }
    }
    oneColor_ = one && only;
    for (std::size_t i = 0; i < overBackground_.size(); ++i) {
        highest_ = std::min(highest_, overBackground_[i].HighestLowestRatio());
        if (image_ != nullptr) {
            highest_ = std::min(highest_, image_->frames[i].opaque.HighestLowestRatio());
        }
    }
}

namespace {

// The lowest ratio against one sorted part: at the nearest luminance on either side.
double LowestAgainst(double luminance, const SortedLuminances& part, double lowest) {
    const auto entries = part.Entries();
    return std::min(lowest, LowestRatioAt(luminance, entries, InsertionPoint(luminance, entries)));
}

}  // namespace

double Backdrop::LowestRatio(double luminance) const {
    double lowest = 21.0;
    for (std::size_t i = 0; i < overBackground_.size(); ++i) {
        lowest = LowestAgainst(luminance, overBackground_[i], lowest);
        if (image_ != nullptr) {
            lowest = LowestAgainst(luminance, image_->frames[i].opaque, lowest);
        }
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
    // Against a photo hardly any threshold can be met: every step of the scan would fail. The
    // margin covers the rounding of the ratios the scan computes.
    if (!RatioReaches(backdrop.HighestLowestRatio() * (1 + kBoundMargin), threshold)) {
        return std::nullopt;
    }
    return ScanForPassingColor(original, backdrop, threshold);
}

std::optional<Suggestion> ScanForPassingColor(Rgb original, const Backdrop& backdrop,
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
            imageBackdrop.emplace(image, row.against);
        }
        // The image's backdrop holds every frame's luminances: used where it lies, not copied.
        std::optional<Backdrop> colorBackdrop;
        const Backdrop& backdrop = row.image ? *imageBackdrop : colorBackdrop.emplace(row.against);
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
