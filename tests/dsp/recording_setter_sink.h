#pragma once

#include <map>
#include <string>
#include <string_view>

#include "dsp/control_texts.h"

// Remembers what the setters publish: the last text of each control, and how
// often it was written.
class RecordingSetterSink : public SetterTextSink {
 public:
  void SetterText(SetterControl control, std::string_view text) override {
    texts[control] = std::string(text);
    ++writes[control];
  }
  std::map<SetterControl, std::string> texts;
  std::map<SetterControl, int> writes;
};
