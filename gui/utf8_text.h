#pragma once

#include <QString>
#include <string_view>

// The program's texts are UTF-8 std::strings; the toolkit wants QStrings.
inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
