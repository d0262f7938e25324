#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dsp/receiver.h"
#include "gui/kept_settings.h"
#include "gui/settings_file.h"

namespace {

// The same bytes as the kept settings: whatever was taken from them, the
// program's own text of it reads back whole, to the same values.
void CheckKeptSettings(std::string_view contents) {
  KeptSettings kept;
  ParseKeptSettings(contents, kept);
  const std::string written = KeptSettingsText(kept);
  KeptSettings again;
  for (const KeptSettingsRemark& remark : ParseKeptSettings(written, again))
    if (remark.skipped) std::abort();
  if (KeptSettingsText(again) != written) std::abort();
}

}  // namespace

// Any bytes as the settings file: the values, or a ConversionError whose whole
// message reaches the user.
// What reads cleanly must survive the program's own write and read again:
// the device exactly, the rate to the same 15 digits.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view contents(reinterpret_cast<const char*>(data), size);
  CheckKeptSettings(contents);
  Receiver receiver;
  receiver.SetSampleRate(8000);
  try {
    ReadSettingsText(contents, receiver);
  } catch (const ConversionError& error) {
    const std::string_view message = error.what();
    if (!message.ends_with("' is not a valid floating point value") &&
        !message.ends_with("' is not a valid integer value") &&
        !message.ends_with(" Hz stays in force")) {
      std::abort();
    }
    return 0;
  }

  const Extended rate = receiver.SampleRate();
  const std::int32_t device = receiver.DeviceIndex();
  const std::string written = SettingsFileText(rate, device);
  Receiver again;
  again.SetSampleRate(8000);
  ReadSettingsText(written, again);
  if (again.DeviceIndex() != device) std::abort();
  if (SettingsRateText(again.SampleRate()) != SettingsRateText(rate)) std::abort();
  return 0;
}
