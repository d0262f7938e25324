#pragma once

// Every line the program writes on standard error begins so, whichever part
// of it writes: scripts and the journal pick out its lines by this.
inline constexpr char kMessagePrefix[] = "vennoscope: ";
