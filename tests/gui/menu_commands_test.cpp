// The menu commands: save, copy, help and about; errors in handlers; ending.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QToolButton>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <vector>
#include <csignal>
#include <fstream>
#include <thread>

#include "app/application.h"
#include "display/dopplergram_plot.h"
#include "display/qt_locale_texts.h"
#include "gui/doppler_window.h"
#include "gui/help_document.h"
#include "gui/needle_gauge.h"
#include "gui/picture_widget.h"
#include "gui/save_file_names.h"
#include "gui/spin_button.h"
#include "tests/display/picture_text.h"
#include "tests/dsp/receiver_test_access.h"
#include "tests/gui/window_test_fixture.h"

namespace {

// --- Save and copy --------------------------------------------------------------------

std::string FileBytes(const std::string& path) {
  // Gives an empty string when the file cannot be opened, so a caller's check on size or content
  // fails instead of the reading.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Reads four bytes, lowest first: 1A 03 00 00 is 26 + 3 * 256 = 794. The casts to unsigned keep
// bytes from 0x80 up from being extended with their sign. The caller makes sure that at + 3 lies
// within bytes.
int Le32(const std::string& bytes, std::size_t at) {
  return int(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8 |
             std::uint8_t(bytes[at + 2]) << 16 | std::uint8_t(bytes[at + 3]) << 24);
}

TEST_F(WindowTest, SaveWritesEachPictureUnderTheNameExactlyAsEntered) {
  Start();
  // A name without an extension must be used as it is; the file is read back below under exactly
  // this name.
  window_->save_name = QString::fromStdString(Path("trace"));
  ui().saveSpectrumAction->trigger();
  const std::string spectrum = FileBytes(Path("trace"));
  // A bitmap file starts with a 14-byte file header and a 40-byte picture header. The fields read
  // below, the width at 18, the height at 22 and the bits per pixel at 28, lie within these 54
  // bytes.
  ASSERT_GE(spectrum.size(), 54u);
  EXPECT_EQ(spectrum.substr(0, 2), "BM");
  EXPECT_EQ(Le32(spectrum, 18), 205);
  EXPECT_EQ(Le32(spectrum, 22), 166);
  // Four bits per pixel are enough for the spectrum's 16 colours; the dopplergram needs eight for
  // its 256. The copies on the clipboard have the same counts.
  EXPECT_EQ(spectrum[28], 4);
  // Saving must leave the picture on the screen as it was, so this pixel is background again
  // afterwards.
  EXPECT_EQ(window_->spectrum().Picture().GetPixel(20, 8), kWhite) << "annotation not erased";

  window_->save_name = QString::fromStdString(Path("night.bmp"));
  ui().titleEdit->setText("Test run");
  ui().saveDopplergramAction->trigger();
  const std::string dopplergram = FileBytes(Path("night.bmp"));
  ASSERT_GE(dopplergram.size(), 54u);
  EXPECT_EQ(Le32(dopplergram, 18), 794);
  EXPECT_EQ(Le32(dopplergram, 22), 237);
  EXPECT_EQ(dopplergram[28], 8);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(window_->save_dialogs, 2);
}

TEST_F(WindowTest, ACancelledSaveWritesNothing) {
  Start();
  // An empty name stands for a cancelled dialog.
  window_->save_name.clear();
  ui().saveSpectrumAction->trigger();
  ui().saveDopplergramAction->trigger();
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList());
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(WindowTest, AFailedSaveIsReportedAndTheProgramCarriesOn) {
  Start();
  // The folder does not exist, so the file cannot be created.
  window_->save_name = QString::fromStdString(Path("missing-folder/trace.bmp"));
  ui().saveDopplergramAction->trigger();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Vennoscope");
  EXPECT_EQ(boxes_.boxes[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(boxes_.boxes[0].text.contains("trace.bmp"));
  EXPECT_TRUE(boxes_.boxes[0].text.endsWith("."));

  window_->save_name = QString::fromStdString(Path("trace.bmp"));
  // The same command must work again after the failure, and the count of boxes stays at one.
  ui().saveDopplergramAction->trigger();
  EXPECT_FALSE(FileBytes(Path("trace.bmp")).empty());
  EXPECT_EQ(boxes_.boxes.size(), 1u);
}

// The plot of the columns shown, read back by Qt's own loader: the size of
// the layout, the dopplergram's rows framed as they are, and a title that
// states the span and the settings.
TEST_F(WindowTest, ExportDopplergramPlotWritesThePlotOfTheColumnsShown) {
  Start();
  ui().titleEdit->setText("Beacon");
  // One tick for each second, with the clock set before it, so that the columns run from 07:00:00
  // to 07:00:29, the span the title must state.
  for (int second = 0; second < 30; ++second) {
    clock_.now.second = second;
    window_->tick().OnTick();
  }
  window_->plot_name = QString::fromStdString(Path("beacon.png"));
  ui().exportPlotAction->trigger();
  EXPECT_TRUE(boxes_.boxes.empty());

  const QImage plot(window_->plot_name);
  const DopplergramPlotLayout layout =
      GetDopplergramPlotLayout(window_->dopplergram().Picture().TextHeight());
  // Stops here if the size is wrong, because the loops below would then read outside the plot.
  ASSERT_EQ(plot.size(), QSize(layout.width, layout.height));
  const IndexedBitmap& shown = window_->dopplergram().Picture();
  // Steps of 7 and 5 sample the whole area without testing every pixel. The mask drops the alpha
  // byte that QImage::pixel puts above the colour.
  for (int y = 0; y < 205; y += 7)
    for (int x = 0; x < 792; x += 5)
      ASSERT_EQ(plot.pixel(layout.image_left + x, layout.image_top + y) & 0xFFFFFF,
                shown.GetPixel(x, y))
          << x << "," << y;
  EXPECT_TRUE(ShowsTextAt(plot, layout.image_left, layout.title_top,
                          "2026-12-17 07:00:00 to 07:00:29 local  Centre 1600.00 Hz  Width 3200 "
                          "Hz  Interval 1 (0.032 s)  Gain 0 dB"));
  // The user's title stands one text height and 2 pixels below the line with the settings.
  const int second_line = layout.title_top + shown.TextHeight() + 2;
  EXPECT_TRUE(ShowsTextAt(plot, layout.image_left, second_line, "Beacon"));
}

TEST_F(WindowTest, AnExportThatCannotBeWrittenSaysWhyInAnErrorBox) {
  Start();
  window_->plot_name = QString::fromStdString(Path("missing-folder/plot.png"));
  ui().exportPlotAction->trigger();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Error");
  EXPECT_EQ(boxes_.boxes[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(boxes_.boxes[0].text.startsWith("Cannot write " + window_->plot_name))
      << boxes_.boxes[0].text.toStdString();

  window_->plot_name.clear();  // cancelled
  ui().exportPlotAction->trigger();
  EXPECT_EQ(boxes_.boxes.size(), 1u);
  // Neither the failed export nor the cancelled one may leave a file behind.
  EXPECT_EQ(QDir(folder_.path()).entryList({"*.png"}, QDir::Files), QStringList());
}

TEST(WithPngSuffix, APlotIsAPngWhateverTheName) {
  EXPECT_EQ(WithPngSuffix("night.png"), "night.png");
  // The comparison ignores case and the name keeps its own spelling.
  EXPECT_EQ(WithPngSuffix("NIGHT.PNG"), "NIGHT.PNG");
  EXPECT_EQ(WithPngSuffix("night"), "night.png");
  // Another extension is not replaced; the new one is added after it.
  EXPECT_EQ(WithPngSuffix("night.bmp"), "night.bmp.png");
}

// Save's name without an extension takes the chosen format's, as Export's
// does; one with an extension keeps it, the format following it.
TEST(WithFormatSuffix, ANameWithoutExtensionTakesTheFormats) {
  EXPECT_EQ(WithFormatSuffix("night", "bmp"), "night.bmp");
  EXPECT_EQ(WithFormatSuffix("/obs/night", "png"), "/obs/night.png");
  EXPECT_EQ(WithFormatSuffix("night.png", "bmp"), "night.png");
  // The dot belongs to the folder, so the file name itself still counts as having no extension.
  EXPECT_EQ(WithFormatSuffix("/obs.d/night", "bmp"), "/obs.d/night.bmp");
}

// The Doppler window holds every column drawn since start-up, opened or not,
// but for the warm-up's: at 3200 Hz wide the first two ticks' spectra reach
// back before the first sample.
TEST_F(WindowTest, DopplerWindowIsFedFromStartUpAndOpensFromTheViewMenu) {
  Start();
  ASSERT_NE(window_->dopplerWindow(), nullptr);
  EXPECT_FALSE(window_->dopplerWindow()->isVisible());
  // One full tick of samples, so that each call below completes one tick.
  const std::vector<std::int16_t> tick(kTickSamples, 100);
  for (int second = 0; second < 14; ++second) {
    clock_.now.second = second;
    window_->receiver().ProcessSamples(tick);
  }
  // 14 ticks less the two of the warm-up, although the window has not been opened yet.
  EXPECT_EQ(window_->dopplerWindow()->keptPoints(), 12);
  ui().dopplerWindowAction->trigger();
  EXPECT_TRUE(window_->dopplerWindow()->isVisible());
  EXPECT_GT(window_->dopplerWindow()->shownPoints(), 0);
}

TEST_F(WindowTest, CopyPutsEachPictureWithItsPaletteOnTheClipboard) {
  Start();
  // Marks one pixel, so that the copy can be told from a blank picture and its palette can be
  // checked on a known grey.
  window_->spectrum().Picture().SetPixel(4, 6, Grey(0x70));
  ui().copySpectrumAction->trigger();
  QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), QSize(205, 166));
  EXPECT_EQ(copied.format(), QImage::Format_Indexed8);
  EXPECT_EQ(copied.colorCount(), 16);
  EXPECT_EQ(copied.pixelColor(4, 6), QColor(0x70, 0x70, 0x70));
  EXPECT_EQ(copied.pixelColor(0, 0), QColor(Qt::white));

  window_->dopplergram().Picture().SetPixel(100, 50, Grey(37));
  ui().copyDopplergramAction->trigger();
  copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), QSize(794, 237));
  EXPECT_EQ(copied.colorCount(), 256);
  EXPECT_EQ(copied.pixelColor(100, 50), QColor(37, 37, 37));
}

// --- Help, About, errors and ending ------------------------------------------------------

TEST_F(WindowTest, HelpOpensTheDocumentAtItsContents) {
  Start();
  // Checked first, so that a test run without the document fails with this reason and not with a
  // missing viewer.
  ASSERT_FALSE(FindHelpDocument(HelpSearchDirs()).isEmpty()) << "the help document is not found";
  ui().helpAction->trigger();
  ASSERT_NE(window_->helpViewer(), nullptr);
  EXPECT_TRUE(window_->helpViewer()->isVisible());
  const auto* browser = window_->helpViewer()->findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->source().toLocalFile().endsWith("vennoscope-help.html"));
  EXPECT_TRUE(browser->toPlainText().contains("Calibrating the sample rate"));
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(WindowTest, HelpWithoutItsDocumentSaysSo) {
  Start();
  // Points the search at a folder without the document. The viewer must then not be created at
  // all.
  window_->setHelpSearchDirs({folder_.path()});
  ui().helpAction->trigger();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Error");
  EXPECT_EQ(boxes_.boxes[0].text, "There is no Help available");
  EXPECT_EQ(window_->helpViewer(), nullptr);
}

TEST_F(WindowTest, AboutShowsTheDescriptionLineByLine) {
  Start();
  ui().aboutAction->trigger();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Information");
  EXPECT_EQ(boxes_.boxes[0].icon, QMessageBox::Information);
  const QStringList lines = boxes_.boxes[0].text.split('\n');
  EXPECT_EQ(lines[0], "Dopplergrams on the Soundcard. Version 0.3");
  EXPECT_GE(lines.size(), 5);
  EXPECT_TRUE(boxes_.boxes[0].text.contains("The Vennoscope developers"));
  EXPECT_TRUE(lines.contains(QStringLiteral("Project: " VENNO_HOMEPAGE_URL)));
  EXPECT_TRUE(lines.filter(QStringLiteral("Licence: ")).size() == 1);
}

TEST_F(WindowTest, AnErrorEscapingAHandlerIsReportedAndEndsOnlyThatHandler) {
  Start();
  bool after = false;
  // The throw ends the function at once, so the line after it is there to show that it does not
  // run. guarded has to catch the exception and turn it into a box.
  window_->guarded([&] {
    throw std::out_of_range("Range check error");
    after = true;
  });
  EXPECT_FALSE(after);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Range check error.");
  // The window must still answer after the error: one click takes the gain from 0 to 10 dB.
  QTest::mouseClick(ui().gainSpin->upButton(), Qt::LeftButton);
  EXPECT_EQ(Text(ui().gainLabel), "Display Gain 10 dB");
}

// The test's own SIGINT disposition, whatever started it, for the time of a test.
class SigintDisposition {
 public:
  // Installs the handler and saves what was there, which the destructor puts back. Declare it
  // before a QuitOnSignals, so that it is destroyed after it and has the last word on SIGINT.
  explicit SigintDisposition(void (*handler)(int)) {
    struct sigaction wanted {};
    wanted.sa_handler = handler;
    sigemptyset(&wanted.sa_mask);
    ::sigaction(SIGINT, &wanted, &previous_);
  }
  ~SigintDisposition() { ::sigaction(SIGINT, &previous_, nullptr); }

 private:
  struct sigaction previous_ {};
};

// The message loop's status: 0 when a signal ended it; the timer is only a
// safety net should the signal go unseen.
int RunLoopUntilASignalEndsIt() {
  QTimer unseen;
  unseen.setSingleShot(true);
  // Exits with 1, which the callers, expecting 0, see as a failure instead of hanging.
  QObject::connect(&unseen, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  unseen.start(10000);
  return QCoreApplication::exec();
}

TEST(QuitOnSignalsTest, TermAndIntEndTheMessageLoopLikeQuit) {
  // SIGINT must not be ignored when QuitOnSignals is made, because it leaves an ignored one alone;
  // the last test shows this.
  const SigintDisposition interactive(SIG_DFL);
  for (const int signal_number : {SIGTERM, SIGINT}) {
    // Made anew for each signal, so that the request of the first round does not carry over into
    // the second.
    QuitOnSignals quit;
    EXPECT_FALSE(quit.Requested());
    // The timer fires from within the loop, so the signal is raised only once the loop is running.
    QTimer::singleShot(0, [signal_number] { std::raise(signal_number); });
    EXPECT_EQ(RunLoopUntilASignalEndsIt(), 0);
    EXPECT_TRUE(quit.Requested());
  }
}

// Whatever the main thread is blocked in (an open that waits for a writer),
// the signal must reach the loop. The signal is sent until the call returns,
// so that it is met wherever the main thread is when the first one comes.
TEST(QuitOnSignalsTest, ASignalInterruptsACallThatBlocksTheMainThread) {
  QuitOnSignals quit;
  // Both ends stay open and nothing is written, so the read blocks. With the writing end closed it
  // would return 0 at once.
  int never_written[2];
  ASSERT_EQ(::pipe(never_written), 0);
  const pthread_t main_thread = ::pthread_self();
  std::atomic<bool> returned{false};
  // Signals this one thread and not the process, which could deliver the signal to the sender
  // instead.
  std::thread sender([&] {
    while (!returned) {
      ::pthread_kill(main_thread, SIGTERM);
      std::this_thread::yield();
    }
  });
  char byte = 0;
  const ssize_t got = ::read(never_written[0], &byte, 1);
  // Saved at once, because the calls that follow may overwrite errno.
  const int error = errno;
  returned = true;
  // The sender must have ended before quit is destroyed: a SIGTERM arriving after that would meet
  // the default action and end the test program.
  sender.join();
  ::close(never_written[0]);
  ::close(never_written[1]);
  EXPECT_EQ(got, -1);
  // The read must come back to its caller, so the handler may not be installed with SA_RESTART,
  // which would resume the read.
  EXPECT_EQ(error, EINTR);
  // The signals came before this loop was started, so the request has to be remembered for it.
  EXPECT_EQ(RunLoopUntilASignalEndsIt(), 0);
  EXPECT_TRUE(quit.Requested());
}

TEST(QuitOnSignalsTest, AnIgnoredSigintStaysIgnored) {
  const SigintDisposition background(SIG_IGN);
  {
    // The inner scope ends the object's life before the last check, which looks at what it leaves
    // behind.
    QuitOnSignals quit;
    struct sigaction now {};
    ::sigaction(SIGINT, nullptr, &now);
    // A program started with SIGINT ignored, as shells do for background jobs, must keep it so,
    // while SIGTERM is still handled.
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_NE(now.sa_handler, SIG_DFL);
  }
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL) << "the handler outlived its owner";
}

}  // namespace
