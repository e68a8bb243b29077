/*
 * Checks the text made from a stored field value: whole numbers become plain digits, other doubles
 * the shortest text that reads back exactly, and strings stay as they are. A table fixes the exact
 * texts, and a second test parses the text again to prove that no precision is lost.
 */
#include "platform/cloud_documents.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace {

using platform::FieldValue;
using platform::textForm;

// The text form is what the leaderboard reads numbers back through, so a
// double that is an integer must read as that integer and nothing else.
TEST(CloudTextForm, GivesIntegersPlainAndDoublesShortest) {
    struct Case {
        FieldValue value;
        std::string text;
    };
    // Negative zero must lose its sign, and 1e20 is beyond int64_t, so whole doubles cannot all be
    // cast to it.
    const Case cases[] = {
        {int64_t{42}, "42"},
        {int64_t{-7}, "-7"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
        {12.0, "12"},
        {-3.0, "-3"},
        {-0.0, "0"},
        {2147483648.0, "2147483648"},
        {1e20, "100000000000000000000"},
        {12.5, "12.5"},
        {0.1, "0.1"},
        {-2.75, "-2.75"},
        {1.0 / 3.0, "0.3333333333333333"},
        {std::string("Germany"), "Germany"},
        {std::string("12"), "12"},
        {std::string(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(textForm(c.value), c.text) << "expected " << c.text;
}

TEST(CloudTextForm, EveryFiniteDoubleReadsBackAsItself) {
    for (double d : {0.1, 12.5, 1e-7, 123456.789, 5e-324, -1e300, std::numeric_limits<double>::max()}) {
        const std::string text = textForm(d);
        double back = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
        // from_chars also succeeds on a valid prefix, so end must have reached the last character.
        EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
        EXPECT_EQ(back, d) << text;
    }
}

}  // namespace
