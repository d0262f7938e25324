/*
 * Holds one program-wide sink pointer, null until set and never deleted here.
 */
#include "dsp/control_texts.h"

namespace {
SetterTextSink* g_sink = nullptr;
}

void SetSetterTextSink(SetterTextSink* sink) {
  g_sink = sink;
}
SetterTextSink* CurrentSetterTextSink() {
  return g_sink;
}
