// --plots on a headless run: the plot of each auto-saved picture beside it,
// under the same stem, as the window and the renderer write it.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "display/dopplergram_plot.h"
#include "picture/qt_picture_font.h"
#include "tests/app/render_fixture.h"

namespace {

namespace fs = std::filesystem;

class HeadlessPlotsTest : public RenderFixture {};

TEST_F(HeadlessPlotsTest, EachPictureHasItsPlotBesideIt) {
  const fs::path folder = Output("pictures");
  fs::create_directory(folder);
  // The locale and time zone are pinned so that the run does not depend on the machine's own
  // settings.
  const ProgramRun run =
      RunProgram({VENNO_PROGRAM, "--headless", "--demo", "--autosave", folder.string(), "--plots",
                  "--mode", "0", "--centre", "1600", "--title", "Station", "--duration", "1.5"},
                 {"LC_ALL=C", "TZ=UTC", "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(run.status, 0) << run.errors;

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // A directory is listed in no set order, so the names are sorted first. '-' comes before '.' in
  // ASCII, which puts the "-plot.png" name at 0 and the ".bmp" name at 1.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u);
  const std::string stem = names[1].substr(0, names[1].size() - 4);
  EXPECT_EQ(names[1], stem + ".bmp");
  EXPECT_EQ(names[0], stem + "-plot.png");

  const QtPictureFont font;
  // The plot's size follows from the font's text height, so the expected size is worked out from
  // the same font. An image that fails to load has size 0x0 and fails here too.
  const DopplergramPlotLayout layout = GetDopplergramPlotLayout(font.TextHeight());
  EXPECT_EQ(QImage(QString::fromStdString((folder / names[0]).string())).size(),
            QSize(layout.width, layout.height));
}

}  // namespace
