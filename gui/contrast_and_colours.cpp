// The dopplergram's contrast (the levels its greys span, or the fixed code)
// and the colours of the exported plots.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

#include "display/auto_save.h"
#include "gui/main_window.h"

namespace {

constexpr int kContrastMessageMs = 5000;

// Height, width and row are fixed here; x alone places a spin. The range must be set before the
// value, because a spin box clamps a value to the range it has at that moment, 0 to 99 when new.
QSpinBox* MakeDbSpin(QWidget* parent, const char* name, int low, int high, int value,
                     const QString& hint, int x) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QLatin1String(name));
  spin->setRange(low, high);
  spin->setValue(value);
  spin->setSuffix(QStringLiteral(" dB"));
  spin->setToolTip(hint);
  spin->setGeometry(x, 142, 66, 22);
  return spin;
}

}  // namespace

void MainWindow::buildContrastControls(QWidget* client) {
  ui_.contrastCheck = new QCheckBox(QStringLiteral("Contrast"), client);
  ui_.contrastCheck->setObjectName(QStringLiteral("contrastCheck"));
  ui_.contrastCheck->setToolTip(
      QStringLiteral("Draw the dopplergram's greys over the levels chosen here"));
  ui_.contrastCheck->setGeometry(8, 144, 78, 17);
  // White at the display gain's 0 dB, black 60 dB above: the fixed code at gain 0.
  ui_.contrastBlackSpin =
      MakeDbSpin(client, "contrastBlackSpin", kMinContrastBlackDb, kMaxContrastBlackDb, 60,
                 QStringLiteral("The level drawn black"), 88);
  ui_.contrastRangeSpin =
      MakeDbSpin(client, "contrastRangeSpin", kMinContrastRangeDb, kMaxContrastRangeDb, 60,
                 QStringLiteral("The levels from white to black"), 156);
  ui_.contrastAutoButton = new QPushButton(QStringLiteral("Auto"), client);
  ui_.contrastAutoButton->setObjectName(QStringLiteral("contrastAutoButton"));
  ui_.contrastAutoButton->setToolTip(QStringLiteral(
      "White at the noise floor and black at the strongest levels of the columns shown"));
  ui_.contrastAutoButton->setFocusPolicy(Qt::NoFocus);
  ui_.contrastAutoButton->setGeometry(226, 141, 50, 24);

  // Connected after the spins have their first values, so building the controls applies nothing.
  connect(ui_.contrastCheck, &QCheckBox::toggled, this,
          [this] { guarded([this] { applyContrast(); }); });
  for (QSpinBox* spin : {ui_.contrastBlackSpin, ui_.contrastRangeSpin}) {
    connect(spin, &QSpinBox::valueChanged, this, [this] {
      // With the box off, the spins just hold values for later; ticking it reads both through
      // applyContrast.
      if (ui_.contrastCheck->isChecked()) guarded([this] { applyContrast(); });
    });
  }
  connect(ui_.contrastAutoButton, &QPushButton::clicked, this,
          [this] { guarded([this] { autoContrast(); }); });
}

void MainWindow::buildColourMenu(QMenu* view) {
  QMenu* colours = view->addMenu(QStringLiteral("Plot &Colours"));
  colours->setObjectName(QStringLiteral("plotColoursMenu"));
  auto* group = new QActionGroup(colours);
  for (const auto& [map, text] :
       {std::pair{ColourMap::Grey, "&Grey"}, std::pair{ColourMap::Viridis, "&Viridis"},
        std::pair{ColourMap::Magma, "&Magma"}, std::pair{ColourMap::Cividis, "&Cividis"}}) {
    QAction* action = colours->addAction(QString::fromLatin1(text));
    action->setCheckable(true);
    action->setActionGroup(group);
    // The map travels as an int so that setPlotColours can find the action to tick by comparing
    // it.
    action->setData(int(map));
    action->setChecked(map == plotColours_);
    // The init capture copies the map, since the loop's own variable is gone when the action
    // fires. triggered answers the user's choice and not setChecked, so the ticking in
    // setPlotColours does not call it again.
    connect(action, &QAction::triggered, this, [this, map = map] { setPlotColours(map); });
    ui_.plotColourActions.push_back(action);
  }
}

void MainWindow::setPlotColours(ColourMap colours) {
  plotColours_ = colours;
  // The next plot of a series running is in the new colours.
  if (autoSave_ && autosavePlots_) autoSave_->WritePlots(utc_, colours);
  for (QAction* action : ui_.plotColourActions)
    action->setChecked(action->data().toInt() == int(colours));
}

// Puts box and spins in a new state as one change. Unblocked, each setValue could run
// applyContrast with one new value and one old; with the signals held back, the direct call at the
// end applies everything once. Without values the spins keep theirs. What takes effect is read
// back from the spins, so it lies within their ranges.
void MainWindow::setContrast(bool on, std::optional<GreyContrast> values) {
  const QSignalBlocker blockBlack(ui_.contrastBlackSpin);
  const QSignalBlocker blockRange(ui_.contrastRangeSpin);
  const QSignalBlocker blockCheck(ui_.contrastCheck);
  if (values) {
    ui_.contrastBlackSpin->setValue(values->black_db);
    ui_.contrastRangeSpin->setValue(values->range_db);
  }
  ui_.contrastCheck->setChecked(on);
  applyContrast();
}

GreyContrast MainWindow::contrastValues() const {
  return {ui_.contrastBlackSpin->value(), ui_.contrastRangeSpin->value()};
}

void MainWindow::applyContrast() {
  const std::optional<GreyContrast> contrast =
      ui_.contrastCheck->isChecked() ? std::optional(contrastValues()) : std::nullopt;
  // An unchanged contrast stops here, so repeated calls with the same settings do not reach the
  // dopplergram.
  if (contrast == dopplergram_.Contrast()) return;
  dopplergram_.SetContrast(contrast);
}

void MainWindow::autoContrast() {
  const std::optional<GreyContrast> contrast = AutoContrast(*dopplergram_.Levels());
  // No result leaves the box and the spins as they were.
  if (!contrast) {
    statusBar()->showMessage(QStringLiteral("Auto contrast: no levels in the dopplergram yet"),
                             kContrastMessageMs);
    return;
  }
  setContrast(true, contrast);
  // White lies the range below black: black at 50 dB with a range of 40 dB reads as white at 10
  // dB.
  statusBar()->showMessage(QStringLiteral("Contrast: white at %1 dB, black at %2 dB")
                               .arg(contrast->black_db - contrast->range_db)
                               .arg(contrast->black_db),
                           kContrastMessageMs);
}

// The spin values are kept even while the box is off, so the chosen levels are there again when it
// is next ticked.
void MainWindow::keepView(KeptSettings& kept) const {
  kept.double_size = doubleSize();
  kept.palette = plotColours_;
  kept.contrast = ui_.contrastCheck->isChecked();
  kept.contrast_black_db = ui_.contrastBlackSpin->value();
  kept.contrast_range_db = ui_.contrastRangeSpin->value();
}

// Each absent setting has its own fallback: single size, grey, contrast off. An absent level keeps
// what its spin shows, so a black level can be restored without a range. The levels go to
// setContrast even when contrast is off, so the spins show them.
void MainWindow::restoreView(const KeptSettings& kept) {
  setDoubleSize(kept.double_size.value_or(false));
  setPlotColours(kept.palette.value_or(ColourMap::Grey));
  GreyContrast values = contrastValues();
  values.black_db = kept.contrast_black_db.value_or(values.black_db);
  values.range_db = kept.contrast_range_db.value_or(values.range_db);
  setContrast(kept.contrast.value_or(false), values);
}
