#pragma once

#include <string>
#include <string_view>

// A file name as messages show it. A name holding a control character (a
// newline, a carriage return, an escape...) could end a message line early
// and fake a second one: it is shown between single quotes with those bytes
// written as \n, \r, \t or \xNN (and \' and \\ for the quote and backslash).
// Any other name is shown as it is.
std::string QuotedName(std::string_view name);
