#include "gui/error_report.h"

#include <QMessageBox>

#include "gui/utf8_text.h"

namespace {

MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

void Show(QWidget* parent, const QString& caption, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  // The texts carry file names and what the user typed: never markup.
  box.setTextFormat(Qt::PlainText);
  if (Hook()) {
    Hook()(box);
    return;
  }
  box.exec();
}

}  // namespace

QString WithFullStop(const QString& text) {
  return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

void ReportUnhandledError(QWidget* parent, const std::exception& error) {
  ReportUnhandledError(parent, std::string_view(error.what()));
}

void ReportUnhandledError(QWidget* parent, std::string_view text) {
  Show(parent, QString::fromLatin1(kApplicationTitle), QMessageBox::Critical,
       WithFullStop(FromUtf8(text)));
}

void ErrorBox(QWidget* parent, const QString& text) {
  Show(parent, QStringLiteral("Error"), QMessageBox::Critical, text);
}

void InformationBox(QWidget* parent, const QString& text) {
  Show(parent, QStringLiteral("Information"), QMessageBox::Information, text);
}

void SetMessageBoxHook(MessageBoxHook hook) {
  Hook() = std::move(hook);
}
