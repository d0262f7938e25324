#pragma once

#include <string>

// The prefix of a render's file names, from --out and the recording's name.
// A prefix that names a folder (one that ends with a slash, or an existing
// folder) puts the files in it under the recording's name less its
// extension: "--out out/" for night.wav gives out/night-peaks.csv, never a
// hidden-looking out/-peaks.csv. Any other prefix is used as given.
std::string OutputPrefix(const std::string& out, const std::string& input);
