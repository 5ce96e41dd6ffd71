/*
 * Fades all three channels by the same fraction towards black or white, testing the contrast at
 * each step.
 */
#include "core/readable_shade.h"

#include <cmath>

#include "core/contrast.h"

namespace {

constexpr int kSteps = 32;

// From 200 towards 0, step 8 of 32 gives 200 - 50 = 150.
std::uint8_t Mix(std::uint8_t from, std::uint8_t to, int step) {
    return static_cast<std::uint8_t>(
        std::lround(from + (static_cast<double>(to) - from) * step / kSteps));
}

}  // namespace

Rgb ReadableShade(Rgb color, Rgb background, double minRatio) {
    constexpr Rgb kBlack{0, 0, 0};
    constexpr Rgb kWhite{255, 255, 255};
    const Rgb target =
        ContrastRatio(kBlack, background) >= ContrastRatio(kWhite, background) ? kBlack : kWhite;
    // Step 0 is the colour itself, so one already readable comes back unchanged.
    for (int step = 0; step < kSteps; ++step) {
        const Rgb mixed{Mix(color.red, target.red, step), Mix(color.green, target.green, step),
                        Mix(color.blue, target.blue, step)};
        if (ContrastRatio(mixed, background) >= minRatio) {
            return mixed;
        }
    }
    return target;
}
