// SPDX-License-Identifier: GPL-3.0-or-later
// What a valid command line starts; command_line_test.sh has what it answers and refuses.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "case_name.h"
#include "platform/command_line.h"

namespace dunivo::test {
namespace {

using ui::Launch;

// One command line and the whole Launch expected from it. An empty address or file is an
// expectation too: the test compares it like any other value.
struct LaunchCase {
    const char* name;
    std::vector<std::string> arguments;  // after the program's name
    Launch::Mode mode;
    const char* address;
    const char* file;
};

class ReadCommandLine : public ::testing::TestWithParam<LaunchCase> {};

// Builds an argument vector as main would get it, and checks all three fields, so a word that
// lands in the wrong one fails. For "--replay --join=h" the mode must be Replay, the address empty
// and the file "--join=h".
TEST_P(ReadCommandLine, StartsWhatTheArgumentsAskFor) {
    const LaunchCase& c = GetParam();
    // Owns the characters argv points at, so it must be filled before the pointers are taken and
    // left alone afterwards: growing it could move the strings.
    std::vector<std::string> words{"dunivo"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    // By reference, because pointers into a copy would dangle after each pass.
    for (std::string& word : words) argv.push_back(word.data());
    // The closing null that main's argv has. It is not counted in the size passed on: "--join h"
    // gives a count of 3 and 4 pointers.
    argv.push_back(nullptr);

    const std::variant<int, Launch> read = ui::ReadCommandLine(static_cast<int>(words.size()), argv.data());
    // Points into `read`, or is null when the variant holds the int instead.
    const Launch* launch = std::get_if<Launch>(&read);
    // Has to be an ASSERT, since the lines below dereference the pointer. The message is evaluated
    // only on failure, when the variant does hold the int, so std::get cannot throw there.
    ASSERT_NE(launch, nullptr) << "exit status " << std::get<int>(read);
    EXPECT_EQ(launch->mode, c.mode);
    EXPECT_EQ(launch->address.toStdString(), c.address);
    EXPECT_EQ(launch->file.toStdString(), c.file);
}

using Mode = Launch::Mode;
// clang-format off
INSTANTIATE_TEST_SUITE_P(, ReadCommandLine, ::testing::Values(
    LaunchCase{.name = "NothingIsTheLocalGame",        .arguments = {},                                   .mode = Mode::Local,  .address = "",             .file = ""},
    LaunchCase{.name = "Host",                         .arguments = {"--host"},                           .mode = Mode::Host,   .address = "",             .file = ""},
    LaunchCase{.name = "JoinAloneLooksOnTheNetwork",   .arguments = {"--join"},                           .mode = Mode::Join,   .address = "",             .file = ""},
    LaunchCase{.name = "JoinAnAddress",                .arguments = {"--join", "10.0.0.5"},               .mode = Mode::Join,   .address = "10.0.0.5",     .file = ""},
    LaunchCase{.name = "JoinANameWithAPort",           .arguments = {"--join", "host:47310"},             .mode = Mode::Join,   .address = "host:47310",   .file = ""},
    LaunchCase{.name = "JoinAnIPv6LiteralWithAPort",   .arguments = {"--join", "[::1]:47310"},            .mode = Mode::Join,   .address = "[::1]:47310",  .file = ""},
    LaunchCase{.name = "JoinWithAnEqualsSign",         .arguments = {"--join=host:47310"},                .mode = Mode::Join,   .address = "host:47310",   .file = ""},
    LaunchCase{.name = "JoinAfterASingleDash",         .arguments = {"-join", "::1"},                     .mode = Mode::Join,   .address = "::1",          .file = ""},
    LaunchCase{.name = "AnOptionAfterJoinIsNoAddress", .arguments = {"--join", "--session", "s1"},        .mode = Mode::Join,   .address = "",             .file = ""},
    LaunchCase{.name = "ASessionsIdIsNoAddress",       .arguments = {"--session", "s1", "--join", "h"},   .mode = Mode::Join,   .address = "h",            .file = ""},
    LaunchCase{.name = "Replay",                       .arguments = {"--replay", "game.txt"},             .mode = Mode::Replay, .address = "",             .file = "game.txt"},
    LaunchCase{.name = "ARecordNamedLikeAnOption",     .arguments = {"--replay", "--join=h"},             .mode = Mode::Replay, .address = "",             .file = "--join=h"}),
    CaseName());
// clang-format on

}  // namespace
}  // namespace dunivo::test
