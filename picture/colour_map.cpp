/*
 * Translates between option names and ColourMap values through one table, so both directions
 * agree; an unlisted name gives nothing, an unlisted value "grey".
 */
#include "picture/colour_map.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<std::string_view, ColourMap>, 4> kNames = {{
    {"grey", ColourMap::Grey},
    {"viridis", ColourMap::Viridis},
    {"magma", ColourMap::Magma},
    {"cividis", ColourMap::Cividis},
}};

}  // namespace

std::optional<ColourMap> ColourMapNamed(std::string_view name) {
  for (const auto& [text, map] : kNames)
    if (text == name) return map;
  return std::nullopt;
}

const char* ColourMapName(ColourMap map) {
  for (const auto& [text, named] : kNames)
    if (named == map) return text.data();
  return "grey";
}
