#pragma once

#include <QImage>
#include <optional>
#include <string>

#include "picture/indexed_bitmap.h"

// The picture as a Qt image with its palette (Indexed8), for the clipboard,
// the window and PNG files.
QImage ToQImage(const IndexedBitmap& picture);

// Saves the picture under path exactly as given: a PNG when the name ends in
// ".png" (any letter case), else a BMP at the picture's own depth. Either way
// the file appears whole or not at all. Returns the message on failure.
[[nodiscard]] std::optional<std::string> WritePictureFile(const IndexedBitmap& picture,
                                                          const std::string& path);
