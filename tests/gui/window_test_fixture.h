#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/locale_texts.h"
#include "dsp/number_text.h"
#include "gui/error_report.h"
#include "gui/main_window.h"
#include "gui/setup_dialog.h"
#include "picture/picture_font.h"
#include "picture/qt_picture_font.h"
#include "tests/audio/stand_in_backend.h"
#include "tests/display/display_fakes.h"

// A label's text, to compare with the texts the program writes.
inline std::string Text(const QLabel* label) {
  return label->text().toStdString();
}

// A message box as the user would have seen it.
struct ShownBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  Qt::TextFormat format = Qt::AutoText;
};

// Takes every box given to its hook instead of showing it.
class BoxRecorder {
 public:
  MessageBoxHook Hook() {
    return [this](QMessageBox& box) {
      ShownBox shown{box.windowTitle(), box.text(), box.icon(), {}, box.textFormat()};
      for (QAbstractButton* button : box.buttons()) shown.buttons.append(button->text());
      boxes.push_back(shown);
    };
  }

  QStringList Texts() const {
    QStringList texts;
    for (const ShownBox& box : boxes) texts.append(box.text);
    return texts;
  }

  std::vector<ShownBox> boxes;
};

// The window with the system's beep counted and its file dialogs answered.
class TestWindow final : public MainWindow {
 public:
  using MainWindow::MainWindow;
  void Beep() override { ++beeps; }

  int beeps = 0;
  QString save_name;
  int save_dialogs = 0;
  QString autosave_folder;
  QString log_name;
  QString plot_name;

 protected:
  QString askSaveFileName() override {
    ++save_dialogs;
    return save_name;
  }
  QString askAutoSaveFolder() override { return autosave_folder; }
  QString askPeakLogFileName() override { return log_name; }
  QString askPlotFileName() override { return plot_name; }
};

// The window built as start-up builds it, on a stand-in capture device, with
// its settings file in a fresh folder and every message box recorded.
class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_font_ = CurrentPictureFont();
    SetPictureFont(&font_);
    ASSERT_TRUE(folder_.isValid());
    settings_path_ = std::filesystem::path(folder_.path().toStdString()) / "VENNOS.INI";
  }

  void TearDown() override {
    Stop();
    SetPictureFont(previous_font_);
  }

  // Creates the window on the stand-in capture device, its boxes recorded.
  void MakeWindow(const Clock& clock) {
    window_ = std::make_unique<TestWindow>(clock, locale_);
    window_->capture().SetBackend(&backend_);
    window_->setMessageBoxHook(boxes_.Hook());
  }

  // Creates the window and runs its creation steps; the settings file holds
  // contents, or is absent.
  void Start(std::optional<std::string> contents = std::nullopt) {
    if (contents) std::ofstream(settings_path_, std::ios::binary) << *contents;
    MakeWindow(clock_);
    window_->setSettingsFile(settings_path_);
    window_->setUnattended(unattended_);
    window_->startUp();
    window_->show();
  }

  // The shut-down steps, as after the message loop.
  void Stop() {
    if (!window_) return;
    window_->shutDown();
    window_.reset();
  }

  std::string SettingsBytes() const {
    std::ifstream file(settings_path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  const MainWindow::Controls& ui() const { return window_->controls(); }

  std::string Path(const char* name) const { return (folder_.path() + "/" + name).toStdString(); }

  StandInBackend backend_;
  BoxRecorder boxes_;
  FixedLocale locale_;
  FixedClock clock_;
  QtPictureFont font_;
  QTemporaryDir folder_;
  std::filesystem::path settings_path_;
  std::unique_ptr<TestWindow> window_;
  // Whether the next Start makes a window for an unattended run.
  bool unattended_ = false;

 private:
  const PictureFont* previous_font_ = nullptr;
};
