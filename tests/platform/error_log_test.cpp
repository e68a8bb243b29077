// Error output is read line by line (by players' bug reports and by tests),
// so one report must always be exactly one line.

#include "platform/error_log.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

namespace {

using platform::logError;
using platform::testing_support::CerrCapture;

TEST(LogError, AlwaysWritesExactlyOnePrefixedLine) {
    const std::string cases[] = {
        "plain",
        "integrity check: *** in database main ***\nPage 7: btreeInitPage() returns error code 11",
        "key \"a\r\nb\" with \t tab and \x1b escape",
        std::string(100000, 'k'),
        "",
    };
    for (const auto& message : cases) {
        SCOPED_TRACE(message.substr(0, 60));
        CerrCapture err;
        logError(message);
        ASSERT_EQ(err.lines().size(), 1u);
        EXPECT_EQ(err.lines()[0].rfind("error: ", 0), 0u);
        EXPECT_LT(err.text().size(), 4000u);
        EXPECT_EQ(err.text().back(), '\n');
    }
    CerrCapture err;
    logError("keeps \xc3\xa9 and text after a\nbreak");
    EXPECT_EQ(err.text(), "error: keeps \xc3\xa9 and text after a break\n");
}

}  // namespace
