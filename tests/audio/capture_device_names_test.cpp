/*
 * Checks the numbered list of input devices that a capture obtains from its backend, as a vector
 * and as printed text. The position in that list is the number Open takes, so the tests also open
 * devices by number and read the observer's error boxes when one does not exist.
 */
#include "audio/capture_device_names.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "audio/capture.h"
#include "audio/demo_backend.h"
#include "tests/audio/capture_fixture.h"
#include "tests/audio/stand_in_backend.h"

namespace {

class CaptureDeviceNamesTest : public CaptureTest {
 protected:
  std::string Printed() {
    std::ostringstream out;
    PrintCaptureDevices(capture.DeviceNames(), out);
    return out.str();
  }

  StandInBackend backend;
};

TEST_F(CaptureDeviceNamesTest, ListsTheDevicesInNumberOrderAndPrintsOneLineEach) {
  backend.names = {"USB PnP Sound Device: Audio (hw:1,0)", "USB PnP Sound Device: Audio (hw:2,0)",
                   "Line In"};
  capture.SetBackend(&backend);
  EXPECT_EQ(capture.DeviceNames(), backend.names);
  EXPECT_EQ(Printed(),
            "0: USB PnP Sound Device: Audio (hw:1,0)\n"
            "1: USB PnP Sound Device: Audio (hw:2,0)\n"
            "2: Line In\n");
}

TEST_F(CaptureDeviceNamesTest, MachineWithoutInputDevicesHasAnEmptyListAndPrintsNothing) {
  backend.names.clear();
  capture.SetBackend(&backend);
  EXPECT_TRUE(capture.DeviceNames().empty());
  EXPECT_EQ(Printed(), "");
  // device_index is still the fixture's 0, so with an empty list even the first number is invalid.
  Open();
  EXPECT_FALSE(capture.IsOpen());
  EXPECT_EQ(observer.boxes, std::vector<std::string>{"SOUNDCARD: Invalid device"});
}

TEST_F(CaptureDeviceNamesTest, DemoInputIsOneDevice) {
  DemoBackend demo(1);
  capture.SetBackend(&demo);
  EXPECT_EQ(capture.DeviceNames(), std::vector<std::string>{"Demo signal"});
  // Numbers start at 0, so 1 is already one past the only device.
  device_index = 1;
  Open();
  EXPECT_FALSE(capture.IsOpen());
  EXPECT_EQ(observer.boxes, std::vector<std::string>{"SOUNDCARD: Invalid device"});
  device_index = 0;
  Open();
  EXPECT_TRUE(capture.IsOpen());
  // demo is a local and is gone before TearDown runs, so the capture is closed while its backend
  // still exists.
  capture.Close();
}

}  // namespace
