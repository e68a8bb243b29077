// The sounds the build bakes: read back as the synth makes them, and every
// kind of bad file falls back to the synth without losing the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/sound_synth.hpp"
#include "engine/audio/synth_clip_cache.hpp"
#include "engine/audio/wav_file.hpp"
#include "scenes/game_content.hpp"
#include "tests/support/content_root.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using engine::SoundSynth;
using engine::WavFile;

// Half of one 16-bit step, and a little for float rounding.
constexpr float kStep = 0.5f / 32767.0f + 1e-6f;

// Reads the whole file in binary mode, so that no byte is translated on the way in. A file that
// cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
// The temporary stream truncates the old file and closes at the end of the statement. So a
// shortened image leaves no old tail behind, and the bytes are on disk before a cache opens the
// file.
void save(const fs::path& p, const std::vector<unsigned char>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}
// Little-endian, as WAV headers are: 44100 is 0xAC44 and goes in as 0x44, 0xAC. The caller must
// see that both at and at + 1 lie inside the vector.
void put16(std::vector<unsigned char>& b, size_t at, uint16_t v) {
    b[at] = static_cast<unsigned char>(v & 0xff);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

// A rising ramp nothing in the synth would make: a clip that has it came from the file.
std::vector<float> ramp(size_t n) {
    std::vector<float> r(n);
    // Runs from -0.5 up to 0.495 in steps of 0.005, then starts again every 200 samples. A ramp
    // step is hundreds of times kStep, so a sample out of place cannot pass for rounding.
    for (size_t i = 0; i < n; ++i) r[i] = static_cast<float>(i % 200) / 200.0f - 0.5f;
    return r;
}

// Counts the samples that are off and reports them once, so a wrong clip gives one failure and not
// thousands. The size check comes first because the loop indexes both vectors; it leaves only this
// helper, and the calling test goes on.
void expectWithinStep(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    size_t off = 0;
    for (size_t i = 0; i < want.size(); ++i)
        if (std::fabs(got[i] - want[i]) > kStep) ++off;
    EXPECT_EQ(off, 0u) << what << ": samples further than half a 16-bit step from the synth's";
}

TEST(BakedSound, TheEngineReadsABakedClipFromTheFolderItIsTold) {
    testing_support::TempDir dir;
    testing_support::ContentRoot content;
    ASSERT_TRUE(WavFile::write(dir.path / "shot.wav", ramp(3000), SoundSynth::kSampleRate));
    testing_support::EngineFixture f(testing_support::EngineFixture::Log::Captured);
    // The folder is set on the installed system's own cache before the first byName, since a clip
    // that was already cached would not be looked up again.
    f.install<engine::AudioSystem>().synthClips().setBakedFolder(content.name(dir.path));

    auto clip = SoundSynth::byName("shot");
    expectWithinStep(clip->samples(), ramp(3000), "shot");
    EXPECT_EQ(clip->name(), "shot");
    EXPECT_EQ(clip->sampleRate(), SoundSynth::kSampleRate);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_NEAR(clip->length(), 3000.0 / SoundSynth::kSampleRate, 1e-9);
    EXPECT_TRUE(f.log().lines.empty()) << f.log().text();
}

// The round trip goes through 16-bit samples, which is why the comparison allows kStep and not
// equality.
TEST(BakedSound, ASynthClipWrittenAndReadBackIsTheSynthsWithinOneStep) {
    testing_support::TempDir dir;
    testing_support::ContentRoot content;
    for (const std::string name : {"door_creak", "notification"}) {
        const auto made = SoundSynth::make(name);
        ASSERT_TRUE(WavFile::write(dir.path / (name + ".wav"), made->samples(), made->sampleRate()));
        // A cache of its own for each name, filled from the file just written.
        engine::SynthClipCache cache;
        cache.setBakedFolder(content.name(dir.path));
        expectWithinStep(cache.get(name)->samples(), made->samples(), name);
    }
}

// What the build baked is what the synth makes now: a stale or broken bake
// would play a different sound from the one the code describes.
TEST(BakedSound, TheBuildsBakedSoundsAreTheSynthsOwn) {
    const fs::path folder = scenes::GameContent::directory() / "sounds";
    // Checked before the loop because directory_iterator throws on a folder that is not there, and
    // a loop over nothing would pass without testing a thing.
    ASSERT_TRUE(fs::exists(folder / "music.wav")) << "the build bakes the menu's music into " << folder;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().stem().string();
        // The file's stem is the sound's name, so a stray file in the folder fails here before
        // make is asked for a sound it doesn't know.
        ASSERT_TRUE(SoundSynth::knows(name)) << entry.path();
        // Read by its name under the content directory, not by the full path that the iterator
        // gives.
        const auto baked = WavFile::read("sounds/" + entry.path().filename().string(), SoundSynth::kSampleRate);
        ASSERT_EQ(baked.status, WavFile::Status::Read) << entry.path() << ": " << baked.problem;
        expectWithinStep(baked.samples, SoundSynth::make(name)->samples(), name);
    }
}

TEST(BakedSound, AMissingFileIsMadeByCodeWithoutADebugLine) {
    testing_support::TempDir dir;
    testing_support::ContentRoot content;
    testing_support::LogCapture log;
    for (const fs::path& folder : {dir.path, dir.path / "no such folder"}) {
        engine::SynthClipCache cache;
        cache.setBakedFolder(content.name(folder));
        // Exact equality, with no half step allowed: these samples never went through a 16-bit
        // file. Both an existing folder without the file and a folder that doesn't exist must end
        // here.
        EXPECT_EQ(cache.get("shot")->samples(), SoundSynth::make("shot")->samples()) << folder;
    }
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

TEST(BakedSound, ADamagedFileGivesOneDebugLineAndTheSynthsClip) {
    // Byte offsets in the file the writer makes: channels 22, rate 24, bits 34, data size 40.
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*spoil)(std::vector<unsigned char>&);
    };
    // Each entry breaks one thing in a good file. The ramp's 3000 samples are 6000 bytes, 0x1770,
    // so taking one from the low byte at 40 makes an odd 5999. The rate needs only its low half
    // replaced, as 22050 and 44100 both fit in 16 bits. Writing 0xffff at 18 fills the high half
    // of the format chunk's size, and an X at 12 hides that chunk's id so that the data chunk
    // comes first.
    const Case cases[] = {
        {"not RIFF", [](auto& b) { b[0] = 'X'; }},
        {"not WAVE", [](auto& b) { b[8] = 'X'; }},
        {"empty", [](auto& b) { b.clear(); }},
        {"header only", [](auto& b) { b.resize(20); }},
        {"wrong rate", [](auto& b) { put16(b, 24, 44100 & 0xffff); }},
        {"stereo", [](auto& b) { put16(b, 22, 2); }},
        {"8-bit", [](auto& b) { put16(b, 34, 8); }},
        {"float format", [](auto& b) { put16(b, 20, 3); }},
        {"truncated data", [](auto& b) { b.resize(b.size() / 2); }},
        {"odd data size", [](auto& b) { b[40] = static_cast<unsigned char>(b[40] - 1); }},
        {"no data chunk", [](auto& b) { b[36] = 'X'; }},
        {"data before format", [](auto& b) { b[12] = 'X'; }},
        {"format chunk size past the end", [](auto& b) { put16(b, 18, 0xffff); }},
    };
    const auto synth = SoundSynth::make("shot")->samples();
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        testing_support::ContentRoot content;
        const fs::path file = dir.path / "shot.wav";
        ASSERT_TRUE(WavFile::write(file, ramp(3000), SoundSynth::kSampleRate));
        auto bytes = bytesOf(file);
        c.spoil(bytes);
        save(file, bytes);

        // A new capture and a new cache for every case, so the count of lines below belongs to
        // this case alone.
        testing_support::LogCapture log;
        engine::SynthClipCache cache;
        cache.setBakedFolder(content.name(dir.path));
        EXPECT_EQ(cache.get("shot")->samples(), synth) << c.what;
        // Asked again, the cache has it: the file is not read a second time.
        EXPECT_EQ(cache.get("shot")->samples(), synth) << c.what;
        // One line after two requests: the fallback clip is cached like any other.
        EXPECT_EQ(log.lines.size(), 1u) << c.what << "\n" << log.text();
        EXPECT_TRUE(log.contains(content.name(file))) << c.what << ": the line names the file\n" << log.text();
    }
}

// Other writers add chunks of their own and a longer format chunk; the samples are still there.
TEST(BakedSound, AFileWithMoreChunksThanOursStillReads) {
    testing_support::TempDir dir;
    testing_support::ContentRoot content;
    const fs::path file = dir.path / "shot.wav";
    ASSERT_TRUE(WavFile::write(file, ramp(3000), SoundSynth::kSampleRate));
    auto bytes = bytesOf(file);
    // The format chunk 18 bytes long (an empty extension), then an odd-sized LIST chunk and its pad byte.
    put16(bytes, 16, 18);
    // The 16 bytes of format data start at 20 and end at 36, so the two zeros there are the
    // extension's length. The next chunk then starts at 38.
    bytes.insert(bytes.begin() + 36, {0, 0});
    // The size says 3 but four bytes follow, because chunks are padded to an even length. A reader
    // that skipped just 3 would look for the next chunk's id one byte early and miss the data.
    const std::vector<unsigned char> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    bytes.insert(bytes.begin() + 38, list.begin(), list.end());
    save(file, bytes);

    testing_support::LogCapture log;
    engine::SynthClipCache cache;
    cache.setBakedFolder(content.name(dir.path));
    expectWithinStep(cache.get("shot")->samples(), ramp(3000), "shot");
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

TEST(BakedSound, ANameThatIsNoSoundNeverLeadsOutsideTheFolder) {
    testing_support::TempDir dir;
    testing_support::ContentRoot content;
    // The folder has to exist for the test to mean anything: a path through sounds/.. may not
    // resolve without it, and the ramp would then be missed for the wrong reason.
    fs::create_directories(dir.path / "sounds");
    ASSERT_TRUE(WavFile::write(dir.path / "shot.wav", ramp(3000), SoundSynth::kSampleRate));
    testing_support::LogCapture log;
    engine::SynthClipCache cache;
    cache.setBakedFolder(content.name(dir.path / "sounds"));
    // Joined to the folder unchecked, this name would lead to the ramp written one level up. The
    // name must be refused before it becomes a path.
    const auto clip = cache.get("../shot");
    EXPECT_NE(clip->samples(), ramp(3000));
    EXPECT_TRUE(log.contains("no sound named ../shot")) << log.text();
}

}  // namespace
