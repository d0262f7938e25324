/*
 * Gathers pointers to the main window's widgets and actions in one struct that owns none of them:
 * the widgets belong to their Qt parents and go with the window. Each single pointer is null until
 * the window's build methods fill it, and connectHandlers and placeWidgets then use them
 * unchecked, so building comes first. Forward declarations suffice for pointers; code that calls
 * into a widget includes that widget's own header.
 */
#pragma once

#include <vector>

class NeedleGauge;
class PictureWidget;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SpinButton;

// The main window's widgets, for tests to drive and read: the window's own
// code reaches them through the same struct.
struct WindowControls {
  QLabel* centreFrequencyCaption = nullptr;
  // The object is an EntryEdit, a class local to window_controls.cpp, so other code sees it as a
  // plain QLineEdit.
  QLineEdit* centreFrequencyEdit = nullptr;
  SpinButton* centreFrequencySpin = nullptr;
  QLabel* scanWidthLabel = nullptr;
  SpinButton* scanWidthSpin = nullptr;
  QLabel* gainLabel = nullptr;
  SpinButton* gainSpin = nullptr;
  QLabel* intervalLabel = nullptr;
  SpinButton* intervalSpin = nullptr;
  NeedleGauge* levelGauge = nullptr;
  PictureWidget* spectrumPicture = nullptr;
  QCheckBox* freezeCheck = nullptr;
  QGroupBox* peakBox = nullptr;
  QLabel* peakLevelLabel = nullptr;
  QLabel* peakFrequencyLabel = nullptr;
  QPushButton* centrePeakButton = nullptr;
  QGroupBox* cursorBox = nullptr;
  QLabel* cursorLevelLabel = nullptr;
  QLabel* cursorFrequencyLabel = nullptr;
  QPushButton* clearButton = nullptr;
  QPushButton* pauseButton = nullptr;
  QLabel* titleCaption = nullptr;
  QLineEdit* titleEdit = nullptr;
  PictureWidget* dopplergramPicture = nullptr;
  // The four scales share the pictures' scale factor: setDoubleSize passes it to them and then has
  // placeWidgets lay them out against the pictures' edges.
  PictureWidget* spectrumScale = nullptr;
  PictureWidget* levelScale = nullptr;
  PictureWidget* dopplergramScale = nullptr;
  PictureWidget* timeStrip = nullptr;

  QLabel* finePeakStatus = nullptr;
  QLabel* noiseFloorStatus = nullptr;
  QLabel* referenceStatus = nullptr;
  QLabel* cardRateStatus = nullptr;
  QLabel* autoSaveStatus = nullptr;
  QLabel* peakLogStatus = nullptr;
  QLabel* samplesLostStatus = nullptr;
  QLabel* silenceStatus = nullptr;

  QAction* saveSpectrumAction = nullptr;
  QAction* saveDopplergramAction = nullptr;
  QAction* exportPlotAction = nullptr;
  QAction* autoSaveAction = nullptr;
  QAction* logPeaksAction = nullptr;
  QAction* quitAction = nullptr;
  QAction* undoRetuneAction = nullptr;
  QAction* copySpectrumAction = nullptr;
  QAction* copyDopplergramAction = nullptr;
  QAction* dopplerWindowAction = nullptr;
  QAction* doubleSizeAction = nullptr;
  // A list rather than one pointer, and empty instead of null before it is filled.
  std::vector<QAction*> plotColourActions;
  QCheckBox* contrastCheck = nullptr;
  QSpinBox* contrastBlackSpin = nullptr;
  QSpinBox* contrastRangeSpin = nullptr;
  QPushButton* contrastAutoButton = nullptr;
  QAction* setupAction = nullptr;
  QAction* helpAction = nullptr;
  QAction* aboutAction = nullptr;
};
