#pragma once

#include <QImage>
#include <functional>
#include <optional>
#include <string>

#include "picture/indexed_bitmap.h"
#include "picture/replace_file.h"

// The picture as a Qt image with its palette (Indexed8), for the clipboard,
// the window and PNG files; in full colour (RGB32) when it shows levels in a
// colour map.
QImage ToQImage(const IndexedBitmap& picture);

// The bytes of the picture's file under path, into bytes: a PNG when the
// name ends in ".png" (any letter case), else a BMP at the picture's own
// depth. Returns the message naming path if the PNG encoder fails.
[[nodiscard]] std::optional<std::string> EncodePictureFile(const IndexedBitmap& picture,
                                                           const std::string& path,
                                                           std::string& bytes);

// Saves the picture under path exactly as given, in the form EncodePictureFile
// chooses. Either way the file appears whole or not at all. Returns the
// message on failure.
[[nodiscard]] std::optional<std::string> WritePictureFile(const IndexedBitmap& picture,
                                                          const std::string& path,
                                                          LinkAtName links = LinkAtName::Follow);

// Where a view's save puts its picture: WritePictureFile for the Save dialog;
// the renderer and auto-save pass their own. Returns the message on failure.
using PictureWriter = std::function<std::optional<std::string>(const IndexedBitmap& picture,
                                                               const std::string& path)>;
