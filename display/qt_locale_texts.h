#pragma once

#include <QLocale>
#include <QString>

#include "display/locale_texts.h"

// The user's conventions from the system locale: its short date, its long
// time without a time-zone name (the caption and the annotation show local
// time only), and its decimal separator.
class QtLocaleTexts final : public LocaleTexts {
 public:
  explicit QtLocaleTexts(const QLocale& locale = QLocale::system());

  std::string ShortDate(const LocalTime& t) const override;
  std::string LongTime(const LocalTime& t) const override;
  std::string DecimalSeparator() const override;

  const QString& LongTimeFormat() const { return long_time_format_; }

 private:
  QLocale locale_;
  QString short_date_format_;
  QString long_time_format_;
};

// A time format with its time-zone fields ("t" and its longer forms) and the
// blanks beside them removed; quoted text is kept as it stands.
QString WithoutTimeZone(const QString& format);
