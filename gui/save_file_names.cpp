/*
 * Adds a missing extension: WithFormatSuffix accepts whatever extension a name has, WithPngSuffix
 * only ".png" in any case.
 */
#include "gui/save_file_names.h"

#include <QFileInfo>

QString WithPngSuffix(const QString& name) {
  if (name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) return name;
  return name + QStringLiteral(".png");
}

QString WithFormatSuffix(const QString& name, const QString& suffix) {
  if (!QFileInfo(name).suffix().isEmpty()) return name;
  return name + QLatin1Char('.') + suffix;
}
