/*
 * Compares the text ToolkitNoteLines makes of a Qt category and message, newlines included. Every
 * line that is not blank gets its own prefix, which ends in "qt" when the category is "default" or
 * null and in the category's name otherwise.
 */
#include "app/toolkit_notes.h"

#include <gtest/gtest.h>

namespace {

TEST(ToolkitNotes, EachLineIsTheProgramsOwnAndActsOnNoTerminal) {
  // A line holding an escape byte comes out quoted with the byte spelled \x1b, so a terminal
  // prints it and does not obey it.
  const struct {
    const char* category;
    QString message;
    std::string lines;
  } cases[] = {
      {"default", QStringLiteral("This plugin does not support propagateSizeHints()"),
       "vennoscope: qt: This plugin does not support propagateSizeHints()\n"},
      {nullptr, QStringLiteral("no category"), "vennoscope: qt: no category\n"},
      {"qt.qpa.xcb", QStringLiteral("could not connect to display"),
       "vennoscope: qt.qpa.xcb: could not connect to display\n"},
      // A plugin's report of several lines, blank ones between.
      {"qt.qpa.plugin", QStringLiteral("Could not load the plugin.\n\nAvailable: xcb.\n"),
       "vennoscope: qt.qpa.plugin: Could not load the plugin.\n"
       "vennoscope: qt.qpa.plugin: Available: xcb.\n"},
      // A file name in a note may hold anything.
      {"default", QStringLiteral("cannot read /tmp/a\x1b[2Jb.png"),
       "vennoscope: qt: 'cannot read /tmp/a\\x1b[2Jb.png'\n"},
      {"default", QStringLiteral("\n  \n"), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToolkitNoteLines(c.category, c.message), c.lines) << c.message.toStdString();
}

}  // namespace
