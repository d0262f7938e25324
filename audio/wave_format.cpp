/*
 * Fills the global format that OpenSoundcard requests: one 16-bit channel gives 2-byte frames and
 * 16000 bytes a second.
 */
#include "audio/wave_format.h"

PcmWaveFormat WaveFormat;

void FillWaveFormat() {
  WaveFormat.formatTag = kPcmFormatTag;
  WaveFormat.channels = 1;
  WaveFormat.samplesPerSecond = kNominalSampleRate;
  WaveFormat.bitsPerSample = 16;
  WaveFormat.blockAlign = WaveFormat.channels * WaveFormat.bitsPerSample / 8;
  WaveFormat.bytesPerSecond = WaveFormat.samplesPerSecond * WaveFormat.blockAlign;
}
