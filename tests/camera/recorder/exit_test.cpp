// A program that returns from main while its recording runs ends normally: the camera library's
// unload stops and joins the recording thread before it frees the buffers and the record.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/camera/fixture/exit_program_test.h"

namespace {

constexpr const char* kSettings = "LMVSIM_IMAGE_MS=0 WINPORT_AVAILABLE_MEMORY=67108864";

class RecorderExitTest : public camtest::ExitProgramTest {};

// Five programs, at once, each on a simulated board of its own.
TEST_F(RecorderExitTest, ExitDuringARecording) {
    ASSERT_EQ(Install(kSettings), 0);
    std::vector<std::string> outs;
    const std::vector<int> statuses = RunAtOnce("camera_exit_while_recording", 5, outs, kSettings);
    for (size_t run = 0; run < statuses.size(); ++run) {
        const std::string& out = outs[run];
        ASSERT_TRUE(WIFEXITED(statuses[run])) << out;
        EXPECT_EQ(WEXITSTATUS(statuses[run]), 0) << out;
        EXPECT_NE(out.find("recording 1"), std::string::npos) << out;
        EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
    }
    EXPECT_EQ(statuses.size(), 5u);
}

}  // namespace
