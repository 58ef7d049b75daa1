// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "case_name.h"

namespace dunivo::net {
namespace {

// Checks the text form of the messages in both directions. Accepted lines go through ParseMessage
// and their messages through FormatMessage, so the two must agree on one spelling for each message
// in the table. Damaged lines go through ParseMessage alone and must give one exact Refusal, which
// also fixes the order of its judgements: length comes before type, and form before range. The
// last test pins the Czech texts of RefusalText, which the two table tests also print when they
// fail.
struct LineCase {
    const char* name;
    // The whole line without a line end. A carriage return left at its end would make it
    // malformed, as a row of the Refused table shows.
    std::string line;
    // The values that the line must read as. Start and Rules each have a row with only the first
    // flag set and one with only the second, so mixing up the two flags fails.
    Message message;
};

// The suite is instantiated with an empty prefix, so a test is known by its row's name alone and
// row names must not repeat.
class Line : public ::testing::TestWithParam<LineCase> {};

// Both directions are held against the row and not just against each other. If reader and writer
// swapped the same two fields, a plain round trip would still succeed, but here both comparisons
// fail. For example, "aim 0 -90 40 0" must read as turn 0, angle -90, power 40 and a false flag,
// and that message must give the same fourteen bytes again.
TEST_P(Line, ReadsAsItsMessageAndIsWrittenBack) {
    const LineCase& c = GetParam();
    const std::variant<Message, Refusal> parsed = ParseMessage(c.line);
    // Must stay an ASSERT: it leaves the test on a refusal, and going on would make the
    // std::get<Message> below throw. The std::get<Refusal> in the failure text is harmless on
    // success, because the streamed part is evaluated only when the check fails.
    ASSERT_TRUE(std::holds_alternative<Message>(parsed)) << RefusalText(std::get<Refusal>(parsed));
    // Several rows sit on the ends of the accepted ranges: angles -90 and 90, powers 40 and 1000,
    // turns 0 and 1000000. The Refused table holds -91, 91, 39, 1001 and 1000001, so a limit moved
    // by one in either direction fails in one of the tables.
    EXPECT_EQ(std::get<Message>(parsed), c.message);
    // Written from the row's message and not from the parsed one, so a reading fault does not show
    // up here as a writing fault too. Seeds and digests must be padded to sixteen small hex
    // digits: the seed 0 becomes sixteen zeros, and a shorter number would be refused on reading.
    EXPECT_EQ(FormatMessage(c.message), c.line);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, Line, ::testing::Values(
    LineCase{.name = "Hello",               .line = "hello 1",                          .message = Hello{1}},
    LineCase{.name = "StartPongOnly",       .line = "start 1 0 0123456789abcdef",       .message = Start{true, false, 0x0123456789abcdef}},
    LineCase{.name = "StartNextOnly",       .line = "start 0 1 fedcba9876543210",       .message = Start{false, true, 0xfedcba9876543210}},
    LineCase{.name = "StartSeedZero",       .line = "start 0 0 0000000000000000",       .message = Start{false, false, 0}},
    LineCase{.name = "RulesPongOnly",       .line = "rules 12 1 0",                     .message = Rules{12, true, false}},
    LineCase{.name = "RulesNextOnly",       .line = "rules 0 0 1",                      .message = Rules{0, false, true}},
    LineCase{.name = "AimLeftmostWeakest",  .line = "aim 0 -90 40 0",                   .message = Aim{0, -90, 40, false}},
    LineCase{.name = "AimRightmostFullest", .line = "aim 1000000 90 1000 1",            .message = Aim{1000000, 90, 1000, true}},
    LineCase{.name = "AimUpright",          .line = "aim 7 0 520 0",                    .message = Aim{7, 0, 520, false}},
    LineCase{.name = "Fire",                .line = "fire 3 -45 300",                   .message = Fire{3, -45, 300}},
    LineCase{.name = "FireEdges",           .line = "fire 1000000 90 1000",             .message = Fire{1000000, 90, 1000}},
    LineCase{.name = "Paused",              .line = "pause 4 1",                        .message = Pause{4, true}},
    LineCase{.name = "GoingOn",             .line = "pause 4 0",                        .message = Pause{4, false}},
    LineCase{.name = "NewGame",             .line = "new 10",                           .message = NewGame{10}},
    LineCase{.name = "Digest",              .line = "digest 1 0123456789abcdef",        .message = Digest{1, 0x0123456789abcdef}},
    LineCase{.name = "DigestAllOnes",       .line = "digest 0 ffffffffffffffff",        .message = Digest{0, ~std::uint64_t{0}}},
    LineCase{.name = "Ping",                .line = "ping",                             .message = Ping{}},
    LineCase{.name = "ByeEnd",              .line = "bye end",                          .message = Bye{ByeReason::End}},
    LineCase{.name = "ByeSingle",           .line = "bye single",                       .message = Bye{ByeReason::Single}},
    LineCase{.name = "ByeDesync",           .line = "bye desync",                       .message = Bye{ByeReason::Desync}},
    LineCase{.name = "ByeRefused",          .line = "bye refused",                      .message = Bye{ByeReason::Refused}},
    LineCase{.name = "Resume",              .line = "resume 42",                        .message = Resume{42}}),
    test::CaseName());
// clang-format on

struct RefusedCase {
    const char* name;
    // A std::string and not a C string, because a line may hold a zero byte. The Nul row gives the
    // length 6 to keep the byte after "new 1"; without the length the string would end before it
    // and become a valid line.
    std::string line;
    // The one refusal expected, even where a line is wrong in two ways. When a row could be
    // refused for more than one reason, this value decides which check has to win.
    Refusal refusal;
};

// Rows that differ from an accepted line in a single place are the most telling, since they can
// fail for one reason only: "new 01" differs from "new 1" by its leading zero, and "hello 2" from
// "hello 1" by its version.
class Refused : public ::testing::TestWithParam<RefusedCase> {};

// The rows tie down which check wins. 5000 letters are TooLong although their type is unknown too.
// In "aim 1 91 0300 0" the angle is out of range and stands before the malformed power, yet the
// answer is Malformed, so a reader that returned at the first value out of range would fail. A
// number with too many digits is still well formed and counts as OutOfRange, while a minus on a
// turn, a power or a flag is Malformed.
TEST_P(Refused, ReadsAsItsRefusal) {
    const RefusedCase& c = GetParam();
    const std::variant<Message, Refusal> parsed = ParseMessage(c.line);
    // If the line was accepted after all, the failure shows the message it was read as, written
    // out again. Leaving the test here also keeps the std::get<Refusal> below from throwing.
    ASSERT_TRUE(std::holds_alternative<Refusal>(parsed)) << FormatMessage(std::get<Message>(parsed));
    EXPECT_EQ(std::get<Refusal>(parsed), c.refusal) << RefusalText(std::get<Refusal>(parsed));
}

// The longest line a peer may send is a hundred bytes: all of them are read.
const std::string kHundredBytes(100, 'a');

// clang-format off
INSTANTIATE_TEST_SUITE_P(, Refused, ::testing::Values(
    RefusedCase{.name = "AHundredBytesAreRead",     .line = kHundredBytes,                 .refusal = Refusal::UnknownType},
    RefusedCase{.name = "AHundredAndOneAreNot",     .line = kHundredBytes + "x",           .refusal = Refusal::TooLong},
    RefusedCase{.name = "FarTooLong",               .line = std::string(5000, 'a'),        .refusal = Refusal::TooLong},
    RefusedCase{.name = "Empty",                    .line = "",                            .refusal = Refusal::Malformed},
    RefusedCase{.name = "OnlyASpace",               .line = " ",                           .refusal = Refusal::Malformed},
    RefusedCase{.name = "LeadingSpace",             .line = " ping",                       .refusal = Refusal::Malformed},
    RefusedCase{.name = "TrailingSpace",            .line = "new 1 ",                      .refusal = Refusal::Malformed},
    RefusedCase{.name = "DoubleSpace",              .line = "new  1",                      .refusal = Refusal::Malformed},
    RefusedCase{.name = "Tab",                      .line = "new\t1",                      .refusal = Refusal::Malformed},
    RefusedCase{.name = "CarriageReturn",           .line = "ping\r",                      .refusal = Refusal::Malformed},
    RefusedCase{.name = "Nul",                      .line = std::string("new 1\0", 6),     .refusal = Refusal::Malformed},
    RefusedCase{.name = "NonAsciiByte",             .line = "bye end\xc3\xa9",             .refusal = Refusal::Malformed},
    // The last printable byte is read, and so refused only for its place.
    RefusedCase{.name = "Tilde",                    .line = "bye ~",                       .refusal = Refusal::OutOfRange},
    RefusedCase{.name = "Delete",                   .line = "ping\x7f",                    .refusal = Refusal::Malformed},
    RefusedCase{.name = "UnknownType",              .line = "shoot 1 2 3",                 .refusal = Refusal::UnknownType},
    RefusedCase{.name = "TypeInCapitals",           .line = "PING",                        .refusal = Refusal::UnknownType},
    RefusedCase{.name = "FieldTooMany",             .line = "ping 1",                      .refusal = Refusal::Malformed},
    RefusedCase{.name = "FieldTooFew",              .line = "aim 1 45 300",                .refusal = Refusal::Malformed},
    RefusedCase{.name = "ByeWithoutReason",         .line = "bye",                         .refusal = Refusal::Malformed},
    RefusedCase{.name = "OtherVersion",             .line = "hello 2",                     .refusal = Refusal::OutOfRange},
    RefusedCase{.name = "VersionZero",              .line = "hello 0",                     .refusal = Refusal::OutOfRange},
    RefusedCase{.name = "AngleBelowLeftmost",       .line = "aim 1 -91 300 0",             .refusal = Refusal::OutOfRange},
    RefusedCase{.name = "AnglePastRightmost",       .line = "fire 1 91 300",               .refusal = Refusal::OutOfRange},
    RefusedCase{.name = "PowerBelowWeakest",        .line = "aim 1 0 39 0",                .refusal = Refusal::OutOfRange},
    RefusedCase{.name = "PowerPastFullest",         .line = "fire 1 0 1001",               .refusal = Refusal::OutOfRange},
    RefusedCase{.name = "TurnPastTheLast",          .line = "new 1000001",                 .refusal = Refusal::OutOfRange},
    RefusedCase{.name = "TurnTenTimesTheLast",      .line = "new 10000000",                .refusal = Refusal::OutOfRange},
    RefusedCase{.name = "TurnOfTwentyDigits",       .line = "new 99999999999999999999",    .refusal = Refusal::OutOfRange},
    // 2^64 + 5: read into 64 bits without a stop, it would wrap round to a turn of 5.
    RefusedCase{.name = "TurnPastSixtyFourBits",    .line = "new 18446744073709551621",    .refusal = Refusal::OutOfRange},
    RefusedCase{.name = "KeyTwo",                   .line = "aim 1 0 300 2",               .refusal = Refusal::OutOfRange},
    RefusedCase{.name = "PauseTwo",                 .line = "pause 1 2",                   .refusal = Refusal::OutOfRange},
    RefusedCase{.name = "PongTwo",                  .line = "start 2 0 0123456789abcdef",  .refusal = Refusal::OutOfRange},
    RefusedCase{.name = "NextTwo",                  .line = "rules 1 0 2",                 .refusal = Refusal::OutOfRange},
    RefusedCase{.name = "UnknownReason",            .line = "bye tired",                   .refusal = Refusal::OutOfRange},
    RefusedCase{.name = "NegativeTurn",             .line = "new -1",                      .refusal = Refusal::Malformed},
    RefusedCase{.name = "NegativePower",            .line = "fire 1 0 -300",               .refusal = Refusal::Malformed},
    RefusedCase{.name = "NegativeFlag",             .line = "pause 1 -1",                  .refusal = Refusal::Malformed},
    RefusedCase{.name = "MinusZero",                .line = "aim 1 -0 300 0",              .refusal = Refusal::Malformed},
    RefusedCase{.name = "LoneMinus",                .line = "aim 1 - 300 0",               .refusal = Refusal::Malformed},
    RefusedCase{.name = "DoubleMinus",              .line = "aim 1 --5 300 0",             .refusal = Refusal::Malformed},
    RefusedCase{.name = "LeadingZero",              .line = "new 01",                      .refusal = Refusal::Malformed},
    RefusedCase{.name = "LeadingZeroOfANegative",   .line = "fire 1 -05 300",              .refusal = Refusal::Malformed},
    RefusedCase{.name = "DoubleZero",               .line = "pause 1 00",                  .refusal = Refusal::Malformed},
    RefusedCase{.name = "Plus",                     .line = "new +1",                      .refusal = Refusal::Malformed},
    RefusedCase{.name = "LetterInANumber",          .line = "new 1a",                      .refusal = Refusal::Malformed},
    RefusedCase{.name = "Hex17Digits",              .line = "digest 1 0123456789abcdef0",  .refusal = Refusal::Malformed},
    RefusedCase{.name = "Hex15Digits",              .line = "digest 1 0123456789abcde",    .refusal = Refusal::Malformed},
    RefusedCase{.name = "HexInCapitals",            .line = "digest 1 0123456789ABCDEF",   .refusal = Refusal::Malformed},
    RefusedCase{.name = "HexPastF",                 .line = "start 0 0 0123456789abcdeg",  .refusal = Refusal::Malformed},
    // Out of range and malformed at once: the form is what is wrong.
    RefusedCase{.name = "MalformedBeforeRange",     .line = "aim 1 91 0300 0",             .refusal = Refusal::Malformed},
    RefusedCase{.name = "MalformedAfterRange",      .line = "aim 1 91 300 0 0",            .refusal = Refusal::Malformed}),
    test::CaseName());
// clang-format on

TEST(RefusalText, SaysWhatWasWrongInCzech) {
    // Compared byte for byte, accents included. The first four texts also appear as reasons in the
    // table of record_test.cpp, so a new wording has to be made in both places.
    EXPECT_EQ(RefusalText(Refusal::TooLong), "příliš dlouhá zpráva");
    EXPECT_EQ(RefusalText(Refusal::Malformed), "poškozená zpráva");
    EXPECT_EQ(RefusalText(Refusal::UnknownType), "neznámá zpráva");
    EXPECT_EQ(RefusalText(Refusal::OutOfRange), "hodnota mimo rozsah");
    // None of the rows above expects OutOfTurn: ParseMessage is given a line and nothing about
    // whose turn it is. This is the one check of that refusal here.
    EXPECT_EQ(RefusalText(Refusal::OutOfTurn), "zpráva mimo tah");
}

}  // namespace
}  // namespace dunivo::net
