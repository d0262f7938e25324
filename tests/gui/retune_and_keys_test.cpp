// Undoing a retune, and the keys that reach the menu's commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>

#include "gui/picture_widget.h"
#include "tests/gui/window_test_fixture.h"

namespace {

class RetuneAndKeysTest : public WindowTest {
 protected:
  void StartActive() {
    Start();
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  std::string CentreText() const { return ui().centreFrequencyEdit->text().toStdString(); }
  std::string Message() const { return window_->statusBar()->currentMessage().toStdString(); }
  void PressUndo() { QTest::keyClick(ui().centreFrequencyEdit, Qt::Key_Z, Qt::ControlModifier); }
};

// Clicks in either picture retune and say so; Ctrl+Z, with the focus in the
// centre box as it rests, goes back one retune at a time, a width included,
// and nothing once there is nothing to undo.
TEST_F(RetuneAndKeysTest, UndoRetuneGoesBackOneRetuneAtATime) {
  StartActive();
  Receiver& r = window_->receiver();
  ASSERT_EQ(CentreText(), "1600.00");
  EXPECT_FALSE(ui().undoRetuneAction->isEnabled());

  // 4000 Hz output: bins of 15.625 Hz.
  QTest::mouseClick(ui().spectrumPicture, Qt::LeftButton, {}, QPoint(102 + 2, 50));
  EXPECT_EQ(CentreText(), "1631.25");
  EXPECT_EQ(Message(), "Retuned to 1631.25 Hz (Ctrl+Z to undo)");
  QTest::mouseClick(ui().dopplergramPicture, Qt::LeftButton, {}, QPoint(300, 102 - 4));
  EXPECT_EQ(Message(), "Retuned to 1693.75 Hz (Ctrl+Z to undo)");
  window_->narrowScan();
  const std::uint32_t wide_interval = 1;
  EXPECT_EQ(r.ScanMode(), 1);
  EXPECT_TRUE(ui().undoRetuneAction->isEnabled());

  struct Step {
    int mode;
    const char* centre;
  };
  for (const Step& step : {Step{0, "1693.75"}, Step{0, "1631.25"}, Step{0, "1600.00"}}) {
    PressUndo();
    EXPECT_EQ(r.ScanMode(), step.mode) << step.centre;
    EXPECT_EQ(CentreText(), step.centre);
    EXPECT_EQ(Message(), std::string("Back to ") + step.centre + " Hz");
  }
  EXPECT_EQ(r.Interval(), wide_interval);
  EXPECT_EQ(r.CentreFreq(), 1600);
  EXPECT_FALSE(ui().undoRetuneAction->isEnabled());
  PressUndo();
  EXPECT_EQ(r.CentreFreq(), 1600);
  // The box's own text undo never ran: the text is the receiver's.
  EXPECT_EQ(CentreText(), "1600.00");
  EXPECT_EQ(window_->centreFrequencyColour(), QColor(Qt::black));
}

// A typed centre and the Centre button are retunes to undo as well.
TEST_F(RetuneAndKeysTest, TypedCentreAndCentrePeakAreUndone) {
  StartActive();
  ui().centreFrequencyEdit->setText("1000.5");
  QTest::keyClick(ui().centreFrequencyEdit, Qt::Key_Return);
  EXPECT_EQ(CentreText(), "1000.50");
  window_->tick().OnTick();
  const std::string peak = FormatFixed(window_->spectrum().PeakFreq(), 2, ".");
  ASSERT_NE(peak, "1000.50");
  window_->centrePeak();
  EXPECT_EQ(CentreText(), peak);
  EXPECT_EQ(Message(), "Retuned to " + peak + " Hz (Ctrl+Z to undo)");
  PressUndo();
  EXPECT_EQ(CentreText(), "1000.50");
  PressUndo();
  EXPECT_EQ(CentreText(), "1600.00");
}

// Each command's key reaches it from the centre box, where the focus rests.
TEST_F(RetuneAndKeysTest, KeysReachTheirCommands) {
  StartActive();
  struct Key {
    const char* name;
    QKeyCombination key;
    QAction* action;
  };
  const Key keys[] = {
      {"Ctrl+S saves the dopplergram", Qt::CTRL | Qt::Key_S, ui().saveDopplergramAction},
      {"Ctrl+E exports the plot", Qt::CTRL | Qt::Key_E, ui().exportPlotAction},
      {"Ctrl+Q quits", Qt::CTRL | Qt::Key_Q, ui().quitAction},
      {"F1 opens help", QKeyCombination(Qt::Key_F1), ui().helpAction},
  };
  for (const Key& k : keys) {
    QSignalSpy triggered(k.action, &QAction::triggered);
    QTest::keyClick(ui().centreFrequencyEdit, k.key.key(), k.key.keyboardModifiers());
    EXPECT_EQ(triggered.count(), 1) << k.name;
  }
  EXPECT_EQ(window_->save_dialogs, 1);
  ASSERT_NE(window_->helpViewer(), nullptr);
  window_->helpViewer()->close();
  QApplication::setActiveWindow(window_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));

  // Alt+F opens the File menu and types nothing into the centre box.
  QTest::keyClick(ui().centreFrequencyEdit, Qt::Key_F, Qt::AltModifier);
  EXPECT_EQ(CentreText(), "1600.00");
  EXPECT_EQ(window_->centreFrequencyColour(), QColor(Qt::black));
  auto* file = window_->findChild<QMenu*>(QStringLiteral("fileMenu"));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->isVisible());
  file->close();

  // An Alt letter that no menu or shortcut takes types nothing either.
  QTest::keyClick(ui().centreFrequencyEdit, Qt::Key_Q, Qt::AltModifier);
  EXPECT_EQ(CentreText(), "1600.00");
}

}  // namespace
