#pragma once

#include <optional>
#include <string_view>

#include "picture/indexed_bitmap.h"

// The colours a plot shows levels in: grey, the dopplergram's own, or one
// of a few perceptually uniform maps, whose steps look equally large all
// along them, also to most colour-blind eyes and printed in grey.
enum class ColourMap { Grey, Viridis, Magma, Cividis };

// "grey, viridis, magma or cividis": the names the options take.
inline constexpr const char* kColourMapNames = "grey, viridis, magma or cividis";

// The map of a name as the options write it; none for another name.
std::optional<ColourMap> ColourMapNamed(std::string_view name);
const char* ColourMapName(ColourMap map);

// The colour of level 0 (the weakest, white in the dopplergram) to 255 (the
// strongest, black there). Grey gives the dopplergram's grey of the level,
// Grey(255 - level); the maps run from dark to light.
Rgb ColourMapColour(ColourMap map, int level);
