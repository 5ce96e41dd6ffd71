#pragma once
// A colour that keeps its hue and stays readable on a given background.

#include "core/srgb.h"

// `color` where it reaches `minRatio` against `background`; otherwise the first of its mixes
// towards black or white (whichever lies farther from the background), in steps of 1/32, that
// does, and at worst that black or white. With `minRatio` up to 4.5 the result always reaches
// it: black or white has at least 4.58:1 against any colour.
Rgb ReadableShade(Rgb color, Rgb background, double minRatio);
