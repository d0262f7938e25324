/*
 * Formats dates, times and the decimal separator by a QLocale. The constructor fetches both
 * formats once, and the time format loses its zone fields there, so later calls only apply them.
 */
#include "display/qt_locale_texts.h"

#include <QDate>
#include <QTime>

QString WithoutTimeZone(const QString& format) {
  QString result;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    // A doubled quote flips this twice and so leaves the state as it was.
    if (c == QLatin1Char('\'')) quoted = !quoted;
    // "HH:mm:ss t" loses the blank before the t too; a blank after a leading t is left for
    // trimmed().
    if (!quoted && c == QLatin1Char('t')) {
      while (!result.isEmpty() && result.back().isSpace()) result.chop(1);
      while (i + 1 < format.size() && format[i + 1] == QLatin1Char('t')) ++i;
      continue;
    }
    result += c;
  }
  return result.trimmed();
}

QtLocaleTexts::QtLocaleTexts(const QLocale& locale)
    : locale_(locale),
      short_date_format_(locale.dateFormat(QLocale::ShortFormat)),
      long_time_format_(WithoutTimeZone(locale.timeFormat(QLocale::LongFormat))) {}

std::string QtLocaleTexts::ShortDate(const LocalTime& t) const {
  return locale_.toString(QDate(t.year, t.month, t.day), short_date_format_).toStdString();
}

std::string QtLocaleTexts::LongTime(const LocalTime& t) const {
  return locale_.toString(QTime(t.hour, t.minute, t.second, t.millisecond), long_time_format_)
      .toStdString();
}

std::string QtLocaleTexts::DecimalSeparator() const {
  return locale_.decimalPoint().toStdString();
}
