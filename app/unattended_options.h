#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/auto_save.h"
#include "display/output_pruner.h"

// The options of a station left to itself: grabs on the clock and a tidy disk.
struct UnattendedOptions {
  std::optional<int> grab_minutes;  // --grab-minutes N
  std::string latest;               // --latest NAME
  std::optional<int> stack;         // --stack N
  std::optional<int> keep_days;     // --keep-days N
  std::optional<long long> keep_free_mb;  // --keep-free MB
};

// The options taking a value, as the command line registers them.
inline constexpr std::array<std::string_view, 5> kUnattendedValueOptions = {
    "--grab-minutes", "--latest", "--stack", "--keep-days", "--keep-free"};

// The most slots --stack keeps: a day of five-minute slots.
inline constexpr int kMostStackedSlots = 288;

// Takes the value of one of kUnattendedValueOptions: empty when taken, else
// the one-line refusal naming the option.
std::string SetUnattendedOption(UnattendedOptions& options, std::string_view name,
                                std::string_view value);

// Empty when the options go together, else the first problem, one line.
// autosave: --autosave DIR was given; window: the run has a window, whose
// auto-save may also be started from its menu.
std::string UnattendedOptionsProblem(const UnattendedOptions& options, bool autosave, bool window);

// --keep-days and --keep-free for the auto-save folder and the logs whose
// day files may lie in it; none when neither was given.
std::unique_ptr<OutputPruner> PrunerOf(const UnattendedOptions& options, const std::string& folder,
                                       const std::vector<std::string>& logs);

// How often the folder is tidied.
inline constexpr std::chrono::hours kTidyPeriod{1};

// What auto-save takes of them.
GrabOptions GrabsOf(const UnattendedOptions& options);
