// The tree's one UTF-8 decoder: what it takes as a character and what it
// refuses, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "base/utf8.hpp"

namespace {

TEST(Utf8, DecodesWellFormedCharactersAndRefusesEveryMalformedForm) {
    struct Case {
        std::string bytes;
        char32_t codePoint;
        size_t length;  // 0: refused
    };
    const Case cases[] = {
        {"A", U'A', 1},
        {"\x7f", 0x7f, 1},
        {"\xc3\xa9", U'\u00e9', 2},
        {"\xe2\x82\xac", U'\u20ac', 3},
        {"\xf0\x9f\x91\xbb", U'\U0001f47b', 4},
        {"\xf4\x8f\xbf\xbf", 0x10ffff, 4},   // the last code point
        {"\xef\xbf\xbf", 0xffff, 3},
        {"\x80", 0, 0},                      // a continuation byte where a character starts
        {"\xbf\x41", 0, 0},
        {"\xc3", 0, 0},                      // cut short
        {"\xe2\x82", 0, 0},
        {"\xc3\x41", 0, 0},                  // a lead byte followed by no continuation
        {"\xe2\x41\xac", 0, 0},
        {"\xf0\x9f\x41\xbb", 0, 0},
        {"\xe2\x82\xc3\xa9", 0, 0},
        {"\xc0\xaf", 0, 0},                  // overlong forms of '/'
        {"\xc1\xbf", 0, 0},
        {"\xe0\x80\xaf", 0, 0},
        {"\xe0\x9f\xbf", 0, 0},
        {"\xf0\x80\x80\xaf", 0, 0},
        {"\xf0\x8f\xbf\xbf", 0, 0},
        {"\xed\xa0\x80", 0, 0},              // surrogates
        {"\xed\xbf\xbf", 0, 0},
        {"\xf4\x90\x80\x80", 0, 0},          // past U+10FFFF
        {"\xf5\x80\x80\x80", 0, 0},
        {"\xff", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const base::Utf8Char d = base::decodeUtf8(c.bytes, 0);
        EXPECT_EQ(d.length, c.length);
        EXPECT_EQ(static_cast<uint32_t>(d.codePoint), c.length ? static_cast<uint32_t>(c.codePoint) : 0u);
        EXPECT_EQ(base::isValidUtf8(c.bytes), c.length == c.bytes.size());
    }
    // Read from the middle, and past the end.
    const std::string text = "a\xc3\xa9z";
    EXPECT_EQ(base::decodeUtf8(text, 1).length, 2u);
    EXPECT_EQ(base::decodeUtf8(text, 2).length, 0u);
    EXPECT_EQ(base::decodeUtf8(text, 4).length, 0u);
    EXPECT_TRUE(base::isValidUtf8(""));
}

}  // namespace
