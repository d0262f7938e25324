#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The Setup dialog: the calibrated sample rate and the input device. The
// window's Setup command fills in the rate's text and the device number,
// shows the dialog modally and takes the values over on OK.
class SetupDialog : public QDialog {
 public:
  static constexpr int kClientWidth = 217;
  static constexpr int kClientHeight = 211;

  explicit SetupDialog(QWidget* parent = nullptr);

  // Once, at start-up: the capture's device names, so that an entry's
  // position is its device number.
  void listDevices(const std::vector<std::string>& names);
  // When shown: the combo box shows the entry at deviceIndex(), or nothing
  // when there is none.
  void selectCurrentDevice();
  // When closed, by either button: deviceIndex() becomes the first entry
  // equal to the combo box's text, letter case ignored, or -1.
  void takeChosenDevice();

  // The device number while the dialog edits it; -1 names no listed device.
  std::int32_t deviceIndex() const { return deviceIndex_; }
  void setDeviceIndex(std::int32_t index) { deviceIndex_ = index; }
  // The sample rate as typed.
  QString sampleRateText() const;
  void setSampleRateText(const QString& text);
  // The rate a reference receiver measured, which "Use measured rate" puts in
  // the rate's box; empty when there is none (the button is disabled). A
  // note says what else measured it, and how well, in the button's tip.
  void setMeasuredRate(const QString& text, const QString& note = QString());

  // The dialog's widgets, for tests to drive and read.
  struct Controls {
    QFrame* frame = nullptr;
    QLabel* sampleRateCaption = nullptr;
    QLineEdit* sampleRateEdit = nullptr;
    QPushButton* useMeasuredRateButton = nullptr;
    QLabel* deviceCaption = nullptr;
    QComboBox* deviceCombo = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
  };
  const Controls& controls() const { return ui_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  Controls ui_;
  std::int32_t deviceIndex_ = 0;
  QString measuredRate_;
};
