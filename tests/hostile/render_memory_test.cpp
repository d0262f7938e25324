// Renders asked for absurd parallelism: the threads a render starts stay
// bounded by the work given out ahead, whatever --jobs says, and the outputs
// are those of one job.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/renderer.h"
#include "tests/hostile/render_case.h"

namespace {

namespace fs = std::filesystem;

int Threads() {
  int n = 0;
  for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct JobsCase {
  const char* name;
  std::vector<std::string> options;
};

void PrintTo(const JobsCase& c, std::ostream* out) {
  *out << c.name;
}

class RenderJobsTest : public testing::TestWithParam<JobsCase> {
 protected:
  void SetUp() override {
    previous_font_ = CurrentPictureFont();
    SetPictureFont(&font_);
  }
  void TearDown() override { SetPictureFont(previous_font_); }

 private:
  QtPictureFont font_;
  const PictureFont* previous_font_ = nullptr;
};

// Each thread a render starts keeps the stack its receiver touched: 256 jobs
// once started 255 threads and took 30 MB more than 8. The segments given
// out ahead (as many as 24 MB hold, a few dozen in the narrow modes) bound
// the threads that can have work at once.
TEST_P(RenderJobsTest, ManyJobsStartNoMoreThreadsThanSegmentsAheadAndChangeNoOutput) {
  const JobsCase& c = GetParam();
  RecordingTempDir dir;
  const std::string input = dir.File("tone.wav");
  render_case::Wav(input, SF_FORMAT_PCM_16, 1, render_case::Tone(60 * 8000));
  const auto render = [&](const std::string& prefix, const std::string& jobs, int* most_threads) {
    std::vector<std::string> args = {"--render",       input,     "--out",
                                     dir.File(prefix), "--start", "2026-12-17T07:00:00",
                                     "--jobs",         jobs};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string error;
    const auto command = ParseCommandLine(args, error);
    EXPECT_TRUE(command) << error;
    std::ostringstream errors;
    int most = 0;
    const int status = RunRender(*command, errors, [&most](std::int64_t, std::int64_t, bool) {
      most = std::max(most, Threads());
    });
    EXPECT_EQ(status, 0) << errors.str();
    if (most_threads != nullptr) *most_threads = most;
  };
  const int before = Threads();
  int most = 0;
  render("many", "256", &most);
  EXPECT_LE(most - before, 64);
  render("one", "1", nullptr);
  for (const char* suffix : {"-dopplergram.bmp", "-spectrum.bmp", "-peaks.csv"}) {
    SCOPED_TRACE(suffix);
    const std::string one = Bytes(dir.File(std::string("one") + suffix));
    ASSERT_FALSE(one.empty());
    EXPECT_TRUE(Bytes(dir.File(std::string("many") + suffix)) == one);
  }
}

const JobsCase kJobsCases[] = {
    {"widest", {"--mode", "0"}},
    {"narrow_front_of_the_chain_only", {"--mode", "9"}},
    {"with_a_reference", {"--mode", "0", "--reference", "1600"}},
};

INSTANTIATE_TEST_SUITE_P(Hostile, RenderJobsTest, testing::ValuesIn(kJobsCases),
                         [](const testing::TestParamInfo<JobsCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
