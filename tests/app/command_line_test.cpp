#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

std::optional<CommandLine> Parse(std::vector<std::string> args, std::string* error = nullptr) {
  std::string ignored;
  return ParseCommandLine(args, error ? *error : ignored);
}

TEST(CommandLine, RenderDefaultsAreTheStartUpValues) {
  const auto c = Parse({"--render", "night.wav", "--out", "out/night"});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->action, CommandLine::Action::Render);
  EXPECT_EQ(c->render_input, "night.wav");
  EXPECT_EQ(c->out_prefix, "out/night");
  EXPECT_EQ(c->mode, 0);
  EXPECT_EQ(c->centre, 1600);
  EXPECT_EQ(c->gain, 0);
  EXPECT_FALSE(c->interval);
  EXPECT_FALSE(c->start);
}

TEST(CommandLine, RenderSettings) {
  const auto c = Parse({"--render", "a.flac", "--mode", "11", "--centre", "1000.25", "--gain", "-6",
                        "--interval", "40960", "--start", "2024-02-29T23:59:59", "--out", "p"});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->mode, 11);
  EXPECT_EQ(c->centre, 1000.25L);
  EXPECT_EQ(c->gain, -6);
  EXPECT_EQ(c->interval, 40960u);
  ASSERT_TRUE(c->start);
  EXPECT_EQ(c->start->year, 2024);
  EXPECT_EQ(c->start->day, 29);
  EXPECT_EQ(c->start->second, 59);
}

TEST(CommandLine, WindowInputs) {
  EXPECT_EQ(Parse({})->action, CommandLine::Action::Window);
  EXPECT_TRUE(Parse({"--demo"})->demo);
  EXPECT_EQ(Parse({"--input", "rec.wav"})->input_file, "rec.wav");
  EXPECT_EQ(Parse({"--list-devices"})->action, CommandLine::Action::ListDevices);
  EXPECT_EQ(Parse({"--help"})->action, CommandLine::Action::Help);
}

TEST(CommandLine, BadOptionsNameWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    const char* message_part;
  } cases[] = {
      {{"--render", "a.wav"}, "--out"},
      {{"--render"}, "needs a value"},
      {{"--render", "a.wav", "--out", "p", "--mode", "12"}, "--mode"},
      {{"--render", "a.wav", "--out", "p", "--mode", "-1"}, "--mode"},
      {{"--render", "a.wav", "--out", "p", "--mode", "1x"}, "--mode"},
      {{"--render", "a.wav", "--out", "p", "--centre", "abc"}, "--centre"},
      {{"--render", "a.wav", "--out", "p", "--centre", "1600,5"}, "--centre"},
      {{"--render", "a.wav", "--out", "p", "--centre", "0"}, "--centre"},
      {{"--render", "a.wav", "--out", "p", "--centre", "4000"}, "--centre"},
      {{"--render", "a.wav", "--out", "p", "--centre", "nan"}, "--centre"},
      {{"--render", "a.wav", "--out", "p", "--gain", "10"}, "--gain"},
      {{"--render", "a.wav", "--out", "p", "--interval", "0"}, "--interval"},
      {{"--render", "a.wav", "--out", "p", "--interval", "40961"}, "--interval"},
      {{"--render", "a.wav", "--out", "p", "--start", "2023-02-29T00:00:00"}, "--start"},
      {{"--render", "a.wav", "--out", "p", "--start", "2026-12-17 07:00:00"}, "--start"},
      {{"--render", "a.wav", "--out", "p", "--start", "2026-12-17T24:00:00"}, "--start"},
      {{"--render", "a.wav", "--out", "p", "--demo"}, "--demo"},
      {{"--out", "p"}, "--render"},
      {{"--demo", "--input", "x.wav"}, "one input"},
      {{"--frobnicate"}, "unknown option"},
      {{"--duration", "0"}, "--duration"},
      {{"--duration", "-5"}, "--duration"},
      // Above 0 in extended precision, 0 as the double the duration is kept in.
      {{"--duration", "17e-773"}, "--duration"},
      {{"--duration", "2e9"}, "--duration"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error)) << c.message_part;
    EXPECT_NE(error.find(c.message_part), std::string::npos) << error;
  }
}

}  // namespace
