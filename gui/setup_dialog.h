#pragma once

#include <QDialog>
#include <cstdint>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The Setup dialog: the calibrated sample rate and the input device. The
// window's Setup command fills Edit1 and SetupDeviceIndex, shows the dialog
// modally and takes the values over on OK.
class TSetupDlg : public QDialog {
 public:
  static constexpr int kClientWidth = 217;
  static constexpr int kClientHeight = 211;

  explicit TSetupDlg(QWidget* parent = nullptr);

  // Once, at start-up: the capture's device names, so that an entry's
  // position is its device number.
  void FormCreate();
  // When shown: the combo box shows the entry at SetupDeviceIndex, or
  // nothing when there is none.
  void FormActivate();
  // When closed, by either button: SetupDeviceIndex becomes the first entry
  // equal to the combo box's text, letter case ignored, or -1.
  void FormDeactivate();

  // The device number while the dialog edits it; -1 names no listed device.
  std::int32_t SetupDeviceIndex = 0;

  QFrame* Bevel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
};
