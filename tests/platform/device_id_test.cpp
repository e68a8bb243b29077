// The device id must be a well-formed random UUID that stays the same for
// this install, and a damaged file must not leave the game without one.

#include "platform/device_id.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using platform::loadOrCreateDeviceId;
using testing_support::LogCapture;
using platform::testing_support::readBytes;
using platform::testing_support::ScratchDir;
using platform::testing_support::writeBytes;
using namespace std::string_literals;

bool looksLikeV4(const std::string& id) {
    static const std::regex kV4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return std::regex_match(id, kV4);
}

TEST(DeviceId, IsCreatedOnceAndKept) {
    ScratchDir dir;
    const auto dataDir = dir / "not" / "yet" / "there";
    LogCapture log;
    const std::string id = loadOrCreateDeviceId(dataDir);
    EXPECT_TRUE(looksLikeV4(id)) << id;
    EXPECT_EQ(loadOrCreateDeviceId(dataDir), id);
    EXPECT_EQ(readBytes(dataDir / "device_id"), id + "\n");
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

TEST(DeviceId, DiffersBetweenInstalls) {
    ScratchDir a, b;
    EXPECT_NE(loadOrCreateDeviceId(a.path()), loadOrCreateDeviceId(b.path()));
}

TEST(DeviceId, AcceptsAnIdWrittenByHand) {
    ScratchDir dir;
    const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    for (const std::string& contents : {id, id + "\n", id + "\r\n"}) {
        writeBytes(dir / "device_id", contents);
        LogCapture log;
        EXPECT_EQ(loadOrCreateDeviceId(dir.path()), id);
        EXPECT_TRUE(log.lines.empty()) << log.text();
    }
}

TEST(DeviceId, AGarbledFileIsReplacedWithOneError) {
    const std::string valid = "0f8fad5b-d9cb-469f-a165-70867728950e";
    const std::string cases[] = {
        "",
        "not-a-uuid",
        "0F8FAD5B-D9CB-469F-A165-70867728950E",  // not the form we write
        "0f8fad5b-d9cb-169f-a165-70867728950e",  // version 1
        "0f8fad5b-d9cb-469f-c165-70867728950e",  // wrong variant
        "0f8fad5bd9cb469fa16570867728950e",
        valid + "x",
        "\0\xff\xfe"s + valid,
        std::string(100000, 'a'),
    };
    for (const auto& contents : cases) {
        SCOPED_TRACE(::testing::PrintToString(contents.substr(0, 40)));
        ScratchDir dir;
        writeBytes(dir / "device_id", contents);
        LogCapture log;
        const std::string id = loadOrCreateDeviceId(dir.path());
        EXPECT_TRUE(looksLikeV4(id)) << id;
        ASSERT_EQ(log.errors.size(), 1u) << log.text();
        EXPECT_EQ(log.lines, log.errors);
        EXPECT_EQ(loadOrCreateDeviceId(dir.path()), id);
        EXPECT_EQ(log.lines.size(), 1u) << "the replacement is kept";
    }
}

TEST(DeviceId, AnUnusableFolderStillGivesAnIdWithOneError) {
    ScratchDir dir;
    writeBytes(dir / "file", "x");
    LogCapture log;
    EXPECT_TRUE(looksLikeV4(loadOrCreateDeviceId(dir / "file" / "grisk")));
    ASSERT_EQ(log.errors.size(), 1u) << log.text();
    EXPECT_EQ(log.lines, log.errors);
}

}  // namespace
