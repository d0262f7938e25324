#pragma once

#include <QString>
#include <QtGlobal>
#include <string>

// The toolkit's own notes (a platform plugin's, a font's, an image
// reader's) as lines of the program's: each line of the note under the
// program's prefix, then its category ("qt.qpa.xcb", or "qt" for a note
// without one) so that it is told from the program's own, and anything that
// would act on a terminal written out as QuotedName does. Blank lines are
// dropped.
std::string ToolkitNoteLines(const char* category, const QString& message);

// Which of the toolkit's notes reach standard error.
enum class ToolkitNotes {
  All,        // the window: a person may act on them
  FatalOnly,  // renders and headless runs: scripts read one line on failure
};

// Routes the toolkit's notes through ToolkitNoteLines; before the
// application object exists, so that its own start-up notes go that way too.
void InstallToolkitNoteHandler(ToolkitNotes which);
