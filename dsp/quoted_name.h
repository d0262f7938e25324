#pragma once

#include <string>
#include <string_view>

// A file name, or any other text a user gave, as messages show it. A text
// holding a control character (a newline, a carriage return, an escape, DEL,
// a C1 control such as CSI in its one-byte or its UTF-8 form) or bytes that
// are not UTF-8 could end a message line early, fake a second one or drive
// the terminal: it is shown between single quotes with those bytes written
// as \n, \r, \t or \xNN (and \' and \\ for the quote and backslash). Any
// other text is shown as it is.
std::string QuotedName(std::string_view name);

// The same, but between single quotes in every case: for a value named in a
// sentence ("not '9x'"), where an empty or blank one must be seen too.
std::string QuotedText(std::string_view text);
