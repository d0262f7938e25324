// The window's widgets: the control panel built, the menu, and each wired
// to its handler.
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include "gui/main_window.h"
#include "gui/needle_gauge.h"
#include "gui/picture_widget.h"
#include "gui/spin_button.h"

namespace {

// The size is set in pixels rather than points, so the text does not grow with the desktop's font
// resolution and keeps to the 21-pixel-high box that placeWidgets gives the title.
QFont TitleFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  return font;
}

// The centre-frequency box keeps the caret where the user left it: entering
// it, also by Tab, selects nothing.
class EntryEdit final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  // The base class selects the whole text when focus comes by Tab, so deselect has to run after
  // it; the other way round the selection would stay.
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    deselect();
  }
  // Ctrl+Z here is Undo Retune: the focus rests in this box while the
  // pictures are clicked, and a retune is what there is to take back.
  bool event(QEvent* event) override {
    // Qt offers a key to the focused widget as a ShortcutOverride before it looks for a menu
    // shortcut, and a line edit claims Ctrl+Z by accepting that event. Ignoring it while returning
    // true leaves the key to the shortcut of undoRetuneAction. titleEdit is a plain QLineEdit, so
    // Ctrl+Z there still undoes typing.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo)) {
      event->ignore();
      return true;
    }
    return QLineEdit::event(event);
  }
};

// The caller's alignment gives the horizontal part only; vertical centring is added here. The name
// is read as Latin-1 and becomes the object name, by which findChild can look the label up. The
// parent owns the label.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment alignment,
                  int x, int y, int width, int height) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(alignment | Qt::AlignVCenter);
  label->setGeometry(x, y, width, height);
  return label;
}

// Without a focus policy a click leaves the keyboard focus where it was, so typing in the
// frequency or title box goes on after a button is used. Callers that pass 0, 0 as position set
// only the size; placeWidgets moves the button later.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                        int x, int y, int width, int height) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  button->setToolTip(hint);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoDefault(false);
  button->setGeometry(x, y, width, height);
  return button;
}

// The 20 by 25 size is fixed here, so a row's position alone decides where the button ends: at x =
// 290 it reaches 310, one short of the 311 where placeWidgets starts the level scale.
SpinButton* MakeSpin(QWidget* parent, const char* name, int x, int y) {
  auto* spin = new SpinButton(parent);
  spin->setObjectName(QLatin1String(name));
  spin->setGeometry(x, y, 20, 25);
  return spin;
}

}  // namespace

// Makes the widgets as children of client or of a group box, so Qt deletes them with their parent,
// and leaves the pointers in ui_. It must run before connectHandlers and placeWidgets, which use
// those pointers without a null check. The panel left of the scales gets its final place here; the
// freeze box, the two group boxes, the pictures and the row under the spectrum get theirs from
// placeWidgets, because they shift with the picture scale.
void MainWindow::buildControls(QWidget* client) {
  const Qt::Alignment right = Qt::AlignRight;

  ui_.centreFrequencyCaption =
      MakeLabel(client, "centreFrequencyCaption", QStringLiteral("Centre Frequency Hz"),
                Qt::AlignHCenter, 72, 17, 136, 16);
  ui_.centreFrequencyEdit = new EntryEdit(QStringLiteral("1000.0"), client);
  ui_.centreFrequencyEdit->setObjectName(QStringLiteral("centreFrequencyEdit"));
  ui_.centreFrequencyEdit->setToolTip(QStringLiteral("ENTER key updates frequency"));
  // The box ends at 217 + 73 = 290, exactly where its spin button begins, so a change of width
  // means moving the button as well.
  ui_.centreFrequencyEdit->setGeometry(217, 13, 73, 24);
  ui_.centreFrequencySpin = MakeSpin(client, "centreFrequencySpin", 290, 13);
  ui_.centreFrequencySpin->setToolTip(QStringLiteral("+/- ScanWidth/10"));

  // The scan width, gain and interval labels all end at x = 281 (110 + 171, 125 + 156, 72 + 209),
  // nine pixels before their spin buttons. Being right-aligned, a longer value grows to the left,
  // away from the button. The texts start empty.
  ui_.scanWidthLabel = MakeLabel(client, "scanWidthLabel", QString(), right, 110, 49, 171, 16);
  ui_.scanWidthSpin = MakeSpin(client, "scanWidthSpin", 290, 45);
  ui_.gainLabel = MakeLabel(client, "gainLabel", QString(), right, 125, 81, 156, 16);
  ui_.gainSpin = MakeSpin(client, "gainSpin", 290, 77);
  ui_.intervalLabel = MakeLabel(client, "intervalLabel", QString(), right, 72, 114, 209, 16);
  ui_.intervalSpin = MakeSpin(client, "intervalSpin", 290, 109);

  ui_.levelGauge = new NeedleGauge(client);
  ui_.levelGauge->setObjectName(QStringLiteral("levelGauge"));
  ui_.levelGauge->setGeometry(40, 61, 80, 40);

  ui_.spectrumPicture = new PictureWidget(spectrum_.Picture(), client);
  ui_.spectrumPicture->setObjectName(QStringLiteral("spectrumPicture"));
  ui_.spectrumPicture->setCursor(Qt::CrossCursor);
  ui_.spectrumPicture->setToolTip(QStringLiteral("Click to Set CentreFreq"));

  ui_.freezeCheck = new QCheckBox(QStringLiteral("Freeze"), client);
  ui_.freezeCheck->setObjectName(QStringLiteral("freezeCheck"));

  ui_.peakBox = new QGroupBox(QStringLiteral("Peak bin"), client);
  ui_.peakBox->setObjectName(QStringLiteral("peakBox"));
  ui_.peakLevelLabel = MakeLabel(ui_.peakBox, "peakLevelLabel", QString(), right, 2, 20, 76, 16);
  ui_.peakLevelLabel->setToolTip(QStringLiteral("Peak signal level"));
  ui_.peakFrequencyLabel =
      MakeLabel(ui_.peakBox, "peakFrequencyLabel", QString(), right, 2, 40, 76, 16);
  ui_.peakFrequencyLabel->setToolTip(QStringLiteral("Peak signal freq"));
  // These two change with every tick: opaque, they repaint alone instead of
  // with the group box and its frame behind them.
  for (QLabel* label : {ui_.peakLevelLabel, ui_.peakFrequencyLabel})
    label->setAutoFillBackground(true);
  ui_.centrePeakButton = MakeButton(ui_.peakBox, "centrePeakButton", QStringLiteral("Centre"),
                                    QStringLiteral("Move peak to centre"), 16, 65, 52, 24);

  ui_.cursorBox = new QGroupBox(QStringLiteral("Cursor"), client);
  ui_.cursorBox->setObjectName(QStringLiteral("cursorBox"));
  ui_.cursorLevelLabel =
      MakeLabel(ui_.cursorBox, "cursorLevelLabel", QString(), right, 3, 20, 76, 16);
  // Both cursor read-outs start greyed, as there is no pointer position to show before the first
  // move over a picture.
  ui_.cursorLevelLabel->setEnabled(false);
  ui_.cursorFrequencyLabel =
      MakeLabel(ui_.cursorBox, "cursorFrequencyLabel", QString(), right, 2, 40, 76, 16);
  ui_.cursorFrequencyLabel->setEnabled(false);

  // Placed below the spectrum's frequency scale by placeWidgets.
  ui_.clearButton = MakeButton(client, "clearButton", QStringLiteral("Clear"),
                               QStringLiteral("Erase Dopplergram"), 0, 0, 76, 30);
  // The widths of this row belong with the positions in placeWidgets: Clear stands at x = 1 and is
  // 76 wide, so Pause follows at 77. A wider Clear would run under Pause.
  ui_.pauseButton = MakeButton(client, "pauseButton", QStringLiteral("Pause"),
                               QStringLiteral("Pause/resume Dopplergram"), 0, 0, 73, 30);

  ui_.titleCaption =
      MakeLabel(client, "titleCaption", QStringLiteral("Comments"), right, 0, 0, 69, 16);
  ui_.titleEdit = new QLineEdit(client);
  ui_.titleEdit->setObjectName(QStringLiteral("titleEdit"));
  ui_.titleEdit->setFont(TitleFont());
  // The limit counts UTF-16 units, not bytes. Once stored as UTF-8 in title_, 255 units can take
  // up to 765 bytes, three for each.
  ui_.titleEdit->setMaxLength(255);
  ui_.titleEdit->setToolTip(QStringLiteral("Enter dopplergram title for File Save"));

  ui_.dopplergramPicture = new PictureWidget(dopplergram_.Picture(), client);
  ui_.dopplergramPicture->setObjectName(QStringLiteral("dopplergramPicture"));
  ui_.dopplergramPicture->setCursor(Qt::CrossCursor);
  buildScalesAndStatus(client);
  buildContrastControls(client);

  // The moves that grey the cursor read-outs: over the window itself, the
  // two edit boxes and the two group boxes (not over their labels).
  for (QWidget* watched : {client, static_cast<QWidget*>(ui_.centreFrequencyEdit),
                           static_cast<QWidget*>(ui_.titleEdit), static_cast<QWidget*>(ui_.peakBox),
                           static_cast<QWidget*>(ui_.cursorBox)}) {
    // Without tracking, Qt reports moves only while a mouse button is held, and the filter would
    // miss a pointer that merely passes over. The filter is this window, so its eventFilter sees
    // the events of these five widgets first.
    watched->setMouseTracking(true);
    watched->installEventFilter(this);
  }
}

// Makes the actions but wires none of those it creates itself; connectHandlers does that and so
// has to run later. The object names matter too: WindowMeteors finds the View menu by "viewMenu"
// and adds its entries at the end, so this must have run before one is constructed.
void MainWindow::buildMenu() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("fileMenu"));
  ui_.saveSpectrumAction = file->addAction(QStringLiteral("Save &Spectrum"));
  ui_.saveDopplergramAction = file->addAction(QStringLiteral("Save &Dopplergram"));
  ui_.saveDopplergramAction->setShortcut(QKeySequence::Save);
  ui_.exportPlotAction = file->addAction(QStringLiteral("&Export Dopplergram Plot..."));
  ui_.exportPlotAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  ui_.autoSaveAction = file->addAction(QStringLiteral("&Auto-save Dopplergram"));
  ui_.autoSaveAction->setCheckable(true);
  ui_.logPeaksAction = file->addAction(QStringLiteral("&Log Peaks..."));
  ui_.logPeaksAction->setCheckable(true);
  ui_.quitAction = file->addAction(QStringLiteral("&Quit"));
  ui_.quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName(QStringLiteral("editMenu"));
  ui_.undoRetuneAction = edit->addAction(QStringLiteral("&Undo Retune"));
  ui_.undoRetuneAction->setShortcut(QKeySequence::Undo);
  // Disabled until there is a retune to take back; a disabled action does not answer its shortcut
  // either.
  ui_.undoRetuneAction->setEnabled(false);
  ui_.copySpectrumAction = edit->addAction(QStringLiteral("Copy &Spectrum"));
  ui_.copyDopplergramAction = edit->addAction(QStringLiteral("Copy &Dopplergram"));
  QMenu* view = bar->addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("viewMenu"));
  ui_.dopplerWindowAction = view->addAction(QStringLiteral("&Doppler Window"));
  ui_.doubleSizeAction = view->addAction(QStringLiteral("Double &Size"));
  // setDoubleSize sets this check mark itself, so it agrees with pictureScale_ also when the size
  // is changed from code and not from the menu.
  ui_.doubleSizeAction->setCheckable(true);
  buildColourMenu(view);
  ui_.setupAction = bar->addAction(QStringLiteral("&Setup"));
  ui_.helpAction = bar->addAction(QStringLiteral("&Help"));
  ui_.helpAction->setShortcut(QKeySequence::HelpContents);
  ui_.aboutAction = bar->addAction(QStringLiteral("&About"));
}

// Needs both buildControls and buildMenu to have run. Menu, button, spin and picture handlers are
// called inside guarded; the title's is a bare assignment.
void MainWindow::connectHandlers() {
  // The signal is triggered, not toggled, so setChecked from code starts no handler. With toggled,
  // setDoubleSize(true) would tick the entry, call toggleDoubleSize and fall back to scale 1. The
  // handler pointer is captured by value because the connection outlives this lambda's call. For a
  // checkable action Qt has already flipped the mark when the handler runs.
  const auto on = [this](QAction* action, void (MainWindow::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { guarded([&] { (this->*handler)(); }); });
  };
  on(ui_.saveSpectrumAction, &MainWindow::saveSpectrum);
  on(ui_.saveDopplergramAction, &MainWindow::saveDopplergram);
  on(ui_.exportPlotAction, &MainWindow::exportDopplergramPlot);
  on(ui_.autoSaveAction, &MainWindow::toggleAutoSave);
  on(ui_.logPeaksAction, &MainWindow::toggleLogPeaks);
  on(ui_.quitAction, &MainWindow::quit);
  on(ui_.undoRetuneAction, &MainWindow::undoRetune);
  on(ui_.copySpectrumAction, &MainWindow::copySpectrum);
  on(ui_.copyDopplergramAction, &MainWindow::copyDopplergram);
  on(ui_.dopplerWindowAction, &MainWindow::showDopplerWindow);
  on(ui_.doubleSizeAction, &MainWindow::toggleDoubleSize);
  on(ui_.setupAction, &MainWindow::openSetup);
  on(ui_.helpAction, &MainWindow::showHelp);
  on(ui_.aboutAction, &MainWindow::showAbout);

  const auto click = [this](QPushButton* button, void (MainWindow::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { guarded([&] { (this->*handler)(); }); });
  };
  click(ui_.pauseButton, &MainWindow::togglePause);
  click(ui_.centrePeakButton, &MainWindow::centrePeak);
  click(ui_.clearButton, &MainWindow::clearDopplergram);
  // textChanged also fires when code calls setText, so title_ follows the box however its text
  // came to change.
  connect(ui_.titleEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { title_ = text.toStdString(); });

  // SpinButton offers plain callbacks instead of signals, and assigning one replaces whatever was
  // set before. Up is the larger value for each pair: a higher frequency, a wider scan, more gain,
  // a longer interval.
  const auto spin = [this](SpinButton* button, void (MainWindow::*up)(),
                           void (MainWindow::*down)()) {
    button->onUp = [this, up] { guarded([&] { (this->*up)(); }); };
    button->onDown = [this, down] { guarded([&] { (this->*down)(); }); };
  };
  spin(ui_.centreFrequencySpin, &MainWindow::raiseCentreFrequency,
       &MainWindow::lowerCentreFrequency);
  spin(ui_.scanWidthSpin, &MainWindow::widenScan, &MainWindow::narrowScan);
  spin(ui_.gainSpin, &MainWindow::raiseGain, &MainWindow::lowerGain);
  spin(ui_.intervalSpin, &MainWindow::lengthenInterval, &MainWindow::shortenInterval);

  // A press retunes, while a move only updates the read-out. The coordinates go on just as
  // PictureWidget reports them, for this picture and the dopplergram alike.
  ui_.spectrumPicture->onMouseDown = [this](int x, int y) {
    guarded([&] { tuneAtSpectrum(x, y); });
  };
  ui_.spectrumPicture->onMouseMove = [this](int x, int y) {
    guarded([&] { spectrum_.ShowCursorReadout(x, y); });
  };
  ui_.dopplergramPicture->onMouseDown = [this](int x, int y) {
    guarded([&] { tuneAtDopplergram(x, y); });
  };
  ui_.dopplergramPicture->onMouseMove = [this](int x, int y) {
    guarded([&] { dopplergram_.ShowCursorReadout(x, y); });
  };
}
