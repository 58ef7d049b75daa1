// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "round_trip.h"

namespace dunivo::net {
namespace {

// Runs the regular files of the fuzzer's corpus folder through RoundTripFault in an ordinary test
// run, where an empty string means that no fault was found.
std::vector<std::filesystem::path> FilesIn(const char* folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(DUNIVO_FUZZ_DIR) / folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
}

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Together with the binary mode, the unformatted iterators keep the bytes as stored: no space
    // is skipped and no line end is translated.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fuzzer's seeds, through its own check.
TEST(FuzzInputs, HoldTheRoundTrip) {
    const std::vector<std::filesystem::path> seeds = FilesIn("corpus");
    // An empty folder would otherwise run the loop zero times and pass.
    ASSERT_FALSE(seeds.empty());
    for (const std::filesystem::path& file : seeds) EXPECT_EQ(RoundTripFault(Contents(file)), "") << file;
}

}  // namespace
}  // namespace dunivo::net
