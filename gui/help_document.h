#pragma once

#include <QString>
#include <QStringList>

// The folders where Help looks for its document: beside the program, the
// installed data folder, and the source tree the program was built from.
QStringList HelpSearchDirs();
inline constexpr const char* kHelpDocumentName = "vennoscope-help.html";
// The document's path in the first folder that has it; empty when none has.
QString FindHelpDocument(const QStringList& dirs);
