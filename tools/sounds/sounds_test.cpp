// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real generator and checks what the game will actually load.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 22050;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "dunivo_sounds_XXXXXX").string();
        if (::mkdtemp(tmpl.data()) != nullptr) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

int runGenerator(const fs::path& out) {
    const std::string cmd = std::string("\"") + MAKE_SOUNDS_EXE + "\" \"" + out.string() + "\" 2>/dev/null";
    return std::system(cmd.c_str());
}

std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Validates the canonical 44-byte header and returns the samples; records a
// test failure and returns nothing if the header is wrong.
std::vector<std::int16_t> parseWav(const std::string& b) {
    if (b.size() < 44) {
        ADD_FAILURE() << "file too short: " << b.size() << " bytes";
        return {};
    }
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(b.substr(8, 4), "WAVE");
    EXPECT_EQ(b.substr(12, 4), "fmt ");
    EXPECT_EQ(le(b, 16, 4), 16u);
    EXPECT_EQ(le(b, 20, 2), 1u) << "not PCM";
    EXPECT_EQ(le(b, 22, 2), 1u) << "not mono";
    EXPECT_EQ(le(b, 24, 4), static_cast<std::uint32_t>(kRate));
    EXPECT_EQ(le(b, 28, 4), static_cast<std::uint32_t>(kRate * 2)) << "byte rate";
    EXPECT_EQ(le(b, 32, 2), 2u) << "block align";
    EXPECT_EQ(le(b, 34, 2), 16u) << "bits per sample";
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(le(b, 40, 4), b.size() - 44) << "data size disagrees with file size";
    if (::testing::Test::HasFailure()) return {};

    std::vector<std::int16_t> pcm((b.size() - 44) / 2);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(le(b, 44 + 2 * i, 2)));
    return pcm;
}

struct Expected {
    const char* name;
    double peakWithin;  // seconds: the loudest moment must come this early
};

// Shots and impacts must hit at once; the voices build up more gently.
const Expected kSounds[] = {
    {"FireR.WAV", 0.05},  {"FireB.WAV", 0.05}, {"EarthQ.WAV", 0.10}, {"CrashR.WAV", 0.15},
    {"CrashB.WAV", 0.15}, {"Laugh.WAV", 1.50}, {"Bye.WAV", 1.50},
};

TEST(MakeSounds, WritesSevenPlayableDistinctReproducibleFiles) {
    TempDir a;
    TempDir b;
    ASSERT_FALSE(a.path.empty());
    ASSERT_FALSE(b.path.empty());
    ASSERT_EQ(runGenerator(a.path), 0);
    ASSERT_EQ(runGenerator(b.path), 0);

    std::vector<std::vector<std::int16_t>> all;
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        const std::string bytes = readAll(a.path / e.name);
        EXPECT_EQ(bytes, readAll(b.path / e.name)) << "output is not deterministic";
        const std::vector<std::int16_t> pcm = parseWav(bytes);
        ASSERT_FALSE(pcm.empty());

        // The audio layer truncates clip ends, so the tail must be silent.
        const auto lastSound = std::find_if(pcm.rbegin(), pcm.rend(), [](std::int16_t s) { return s != 0; });
        ASSERT_NE(lastSound, pcm.rend()) << "file is silent";
        const auto soundLen = static_cast<std::size_t>(pcm.rend() - lastSound);
        const auto tail = pcm.size() - soundLen;
        EXPECT_GE(tail, static_cast<std::size_t>(kRate / 4)) << "silent tail shorter than 0.25 s";
        EXPECT_GE(soundLen, static_cast<std::size_t>(kRate * 0.3));
        EXPECT_LE(soundLen, static_cast<std::size_t>(kRate * 1.5));

        std::size_t peakAt = 0;
        int peak = 0;
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            const int m = std::abs(static_cast<int>(pcm[i]));
            if (m > peak) peak = m, peakAt = i;
        }
        EXPECT_GT(peak, 20000) << "too quiet";
        EXPECT_LT(peak, 32767) << "clipped";
        EXPECT_LE(static_cast<double>(peakAt) / kRate, e.peakWithin) << "attack too slow";

        // Both ends fade: no audible click at start or where silence begins.
        EXPECT_LT(std::abs(static_cast<int>(pcm.front())), 300);
        const auto endBegin = soundLen - std::min<std::size_t>(soundLen, kRate / 200);
        for (std::size_t i = endBegin; i < soundLen; ++i)
            ASSERT_LT(std::abs(static_cast<int>(pcm[i])), 1000) << "click before the silent tail at sample " << i;

        all.push_back(pcm);
    }

    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j)
            EXPECT_NE(all[i], all[j]) << kSounds[i].name << " equals " << kSounds[j].name;
}

TEST(MakeSounds, FailsWhenOutputCannotBeWritten) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());

    // Folder cannot be created: a regular file sits where a parent should be.
    const fs::path blocker = dir.path / "not_a_folder";
    std::ofstream(blocker) << "x";
    EXPECT_NE(runGenerator(blocker / "sounds"), 0);

    // Folder exists but one target name is taken by a directory; a later file
    // is used so the earlier ones are written first and must not mask it.
    const fs::path out = dir.path / "out";
    fs::create_directories(out / "Bye.WAV");
    EXPECT_NE(runGenerator(out), 0);
}

}  // namespace
