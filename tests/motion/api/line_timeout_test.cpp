// The line's time-out seen through the exported functions, with the library linked into the
// test so that its waits run on the fixture's faster clock (the shared library keeps its own).
#include <string>

#include "tests/motion/api/ApiFixture.h"

namespace apitest {
namespace {

class IdentificationTest : public ErrorTest {};

TEST_F(IdentificationTest, VersionFailsWithTheLineErrorWhenABoardIsSilent) {
    sim->DropAnswers(1, 1);
    MarkedBuffer buffer(500);
    EXPECT_FALSE(Corvane_qVER(id, buffer.data(), 500));
    EXPECT_TRUE(buffer.Untouched());
    EXPECT_EQ(Corvane_GetError(id), COM_TIMEOUT);
    // the next query works again
    ASSERT_TRUE(Corvane_qVER(id, buffer.data(), 500));
    EXPECT_NE(buffer.Text().find("B:R-210 Version 1.20\n"), std::string::npos);
}

}  // namespace
}  // namespace apitest
