/*
 * Holds one process-wide font pointer, null until set and never deleted here.
 */
#include "picture/picture_font.h"

namespace {
const PictureFont* installed_font = nullptr;
}

void SetPictureFont(const PictureFont* font) {
  installed_font = font;
}

const PictureFont* CurrentPictureFont() {
  return installed_font;
}
