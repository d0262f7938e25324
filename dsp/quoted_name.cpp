#include "dsp/quoted_name.h"

namespace {

// How many bytes from `at` form one character a terminal shows as it is;
// 0 for a byte to be escaped: a C0 or C1 control, DEL, or a byte that does
// not start a well-formed UTF-8 sequence (overlong forms and surrogates
// included, which decoders disagree about).
std::size_t ShownLength(std::string_view text, std::size_t at) {
  const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return lead < 0x20 || lead == 0x7F ? 0 : 1;
  std::size_t length = 0;
  char32_t code = 0;
  char32_t lowest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
    lowest = 0xA0;  // below: overlong, or a C1 control
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
    lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool ShownAsItIs(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = ShownLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string Escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "'";
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const std::size_t length = ShownLength(text, at);
    if (length > 1) {
      quoted.append(text.substr(at, length));
      at += length;
      continue;
    }
    ++at;
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\'' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (length == 0) {
      const auto byte = static_cast<unsigned char>(c);
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xF];
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

std::string QuotedName(std::string_view name) {
  return ShownAsItIs(name) ? std::string(name) : Escaped(name);
}

std::string QuotedText(std::string_view text) {
  return ShownAsItIs(text) ? "'" + std::string(text) + "'" : Escaped(text);
}
