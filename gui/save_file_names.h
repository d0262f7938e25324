#pragma once

#include <QString>

// The name with ".png" added unless it ends so (in any letter case): the
// plot is a PNG whatever else the name says.
QString WithPngSuffix(const QString& name);
// The name with "." and suffix added when it has no extension: Save's file
// is of the format its name says, or of the one chosen in the dialog.
QString WithFormatSuffix(const QString& name, const QString& suffix);
