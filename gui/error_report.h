#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string_view>

class QMessageBox;
class QWidget;

// The application's title: the task bar's name for the program and the
// caption of the unhandled-error report.
inline constexpr const char* kApplicationTitle = "Vennoscope";

// Where a test sees a box, fully built, instead of its being shown modally.
// An empty hook shows the box.
using MessageBoxHook = std::function<void(QMessageBox& box)>;

// The unhandled-error report: an error that escaped a handler ended that
// operation; the box has the application's title as caption, the error icon,
// one "OK" button and the error's text followed by a full stop.
void ReportUnhandledError(QWidget* parent, const std::exception& error,
                          const MessageBoxHook& hook = {});
void ReportUnhandledError(QWidget* parent, std::string_view text, const MessageBoxHook& hook = {});

// The error box: caption "Error", error icon, one "OK" button.
void ErrorBox(QWidget* parent, const QString& text, const MessageBoxHook& hook = {});

// The information box: caption "Information", information icon, one "OK" button.
void InformationBox(QWidget* parent, const QString& text, const MessageBoxHook& hook = {});

// The text with a full stop after it, unless it already ends with one.
QString WithFullStop(const QString& text);
