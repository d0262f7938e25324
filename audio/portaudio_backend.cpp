#include "audio/portaudio_backend.h"

#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "audio/rate_converter.h"

namespace {

// ALSA, JACK and PortAudio print their own messages on standard error, and
// PortAudio gives no way to turn its own off: the descriptor is pointed at
// /dev/null for the call. Only where no other thread of ours writes: at
// start-up, and for an unattended run's retries, made by its one thread.
class StandardErrorMuted {
 public:
  StandardErrorMuted() {
    fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) muted_ = dup2(null, STDERR_FILENO) >= 0;
    if (null >= 0) close(null);
  }
  ~StandardErrorMuted() {
    fflush(stderr);
    if (muted_) dup2(saved_, STDERR_FILENO);
    if (saved_ >= 0) close(saved_);
  }
  StandardErrorMuted(const StandardErrorMuted&) = delete;
  StandardErrorMuted& operator=(const StandardErrorMuted&) = delete;

 private:
  int saved_ = -1;
  bool muted_ = false;
};

// Probing the cards makes ALSA and JACK print pages of messages about cards
// and servers that are not there; a desktop user cannot act on them.
PaError QuietInitialize() {
  const StandardErrorMuted muted;
  return Pa_Initialize();
}

std::string ErrorText(PaError error) {
  std::string text = Pa_GetErrorText(error);
  if (error == paUnanticipatedHostError) {
    const PaHostErrorInfo* info = Pa_GetLastHostErrorInfo();
    if (info && info->errorText && *info->errorText)
      text += std::string(" (") + info->errorText + ")";
  }
  return text;
}

class PortAudioDevice final : public CaptureDevice {
 public:
  explicit PortAudioDevice(BufferFiller& filler) : filler_(filler) {}
  ~PortAudioDevice() override {
    Stop();
    if (stream_) Pa_CloseStream(stream_);
  }

  PaError OpenStream(const PaStreamParameters& input, double rate) {
    const PaError error = Pa_OpenStream(&stream_, &input, nullptr, rate,
                                        paFramesPerBufferUnspecified, paNoFlag, &Callback, this);
    if (error != paNoError) {
      stream_ = nullptr;
      return error;
    }
    Pa_SetStreamFinishedCallback(stream_, &Finished);
    return paNoError;
  }

  // Before Start: the callback reads it without a lock.
  void SetConverter(std::unique_ptr<RateConverter> converter) { converter_ = std::move(converter); }
  void SetChannels(unsigned channels) { channels_ = channels; }

  void Start() override {
    const PaError error = Pa_StartStream(stream_);
    if (error != paNoError) filler_.Fail(Pa_GetErrorText(error));
  }

  void Stop() override {
    if (!stream_ || stopping_.exchange(true)) return;
    Pa_AbortStream(stream_);
  }

  bool Active() const override { return Pa_IsStreamActive(stream_) == 1; }

 private:
  static int Callback(const void* input, void*, unsigned long frames,
                      const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* self) {
    auto& device = *static_cast<PortAudioDevice*>(self);
    const auto* samples = static_cast<const std::int16_t*>(input);
    if (!samples) return paContinue;
    if (device.converter_) {
      device.converter_->Process(samples, frames, [&](const std::int16_t* out, std::size_t n) {
        device.filler_.Write(out, n);
      });
    } else {
      device.filler_.Write(samples, frames * device.channels_);
    }
    return paContinue;
  }

  // PortAudio ends the stream itself when the device fails, for instance
  // when a USB card is pulled out.
  static void Finished(void* self) {
    auto& device = *static_cast<PortAudioDevice*>(self);
    if (!device.stopping_.load()) device.filler_.Fail(kDeviceStoppedText);
  }

  BufferFiller& filler_;
  std::unique_ptr<RateConverter> converter_;
  unsigned channels_ = 1;
  PaStream* stream_ = nullptr;
  std::atomic<bool> stopping_{false};
};

}  // namespace

std::vector<double> PortAudioBackend::DefaultRates() {
  return {8000, 16000, 48000, 44100, 32000, 22050, 11025, 96000};
}

PortAudioBackend::PortAudioBackend(std::vector<double> rates)
    : init_error_(QuietInitialize()), rates_(std::move(rates)) {
  if (init_error_ != paNoError) return;
  const PaHostApiIndex api = Pa_GetDefaultHostApi();
  const PaHostApiInfo* api_info = api >= 0 ? Pa_GetHostApiInfo(api) : nullptr;
  if (!api_info) return;
  for (int i = 0; i < api_info->deviceCount; ++i) {
    const PaDeviceIndex index = Pa_HostApiDeviceIndexToDeviceIndex(api, i);
    const PaDeviceInfo* info = index >= 0 ? Pa_GetDeviceInfo(index) : nullptr;
    if (!info || info->maxInputChannels < 1) continue;
    pa_devices_.push_back(index);
    // Full names: cards that differ only in their last characters, such as
    // "(hw:1,0)" and "(hw:2,0)", must stay apart in the setup dialog.
    std::string name = info->name ? info->name : "";
    if (name.empty()) name = "Input device " + std::to_string(names_.size());
    names_.push_back(std::move(name));
  }
}

PortAudioBackend::~PortAudioBackend() {
  if (init_error_ == paNoError) Pa_Terminate();
}

std::vector<std::string> PortAudioBackend::DeviceNames() {
  return names_;
}

CaptureOpenResult PortAudioBackend::Open(std::int32_t device, const PcmWaveFormat& format,
                                         BufferFiller& filler) {
  if (init_error_ != paNoError) return {nullptr, ErrorText(init_error_)};
  if (device < 0 || device >= static_cast<std::int32_t>(pa_devices_.size()))
    return {nullptr, ErrorText(paInvalidDevice)};
  if (format.channels < 1 || format.channels > 2 || format.bitsPerSample != 16)
    return {nullptr, ErrorText(paSampleFormatNotSupported)};

  const PaDeviceIndex index = pa_devices_[device];
  const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
  if (info && info->maxInputChannels < format.channels)
    return {nullptr, "The device records one channel; the reference's second channel needs two"};
  PaStreamParameters input{};
  input.device = index;
  input.channelCount = format.channels;
  input.sampleFormat = paInt16;
  // Latency does not matter to the picture; dropouts would.
  input.suggestedLatency = info ? info->defaultHighInputLatency : 0.1;

  std::optional<StandardErrorMuted> muted;
  if (quiet_) muted.emplace();
  std::vector<double> rates = rates_;
  if (info && info->defaultSampleRate > 0) rates.push_back(info->defaultSampleRate);
  const double wanted = format.samplesPerSecond;
  PaError error = paInvalidSampleRate;
  for (std::size_t r = 0; r < rates.size(); ++r) {
    const double rate = rates[r];
    if (std::find(rates.begin(), rates.begin() + r, rate) != rates.begin() + r) continue;
    auto opened = std::make_unique<PortAudioDevice>(filler);
    opened->SetChannels(format.channels);
    error = opened->OpenStream(input, rate);
    if (error == paInvalidSampleRate) continue;
    if (error != paNoError) break;
    std::string description = "at " + std::to_string(std::lround(rate)) + " Hz, ";
    if (rate != wanted) {
      std::string converter_error;
      auto converter = RateConverter::Create(rate, wanted, converter_error, format.channels);
      if (!converter) return {nullptr, converter_error};
      opened->SetConverter(std::move(converter));
      description += "converted to " + std::to_string(std::lround(wanted)) + " Hz by libsoxr";
    } else {
      description += "no rate conversion";
    }
    return {std::move(opened), {}, std::move(description)};
  }
  std::string text = ErrorText(error);
  if (error == paInvalidSampleRate) text += " (the device takes none of the usual rates)";
  return {nullptr, text};
}
