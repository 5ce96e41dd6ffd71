/*
 * Builds the starting page and clamps a page's channels, returning each by value: 300 becomes 255,
 * -5 becomes 0.
 */
#include "core/page.h"

#include <algorithm>

TPage StartPage() {
    TPage page;
    page.colors[ctBackground] = {255, 255, 255};
    return page;
}

TPage ClampedPage(TPage page) {
    for (TStoredColor& c : page.colors.colors) {
        for (std::int32_t* channel : {&c.Red, &c.Green, &c.Blue}) {
            *channel = std::clamp(*channel, 0, 255);
        }
    }
    return page;
}
