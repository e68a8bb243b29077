/*
 * Runs tables of nicknames and log strings through checkNickname, utf16Length and escapedForLog
 * and compares the results with literal expected values. The nickname table fixes the fault and
 * the character count together, so the right fault with a wrong count still fails. Inputs outside
 * ASCII are spelled as UTF-8 bytes, which keeps malformed sequences and invisible characters
 * visible in the source.
 */
#include "game/leaderboard/nickname_rule.hpp"

#include <gtest/gtest.h>

#include <string>

#include "game/leaderboard/escaped_text.hpp"

namespace {

using game::NicknameFault;

// The lengths 3, 4, 16 and 17 stand on both sides of the two limits. A rejected nickname still
// reports its count, as 17 for the one that is too long, but malformed UTF-8 reports 0 because
// there is nothing reliable to count.
TEST(NicknameRule, AcceptsWhatTheServerKeepsAndSaysWhyNot) {
    struct Case {
        const char* what;
        std::string nickname;
        NicknameFault fault;
        size_t characters;  // after NFC
    };
    // A hex escape swallows every hex digit after it, so a literal is split where such a letter
    // follows, as between \x81 and e. The NUL case passes its length of 5, since the plain
    // constructor would stop after Ann.
    const Case cases[] = {
        {"four letters", "Anna", NicknameFault::None, 4},
        {"sixteen letters", "abcdefghijklmnop", NicknameFault::None, 16},
        {"seventeen letters", "abcdefghijklmnopq", NicknameFault::TooLong, 17},
        {"three letters", "abc", NicknameFault::TooShort, 3},
        {"empty", "", NicknameFault::TooShort, 0},
        {"a space inside", "Owl Eye", NicknameFault::None, 7},
        {"a leading space", " Anna", NicknameFault::EdgeSpace, 5},
        {"a trailing ideographic space", "Anna\xe3\x80\x80", NicknameFault::EdgeSpace, 5},
        // e + combining acute four times: 8 code points as typed, 4 after NFC.
        {"decomposed accents", "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81", NicknameFault::None, 4},
        // 17 typed code points, 16 after NFC: the server counts 16.
        {"sixteen once composed", std::string("abcdefghijklmno") + "e\xcc\x81", NicknameFault::None, 16},
        {"emoji count once", "ab\xf0\x9f\x98\x80\xf0\x9f\x98\x80", NicknameFault::None, 4},
        {"a newline", "An\nna", NicknameFault::ForbiddenCharacter, 5},
        {"a NUL byte", std::string("Ann\0a", 5), NicknameFault::ForbiddenCharacter, 5},
        {"a right-to-left override", "Anna\xe2\x80\xae", NicknameFault::ForbiddenCharacter, 5},
        {"a zero-width joiner", "An\xe2\x80\x8dna", NicknameFault::ForbiddenCharacter, 5},
        {"a byte order mark", "\xef\xbb\xbf" "Anna", NicknameFault::ForbiddenCharacter, 5},
        {"a stray continuation byte", "Ann\x80", NicknameFault::InvalidUtf8, 0},
        {"an overlong slash", "Ann\xc0\xaf", NicknameFault::InvalidUtf8, 0},
        {"an encoded surrogate", "Ann\xed\xa0\x80", NicknameFault::InvalidUtf8, 0},
        {"cut in the middle of a character", "Anna\xe2\x82", NicknameFault::InvalidUtf8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const game::NicknameCheck check = game::checkNickname(c.nickname);
        EXPECT_EQ(check.fault, c.fault) << game::nicknameFaultText(check.fault);
        EXPECT_EQ(check.characters, c.characters);
        EXPECT_EQ(check.ok(), c.fault == NicknameFault::None);
    }
    // The result carries the composed text: e plus U+0301 becomes U+00E9, so three bytes turn into
    // C3 A9.
    EXPECT_EQ(game::checkNickname("e\xcc\x81" "abc").normalized, "\xc3\xa9" "abc");
}

TEST(NicknameRule, Utf16LengthCountsCharactersOutsideTheBasicPlaneTwice) {
    EXPECT_EQ(game::utf16Length("abcd"), 4u);
    EXPECT_EQ(game::utf16Length("\xc3\xa4\xc3\xb6\xc3\xbc"), 3u);
    // One unit for the letter and a surrogate pair for U+1F600 make 3.
    EXPECT_EQ(game::utf16Length("a\xf0\x9f\x98\x80"), 3u);
    EXPECT_EQ(game::utf16Length("ab\xff"), 3u) << "a malformed byte counts as one";
}

TEST(EscapedForLog, LeavesPlainTextAndEscapesWhatCouldBreakOrForgeALine) {
    struct Case {
        std::string text, logged;
    };
    const Case cases[] = {
        {"Anna", "Anna"},
        {"Ni\xc3\xb1" "a \xe3\x81\x8a", "Ni\xc3\xb1" "a \xe3\x81\x8a"},
        {"Evil\nerror parsing player", "Evil\\nerror parsing player"},
        {"a\r\tb", "a\\r\\tb"},
        {"back\\slash", "back\\\\slash"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1b[31mred", "\\x1B[31mred"},
        {"abc\xe2\x80\xae" "fdp.exe", "abc\\u{202E}fdp.exe"},
        {"line\xe2\x80\xa8sep", "line\\u{2028}sep"},
        {"c1\xc2\x85", "c1\\u{0085}"},
        {"bad\xff\xc3", "bad\\xFF\\xC3"},
    };
    for (const Case& c : cases) EXPECT_EQ(game::escapedForLog(c.text), c.logged) << c.logged;
}

}  // namespace
