// Compares the outputs of two renders (two --out prefixes, e.g. one from an
// x86 build and one from an arm64 build of the same recording) field by
// field: pictures pixel by pixel, CSV files field by field at the precision
// they were printed with, and names every difference.
//
// usage: compare_renders [--limit N] PREFIX_A PREFIX_B
// Exit status: 0 the same, 1 different, 2 a prefix or a file unreadable.

#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Running result shared by all comparisons. A negative limit prints every difference; unreadable
// is kept apart because it decides the exit status ahead of any differences.
struct Report {
  long limit = 20;
  long differences = 0;
  bool unreadable = false;
};

// Each file a render wrote under a prefix, by what follows the prefix.
std::optional<std::set<std::string>> OutputsOf(const fs::path& prefix) {
  // A bare prefix such as "run" has an empty parent path, which cannot be listed, so the current
  // folder stands in.
  const fs::path folder = prefix.has_parent_path() ? prefix.parent_path() : fs::path(".");
  const std::string stem = prefix.filename().string();
  std::error_code error;
  fs::directory_iterator it(folder, error), end;
  if (error) return std::nullopt;
  std::set<std::string> found;
  for (; it != end; it.increment(error)) {
    if (error) return std::nullopt;
    if (!it->is_regular_file()) continue;
    const std::string name = it->path().filename().string();
    // With the prefix "out/a", the file "out/a_1.png" is kept as "_1.png", which lets files of
    // both renders be paired. A prefix ending in a slash has an empty stem and takes every regular
    // file in the folder.
    if (name.starts_with(stem)) found.insert(name.substr(stem.size()));
  }
  return found;
}

std::vector<std::string> Lines(const fs::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  // Tells whether the file opened; an empty file is readable and simply gives no lines.
  ok = bool(in);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(field);
  // getline yields nothing after a final comma, so the empty last field is added by hand: "a,b,"
  // has three fields. An empty line has none.
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// How far apart two numbers printed alike are, when both are numbers.
std::string Difference(const std::string& a, const std::string& b) {
  char* end_a = nullptr;
  char* end_b = nullptr;
  const long double x = std::strtold(a.c_str(), &end_a);
  const long double y = std::strtold(b.c_str(), &end_b);
  // Both texts must be numbers to their last character. The empty ones need their own test, since
  // strtold stops at their end as if all had been read. Otherwise the result is empty and the
  // caller's message goes without a distance; "1.50" and "1.48" give -0.02.
  if (a.empty() || b.empty() || *end_a != '\0' || *end_b != '\0') return {};
  char text[64];
  std::snprintf(text, sizeof text, " (B - A = %.6Lg)", y - x);
  return text;
}

void Say(Report& report, const std::string& line) {
  // Counted before the limit is looked at, so the total includes what is not printed: at a limit
  // of 20 the 21st difference is only counted.
  ++report.differences;
  if (report.limit < 0 || report.differences <= report.limit) std::printf("%s\n", line.c_str());
}

// Rows are named by their first field (a time) and, where the file has
// one, marked when the spectrum still reached back before the recording.
void CompareCsv(const std::string& name, const fs::path& a, const fs::path& b, Report& report) {
  bool ok_a = false, ok_b = false;
  const std::vector<std::string> la = Lines(a, ok_a), lb = Lines(b, ok_b);
  if (!ok_a || !ok_b) {
    std::printf("%s: cannot be read\n", name.c_str());
    report.unreadable = true;
    return;
  }
  if (la.size() != lb.size())
    Say(report, name + ": " + std::to_string(la.size()) + " lines in A, " +
                    std::to_string(lb.size()) + " in B");
  std::vector<std::string> header;
  int warm_up_column = -1;
  std::size_t header_line = 0;
  std::map<std::string, long> per_column;
  // Lines are paired by position over the shorter length, so a row missing in the middle makes the
  // later rows compare against their neighbours.
  for (std::size_t i = 0; i < std::min(la.size(), lb.size()); ++i) {
    const bool comment = la[i].starts_with('#');
    if (!comment && header.empty()) {
      header = Fields(la[i]);
      header_line = i;
      for (std::size_t k = 0; k < header.size(); ++k)
        if (header[k] == "warm_up") warm_up_column = int(k);
    }
    // This comes after the header is taken, because a header alike in both files is still needed
    // to name the columns.
    if (la[i] == lb[i]) continue;
    const std::string where = name + " line " + std::to_string(i + 1);
    // Comments, the header and rows with unequal field counts cannot be matched by column, so the
    // whole line counts as one difference.
    if (comment || i == header_line || Fields(la[i]).size() != Fields(lb[i]).size()) {
      Say(report, where + ": \"" + la[i] + "\" in A, \"" + lb[i] + "\" in B");
      continue;
    }
    const std::vector<std::string> fa = Fields(la[i]), fb = Fields(lb[i]);
    // The mark is read from A's row; the size check covers rows shorter than the header.
    const bool warm_up = warm_up_column >= 0 && std::size_t(warm_up_column) < fa.size() &&
                         fa[std::size_t(warm_up_column)] == "1";
    for (std::size_t k = 0; k < fa.size(); ++k) {
      // Fields are compared as text, so "1.0" and "1.00" differ although their distance is 0.
      if (fa[k] == fb[k]) continue;
      const std::string column = k < header.size() ? header[k] : "field " + std::to_string(k + 1);
      ++per_column[column];
      Say(report, where + " (" + fa[0] + (warm_up ? ", warm-up row" : "") + ") " + column +
                      ": " + fa[k] + " in A, " + fb[k] + " in B" + Difference(fa[k], fb[k]));
    }
  }
  // These totals are printed whatever the limit, so they also cover rows whose messages were held
  // back.
  for (const auto& [column, count] : per_column)
    std::printf("%s: %ld rows differ in %s\n", name.c_str(), count, column.c_str());
}

void ComparePicture(const std::string& name, const fs::path& a, const fs::path& b,
                    Report& report) {
  const QImage ia(QString::fromStdString(a.string()));
  const QImage ib(QString::fromStdString(b.string()));
  if (ia.isNull() || ib.isNull()) {
    std::printf("%s: cannot be read as a picture\n", name.c_str());
    report.unreadable = true;
    return;
  }
  // Pixels of unequal pictures cannot be paired, so a size mismatch is one difference and ends the
  // comparison.
  if (ia.size() != ib.size()) {
    Say(report, name + ": " + std::to_string(ia.width()) + "x" + std::to_string(ia.height()) +
                    " in A, " + std::to_string(ib.width()) + "x" + std::to_string(ib.height()) +
                    " in B");
    return;
  }
  long count = 0;
  for (int y = 0; y < ia.height(); ++y) {
    for (int x = 0; x < ia.width(); ++x) {
      // pixel() gives the colour, not the palette index, so two files with differently ordered
      // palettes still match when they look alike.
      const QRgb pa = ia.pixel(x, y), pb = ib.pixel(x, y);
      if (pa == pb) continue;
      ++count;
      char text[96];
      std::snprintf(text, sizeof text, " pixel (%d, %d): #%06X in A, #%06X in B", x, y,
                    unsigned(pa & 0xFFFFFF), unsigned(pb & 0xFFFFFF));
      Say(report, name + text);
    }
  }
  if (count > 0) std::printf("%s: %ld pixels differ\n", name.c_str(), count);
}

// Decides the kind of comparison: a name without one of these endings, which are case-sensitive,
// is compared as CSV text.
bool IsPicture(const std::string& name) {
  return name.ends_with(".bmp") || name.ends_with(".png");
}

}  // namespace

int main(int argc, char** argv) {
  // BMP and PNG are read by Qt's own built-in readers: no application, no display.
  Report report;
  std::vector<std::string> prefixes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A --limit with no value behind it is taken as a prefix.
    if (arg == "--limit" && i + 1 < argc) {
      report.limit = std::atol(argv[++i]);
    } else {
      prefixes.push_back(arg);
    }
  }
  if (prefixes.size() != 2) {
    std::fprintf(stderr,
                 "usage: compare_renders [--limit N] PREFIX_A PREFIX_B  (N < 0: every "
                 "difference; default 20)\n");
    return 2;
  }
  const auto a = OutputsOf(prefixes[0]);
  const auto b = OutputsOf(prefixes[1]);
  // No files counts as a failure too; two mistyped prefixes would otherwise pass as the same with
  // 0 files.
  if (!a || !b || a->empty() || b->empty()) {
    std::fprintf(stderr, "compare_renders: no render's files under %s\n",
                 (!a || a->empty() ? prefixes[0] : prefixes[1]).c_str());
    return 2;
  }
  // A file present on one side only is one difference; the loop after these two compares just the
  // common ones.
  for (const std::string& suffix : *a)
    if (!b->contains(suffix)) Say(report, "only in A: " + prefixes[0] + suffix);
  for (const std::string& suffix : *b)
    if (!a->contains(suffix)) Say(report, "only in B: " + prefixes[1] + suffix);
  for (const std::string& suffix : *a) {
    if (!b->contains(suffix)) continue;
    const fs::path pa = prefixes[0] + suffix, pb = prefixes[1] + suffix;
    const std::string name = fs::path(prefixes[0]).filename().string() + suffix;
    if (IsPicture(suffix))
      ComparePicture(name, pa, pb, report);
    else
      CompareCsv(name, pa, pb, report);
  }
  if (report.limit >= 0 && report.differences > report.limit)
    std::printf("... %ld differences in all (--limit -1 names every one)\n", report.differences);
  // Tested first, so an unreadable file gives status 2 even when differences were found, and "the
  // same" is never claimed for it.
  if (report.unreadable) return 2;
  if (report.differences == 0) std::printf("the same: %zu files\n", a->size());
  return report.differences == 0 ? 0 : 1;
}
