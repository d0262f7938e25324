/*
 * Builds the modal message boxes for errors and information. The public functions choose caption,
 * icon and text and pass them to Show, which runs the box or hands it to the hook.
 */
#include "gui/error_report.h"

#include <QMessageBox>

#include "gui/utf8_text.h"

namespace {

void Show(QWidget* parent, const QString& caption, QMessageBox::Icon icon, const QString& text,
          const MessageBoxHook& hook) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  // The texts carry file names and what the user typed: never markup.
  box.setTextFormat(Qt::PlainText);
  // The box lives on this stack frame, so a hook may inspect it during the call but must not keep
  // its address.
  if (hook) {
    hook(box);
    return;
  }
  box.exec();
}

}  // namespace

// Empty text becomes a lone full stop, since it does not end with one.
QString WithFullStop(const QString& text) {
  return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

void ReportUnhandledError(QWidget* parent, const std::exception& error,
                          const MessageBoxHook& hook) {
  ReportUnhandledError(parent, std::string_view(error.what()), hook);
}

void ReportUnhandledError(QWidget* parent, std::string_view text, const MessageBoxHook& hook) {
  Show(parent, QString::fromLatin1(kApplicationTitle), QMessageBox::Critical,
       WithFullStop(FromUtf8(text)), hook);
}

void ErrorBox(QWidget* parent, const QString& text, const MessageBoxHook& hook) {
  Show(parent, QStringLiteral("Error"), QMessageBox::Critical, text, hook);
}

void InformationBox(QWidget* parent, const QString& text, const MessageBoxHook& hook) {
  Show(parent, QStringLiteral("Information"), QMessageBox::Information, text, hook);
}
