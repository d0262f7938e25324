#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

// In a sticky folder that everyone may write (/tmp), anyone can plant a file
// or a link under a name another user is about to write. Such an entry is
// trusted only when it is the user's own or the folder owner's: the rule the
// kernel applies to renames there and, where protected_symlinks is set, to
// following links, made the program's own so that it holds whatever the
// system's settings and for root as well. entry is what lstat says of path.
// The message when the entry is not to be trusted.
std::optional<std::string> ForeignEntryProblem(const std::string& path, const struct stat& entry);
