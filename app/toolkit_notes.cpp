/*
 * Formats Qt's messages as prefixed lines for standard error. InstallToolkitNoteHandler picks one
 * of two handlers for the whole process, and both print through ToolkitNoteLines.
 */
#include "app/toolkit_notes.h"

#include <QStringList>
#include <cstring>
#include <iostream>

#include "display/message_prefix.h"
#include "dsp/quoted_name.h"

namespace {

void AllNotes(QtMsgType, const QMessageLogContext& context, const QString& message) {
  std::cerr << ToolkitNoteLines(context.category, message) << std::flush;
}

void FatalNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Other types are dropped here. Qt itself ends the program once the handler of a fatal message
  // returns, so printing is enough.
  if (type == QtFatalMsg) AllNotes(type, context, message);
}

}  // namespace

std::string ToolkitNoteLines(const char* category, const QString& message) {
  // Qt's own categories are named qt.*; its plain notes come as "default".
  const bool plain =
      category == nullptr || *category == '\0' || std::strcmp(category, "default") == 0;
  const std::string head =
      kMessagePrefix + (plain ? std::string("qt") : QuotedName(category)) + ": ";
  std::string lines;
  // Each line gets the full head: "a\n\nb" gives two lines, and a note of blanks alone gives an
  // empty string.
  for (const QString& line : message.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line.trimmed().isEmpty()) continue;
    lines += head + QuotedName(line.toStdString()) + "\n";
  }
  return lines;
}

void InstallToolkitNoteHandler(ToolkitNotes which) {
  qInstallMessageHandler(which == ToolkitNotes::All ? AllNotes : FatalNotes);
}
