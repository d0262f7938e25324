#pragma once

#include <charconv>
#include <cstddef>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A peak CSV read as a script reads it: the station's leading # lines passed
// over, cells found by the header's names, numbers taken with a point
// whatever the locale.
class PeakCsv {
 public:
  explicit PeakCsv(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line) && line.starts_with('#')) {
    }
    if (file) header_ = Split(line);
    while (std::getline(file, line)) rows_.push_back(Split(line));
  }

  const std::vector<std::string>& Header() const { return header_; }
  std::size_t Rows() const { return rows_.size(); }

  // The cell of data row `row` (0 is the first after the header).
  const std::string& Cell(std::size_t row, std::string_view column) const {
    for (std::size_t c = 0; c < header_.size(); ++c) {
      if (header_[c] == column) {
        if (c >= rows_.at(row).size()) break;
        return rows_[row][c];
      }
    }
    throw std::out_of_range("row " + std::to_string(row) + " has no " + std::string(column));
  }

  double Number(std::size_t row, std::string_view column) const {
    const std::string& text = Cell(row, column);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
      throw std::invalid_argument(std::string(column) + " is not a number: '" + text + "'");
    }
    return value;
  }

 private:
  static std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> cells(1);
    for (char c : line) {
      if (c == ',')
        cells.emplace_back();
      else
        cells.back() += c;
    }
    return cells;
  }

  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
};
