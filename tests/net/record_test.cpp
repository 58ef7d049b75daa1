// SPDX-License-Identifier: GPL-3.0-or-later
#include "record.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "case_name.h"

namespace dunivo::net {
namespace {

// Checks the text form of a recorded game: a header with a version, a start line, then one message
// per line behind the side that sent it. kGame and kGameText are the same game as values and as
// text and are compared in both directions, so a change to one needs the same change in the other.
// Further tests cover what the reader skips and what the writer leaves out. The table at the end
// pairs damaged texts with the line number and the Czech reason that ReadRecord must give.
const Record kGame{Start{true, false, 0x00000000deadbeef},
                   {{Side::Red, Aim{0, 45, 300, false}},
                    {Side::Red, Fire{0, 45, 300}},
                    {Side::Red, Digest{1, 0x0123456789abcdef}},
                    {Side::Blue, Digest{1, 0x0123456789abcdef}},
                    {Side::Blue, Aim{1, -30, 520, true}},
                    {Side::Blue, Pause{1, true}},
                    {Side::Red, Rules{2, false, true}},
                    {Side::Blue, NewGame{2}},
                    {Side::Red, Bye{ByeReason::End}}}};

// The seed 0xdeadbeef is padded with zeros to sixteen digits, and the flags are written as 1 and
// 0. The last line needs its line end as well, since a text that stops without one is refused.
const std::string kGameText =
    "dunivo-record 1\n"
    "start 1 0 00000000deadbeef\n"
    "red aim 0 45 300 0\n"
    "red fire 0 45 300\n"
    "red digest 1 0123456789abcdef\n"
    "blue digest 1 0123456789abcdef\n"
    "blue aim 1 -30 520 1\n"
    "blue pause 1 1\n"
    "red rules 2 0 1\n"
    "blue new 2\n"
    "red bye end\n";

TEST(Record, IsWrittenLineByLineWithTheSenders) { EXPECT_EQ(WriteRecord(kGame), kGameText); }

TEST(Record, ReadsBackWhatWasWritten) {
    const std::variant<Record, RecordError> read = ReadRecord(kGameText);
    // The reason is fetched only when the check fails, and leaving the test then keeps the
    // std::get<Record> below from throwing.
    ASSERT_TRUE(std::holds_alternative<Record>(read)) << std::get<RecordError>(read).reason;
    EXPECT_EQ(std::get<Record>(read), kGame);
}

// The line behind the # is a well-formed entry with angle 1. If it were read, the record would
// have two entries and differ from the expected one, which holds just the first entry of kGame.
TEST(Record, SkipsCommentsAndBlankLines) {
    const std::variant<Record, RecordError> read = ReadRecord(
        "dunivo-record 1\n"
        "# a duel\n"
        "\n"
        "start 1 0 00000000deadbeef\n"
        "#red aim 0 1 300 0\n"
        "red aim 0 45 300 0\n"
        "\n");
    ASSERT_TRUE(std::holds_alternative<Record>(read)) << std::get<RecordError>(read).reason;
    EXPECT_EQ(std::get<Record>(read), (Record{kGame.start, {kGame.entries.front()}}));
}

TEST(Record, WithNoEntriesIsItsStart) {
    const Record empty{Start{false, true, 42}, {}};
    // 42 is 2a in hex.
    EXPECT_EQ(WriteRecord(empty), "dunivo-record 1\nstart 0 1 000000000000002a\n");
    // The expected record is wrapped in the variant that ReadRecord returns, so an error compares
    // as unequal and no std::get can throw.
    EXPECT_EQ(ReadRecord(WriteRecord(empty)), (std::variant<Record, RecordError>(empty)));
}

// What is no input of the game is never written, so that every record written reads back.
TEST(Record, LeavesOutGreetingsHeartbeatsAndASecondStart) {
    // The hello, the ping and the second start are dropped without an error, and only the new game
    // stays. ReadRecord refuses these same three as entries, so writing them would give a text
    // that cannot be read back.
    const Record chatty{kGame.start,
                        {{Side::Blue, Hello{}}, {Side::Red, Ping{}}, {Side::Red, Start{}}, {Side::Red, NewGame{0}}}};
    EXPECT_EQ(WriteRecord(chatty), "dunivo-record 1\nstart 1 0 00000000deadbeef\nred new 0\n");
}

struct BadRecordCase {
    const char* name;
    std::string text;
    RecordError error;
};

class BadRecord : public ::testing::TestWithParam<BadRecordCase> {};

// Line and reason are both compared, so the right refusal at the wrong line fails too.
TEST_P(BadRecord, IsRefusedAtItsLine) {
    const std::variant<Record, RecordError> read = ReadRecord(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<RecordError>(read));
    EXPECT_EQ(std::get<RecordError>(read), GetParam().error);
}

const std::string kHead = "dunivo-record 1\nstart 0 0 0000000000000001\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(, BadRecord, ::testing::Values(
    BadRecordCase{.name = "Empty",                 .text = "",                                   .error = {1, "toto není záznam hry"}},
    BadRecordCase{.name = "NoHeader",              .text = "start 0 0 0000000000000001\n",       .error = {1, "toto není záznam hry"}},
    BadRecordCase{.name = "HeaderWithoutVersion",  .text = "dunivo-record\n",                    .error = {1, "toto není záznam hry"}},
    BadRecordCase{.name = "CommentBeforeHeader",   .text = "# a duel\n" + kHead,                 .error = {1, "toto není záznam hry"}},
    BadRecordCase{.name = "OtherVersion",          .text = "dunivo-record 2\n",                  .error = {1, "neznámá verze záznamu"}},
    BadRecordCase{.name = "VersionWithZero",       .text = "dunivo-record 01\n",                 .error = {1, "neznámá verze záznamu"}},
    BadRecordCase{.name = "OnlyTheHeader",         .text = "dunivo-record 1\n",                  .error = {2, "chybí řádek start"}},
    BadRecordCase{.name = "OnlyHeaderAndComments", .text = "dunivo-record 1\n#\n\n",             .error = {4, "chybí řádek start"}},
    BadRecordCase{.name = "EntryBeforeStart",      .text = "dunivo-record 1\nred new 0\n",       .error = {2, "chybí řádek start"}},
    BadRecordCase{.name = "MessageBeforeStart",    .text = "dunivo-record 1\nnew 0\n",           .error = {2, "chybí řádek start"}},
    BadRecordCase{.name = "StartDamaged",          .text = "dunivo-record 1\nstart 0 0 1\n",     .error = {2, "poškozená zpráva"}},
    BadRecordCase{.name = "StartOutOfRange",       .text = "dunivo-record 1\nstart 0 2 0000000000000001\n", .error = {2, "hodnota mimo rozsah"}},
    BadRecordCase{.name = "UnknownSide",           .text = kHead + "green new 0\n",              .error = {3, "neznámá strana"}},
    BadRecordCase{.name = "SideInCapitals",        .text = kHead + "Red new 0\n",                .error = {3, "neznámá strana"}},
    BadRecordCase{.name = "NoSide",                .text = kHead + "new 0\n",                    .error = {3, "neznámá strana"}},
    BadRecordCase{.name = "SideAlone",             .text = kHead + "blue\n",                     .error = {3, "poškozená zpráva"}},
    BadRecordCase{.name = "SideAndSpace",          .text = kHead + "blue \n",                    .error = {3, "poškozená zpráva"}},
    BadRecordCase{.name = "DamagedEntry",          .text = kHead + "red new 01\n",               .error = {3, "poškozená zpráva"}},
    BadRecordCase{.name = "EntryOutOfRange",       .text = kHead + "red aim 0 91 300 0\n",       .error = {3, "hodnota mimo rozsah"}},
    BadRecordCase{.name = "UnknownEntry",          .text = kHead + "red jump 0\n",               .error = {3, "neznámá zpráva"}},
    BadRecordCase{.name = "Ping",                  .text = kHead + "red ping\n",                 .error = {3, "zpráva na nepatřičném místě"}},
    BadRecordCase{.name = "Hello",                 .text = kHead + "blue hello 1\n",             .error = {3, "zpráva na nepatřičném místě"}},
    BadRecordCase{.name = "SecondStart",           .text = kHead + "red start 0 0 0000000000000001\n", .error = {3, "zpráva na nepatřičném místě"}},
    BadRecordCase{.name = "WindowsLineEnds",       .text = kHead + "red new 0\r\n",              .error = {3, "poškozená zpráva"}},
    // Cut off while it was written: the last line might read as another message.
    BadRecordCase{.name = "LastLineUnended",       .text = kHead + "red aim 0 45 30",            .error = {3, "neúplný poslední řádek"}},
    BadRecordCase{.name = "LongestLineIsRead",     .text = kHead + "blue " + std::string(101, 'a') + "\n", .error = {3, "příliš dlouhá zpráva"}},
    BadRecordCase{.name = "LongerLineIsNot",       .text = kHead + "blue " + std::string(102, 'a') + "\n", .error = {3, "příliš dlouhý řádek"}},
    BadRecordCase{.name = "LongComment",           .text = kHead + "#" + std::string(106, 'a') + "\n",     .error = {3, "příliš dlouhý řádek"}}),
    test::CaseName());
// clang-format on

TEST(RecordSize, LargerThanSixteenMebibytesIsRefusedUnread) {
    std::string text = kHead;
    // Fills up to exactly 16777216 bytes. Blank lines are skipped, so the text remains a valid
    // record and only its size is put to the test.
    text.resize(16u << 20, '\n');
    // The limit itself is still accepted; one byte more is not.
    EXPECT_TRUE(std::holds_alternative<Record>(ReadRecord(text)));
    text += '\n';
    EXPECT_EQ(ReadRecord(text), (std::variant<Record, RecordError>(RecordError{0, "záznam je příliš velký"})));
}

}  // namespace
}  // namespace dunivo::net
