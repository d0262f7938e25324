#include "audio/capture_device_names.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "audio/demo_backend.h"
#include "audio/soundcard.h"
#include "tests/audio/capture_fixture.h"
#include "tests/audio/stand_in_backend.h"

namespace {

class CaptureDeviceNamesTest : public CaptureTest {
 protected:
  std::string Printed() {
    std::ostringstream out;
    PrintCaptureDevices(out);
    return out.str();
  }

  StandInBackend backend;
};

TEST_F(CaptureDeviceNamesTest, ListsTheDevicesInNumberOrderAndPrintsOneLineEach) {
  backend.names = {"USB PnP Sound Device: Audio (hw:1,0)", "USB PnP Sound Device: Audio (hw:2,0)",
                   "Line In"};
  SetWaveInBackend(&backend);
  EXPECT_EQ(CaptureDeviceNames(), backend.names);
  EXPECT_EQ(Printed(),
            "0: USB PnP Sound Device: Audio (hw:1,0)\n"
            "1: USB PnP Sound Device: Audio (hw:2,0)\n"
            "2: Line In\n");
}

TEST_F(CaptureDeviceNamesTest, MachineWithoutInputDevicesHasAnEmptyListAndPrintsNothing) {
  backend.names.clear();
  SetWaveInBackend(&backend);
  EXPECT_TRUE(CaptureDeviceNames().empty());
  EXPECT_EQ(Printed(), "");
  OpenSoundcard();
  EXPECT_EQ(WaveIn, 0u);
  EXPECT_EQ(observer.boxes, std::vector<std::string>{"SOUNDCARD: Invalid device"});
}

TEST_F(CaptureDeviceNamesTest, DemoInputIsOneDevice) {
  DemoBackend demo(1);
  SetWaveInBackend(&demo);
  EXPECT_EQ(CaptureDeviceNames(), std::vector<std::string>{"Demo signal"});
  device_index = 1;
  OpenSoundcard();
  EXPECT_EQ(WaveIn, 0u);
  EXPECT_EQ(observer.boxes, std::vector<std::string>{"SOUNDCARD: Invalid device"});
  device_index = 0;
  OpenSoundcard();
  EXPECT_NE(WaveIn, 0u);
  CloseSoundcard();
}

}  // namespace
