#include "app/output_prefix.h"

#include <filesystem>
#include <system_error>

std::string OutputPrefix(const std::string& out, const std::string& input) {
  const bool slash = out.ends_with('/');
  std::error_code error;
  if (!slash && !std::filesystem::is_directory(out, error)) return out;
  // A folder that is missing is told by the outputs' own check, as for any
  // other prefix.
  const std::string stem = std::filesystem::path(input).stem().string();
  return slash ? out + stem : out + '/' + stem;
}
