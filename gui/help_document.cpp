/*
 * Lists the folders that may hold the help document and picks the first readable copy, so the
 * order of the list is the order of preference.
 */
#include "gui/help_document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QStringList HelpSearchDirs() {
  const QString program = QCoreApplication::applicationDirPath();
  QStringList dirs = {program + QStringLiteral("/help"), program,
                      program + QStringLiteral("/../share/vennoscope/help")};
#ifdef VENNO_HELP_INSTALL_DIR
  dirs.append(QStringLiteral(VENNO_HELP_INSTALL_DIR));
#endif
#ifdef VENNO_HELP_SOURCE_DIR
  dirs.append(QStringLiteral(VENNO_HELP_SOURCE_DIR));
#endif
  return dirs;
}

QString FindHelpDocument(const QStringList& dirs) {
  for (const QString& dir : dirs) {
    const QFileInfo document(QDir(dir), QString::fromLatin1(kHelpDocumentName));
    // The canonical path has the ".." of the share folder and symbolic links resolved.
    if (document.isFile() && document.isReadable()) return document.canonicalFilePath();
  }
  return {};
}
