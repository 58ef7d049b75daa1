// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <optional>

#include "case_name.h"
#include "network/finder.h"
#include "network/joiner.h"

// What the player types after --join, and what a host's answer to the finder may look like.
namespace dunivo::test {
namespace {

using ui::network::Address;
using ui::network::kGamePort;

// One row of the address table: a text as typed, and either the address that must come out of it
// or nullopt when the text must be refused. A row fixes only whether a refusal happens, since the
// parser's result carries no reason for it.
struct AddressCase {
    const char* name;
    // Passed to the parser untouched, spaces included, so trimming is the parser's work and not
    // the caller's.
    QString text;
    // Host and port as they must come out: surrounding spaces and the brackets of an IPv6 address
    // are gone from the host, and a text that names no port carries kGamePort.
    std::optional<Address> address;
};

class Addresses : public ::testing::TestWithParam<AddressCase> {};

// Runs once for each row. Accepted and refused texts share this body, so a new rule needs only a
// new row.
TEST_P(Addresses, AreReadAsTheHostAndThePort) {
    const std::optional<Address> address = ui::network::ParseAddress(GetParam().text);
    // This has to be fatal. If the parser accepted a text that the row refuses, going on would
    // read the row's empty optional in the comparisons below.
    ASSERT_EQ(address.has_value(), GetParam().address.has_value());
    // A refused text has nothing more to compare; past the assertion, a value here means that the
    // row holds one too.
    if (address) {
        EXPECT_EQ(address->host, GetParam().address->host);
        EXPECT_EQ(address->port, GetParam().address->port);
    }
}

// The colon is what makes these rows tricky. One colon splits host from port, while a bare IPv6
// address is full of them and is taken whole with kGamePort, so it needs brackets to carry a port.
// Ports run from 1 to 65535 in digits alone, and leading zeros are allowed: 000080 is 80.
// 4294967376 is 2^32 + 80, so a port cut to 32 bits would wrongly pass as 80. The JustBelow and
// JustAbove rows hold the ASCII neighbours of the allowed ranges; the colon, which follows 9, is
// missing because it would start a port.
INSTANTIATE_TEST_SUITE_P(
    , Addresses,
    ::testing::Values(
        AddressCase{.name = "Name", .text = "stul-u-okna", .address = Address{"stul-u-okna", kGamePort}},
        AddressCase{.name = "NameAndPort", .text = "pc.local:5000", .address = Address{"pc.local", 5000}},
        AddressCase{.name = "Ipv4", .text = "192.168.1.20", .address = Address{"192.168.1.20", kGamePort}},
        AddressCase{.name = "Ipv4AndPort", .text = "192.168.1.20:47312", .address = Address{"192.168.1.20", 47312}},
        AddressCase{.name = "SpacesAround", .text = "  10.0.0.2:1 ", .address = Address{"10.0.0.2", 1}},
        AddressCase{.name = "HighestPort", .text = "h:65535", .address = Address{"h", 65535}},
        AddressCase{.name = "BareIpv6", .text = "fe80::1", .address = Address{"fe80::1", kGamePort}},
        AddressCase{.name = "BareIpv6Loopback", .text = "::1", .address = Address{"::1", kGamePort}},
        AddressCase{.name = "BracketedIpv6", .text = "[2001:db8::7]", .address = Address{"2001:db8::7", kGamePort}},
        AddressCase{.name = "BracketedIpv6AndPort", .text = "[::1]:4000", .address = Address{"::1", 4000}},
        AddressCase{.name = "Empty", .text = "", .address = std::nullopt},
        AddressCase{.name = "PortOnly", .text = ":47310", .address = std::nullopt},
        AddressCase{.name = "EmptyPort", .text = "host:", .address = std::nullopt},
        AddressCase{.name = "PortZero", .text = "host:0", .address = std::nullopt},
        AddressCase{.name = "PortTooHigh", .text = "host:65536", .address = std::nullopt},
        AddressCase{.name = "NinesInPort", .text = "h:9999", .address = Address{"h", 9999}},
        AddressCase{.name = "BracketsClosedTwice", .text = "[::1]]:80", .address = std::nullopt},
        AddressCase{.name = "PortWithLeadingZeros", .text = "host:000080", .address = Address{"host", 80}},
        AddressCase{.name = "PortOverflowing", .text = "host:4294967376", .address = std::nullopt},
        AddressCase{.name = "EveryKindOfCharacter", .text = "azAZ09.-_", .address = Address{"azAZ09.-_", kGamePort}},
        AddressCase{.name = "LongestName", .text = QString(253, 'n'), .address = Address{QString(253, 'n'), kGamePort}},
        AddressCase{.name = "NameTooLong", .text = QString(254, 'n'), .address = std::nullopt},
        AddressCase{.name = "NotAscii", .text = "stůl", .address = std::nullopt},
        AddressCase{.name = "JustBelowLowercase", .text = "host`", .address = std::nullopt},
        AddressCase{.name = "JustAboveLowercase", .text = "host{", .address = std::nullopt},
        AddressCase{.name = "JustBelowUppercase", .text = "host@", .address = std::nullopt},
        AddressCase{.name = "JustAboveUppercase", .text = "host[", .address = std::nullopt},
        AddressCase{.name = "JustBelowDigits", .text = "host/", .address = std::nullopt},
        AddressCase{.name = "PortNotANumber", .text = "host:80a", .address = std::nullopt},
        AddressCase{.name = "SignedPort", .text = "host:+80", .address = std::nullopt},
        AddressCase{.name = "SpaceInside", .text = "my host", .address = std::nullopt},
        AddressCase{.name = "BareIpv6NotAnAddress", .text = "fe80::1::2", .address = std::nullopt},
        AddressCase{.name = "BracketsUnclosed", .text = "[::1:4000", .address = std::nullopt},
        AddressCase{.name = "BracketsAroundIpv4", .text = "[10.0.0.1]:80", .address = std::nullopt},
        AddressCase{.name = "BracketsEmpty", .text = "[]", .address = std::nullopt},
        AddressCase{.name = "AfterBracketsNoColon", .text = "[::1]4000", .address = std::nullopt},
        AddressCase{.name = "BracketedBadPort", .text = "[::1]:0", .address = std::nullopt}),
    CaseName());

// One row of the answer table: a datagram, and the name and port to be read from it, or nullopt
// when it must be ignored as no valid answer.
struct AnswerCase {
    const char* name;
    // Raw bytes and not a QString, so that a row can hold what the network may deliver, such as a
    // NUL or bytes outside ASCII.
    QByteArray datagram;
    std::optional<ui::network::Answer> answer;
};

class Answers : public ::testing::TestWithParam<AnswerCase> {};

// The same shape as the address test, but for a stricter reader: nothing is trimmed or filled in
// by default.
TEST_P(Answers, AreTakenOnlyInTheirExactForm) {
    const std::optional<ui::network::Answer> answer = ui::network::ParseAnswer(GetParam().datagram);
    // Fatal for the same reason as with the addresses: the row's answer is dereferenced below only
    // once both sides are known to hold one.
    ASSERT_EQ(answer.has_value(), GetParam().answer.has_value());
    if (answer) {
        EXPECT_EQ(answer->name, GetParam().answer->name);
        EXPECT_EQ(answer->port, GetParam().answer->port);
    }
}

// The accepted form is four fields with single spaces between them: the word dunivo-game, the
// version 1, the port and the name. Unlike a typed address, the port may not start with a zero,
// and the name ends at 63 characters, not 253. ExtraField is only 38 bytes, shorter than the
// accepted LongestName with 79, so its length cannot be why it is refused. NameWithNul passes its
// size, 23, because QByteArray would otherwise stop at the NUL and leave a valid answer named p.
// GoogleTest needs the names that CaseName() gives to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    , Answers,
    ::testing::Values(
        AnswerCase{.name = "Host",
                   .datagram = "dunivo-game 1 47310 pc-u_okna.local",
                   .answer = ui::network::Answer{"pc-u_okna.local", 47310}},
        AnswerCase{.name = "LowestPort", .datagram = "dunivo-game 1 1 a", .answer = ui::network::Answer{"a", 1}},
        AnswerCase{.name = "HighestPort", .datagram = "dunivo-game 1 65535 a", .answer = ui::network::Answer{"a", 65535}},
        AnswerCase{.name = "LongestName",
                   .datagram = "dunivo-game 1 5 " + QByteArray(63, 'n'),
                   .answer = ui::network::Answer{QString(63, 'n'), 5}},
        AnswerCase{.name = "NameTooLong", .datagram = "dunivo-game 1 5 " + QByteArray(64, 'n'), .answer = std::nullopt},
        AnswerCase{.name = "TooLong", .datagram = "dunivo-game 1 5 " + QByteArray(90, 'n'), .answer = std::nullopt},
        AnswerCase{.name = "OtherVersion", .datagram = "dunivo-game 2 47310 pc", .answer = std::nullopt},
        AnswerCase{.name = "OtherGame", .datagram = "other-game 1 47310 pc", .answer = std::nullopt},
        AnswerCase{.name = "NoName", .datagram = "dunivo-game 1 47310 ", .answer = std::nullopt},
        AnswerCase{.name = "NoNameNoSpace", .datagram = "dunivo-game 1 47310", .answer = std::nullopt},
        AnswerCase{.name = "ExtraField", .datagram = "dunivo-game 1 47310 pc 123456789012345", .answer = std::nullopt},
        AnswerCase{.name = "PortZero", .datagram = "dunivo-game 1 0 pc", .answer = std::nullopt},
        AnswerCase{.name = "PortLeadingZero", .datagram = "dunivo-game 1 047310 pc", .answer = std::nullopt},
        AnswerCase{.name = "PortTooHigh", .datagram = "dunivo-game 1 65536 pc", .answer = std::nullopt},
        AnswerCase{.name = "PortNotANumber", .datagram = "dunivo-game 1 4731x pc", .answer = std::nullopt},
        AnswerCase{.name = "NameWithControl", .datagram = "dunivo-game 1 47310 p\nc", .answer = std::nullopt},
        AnswerCase{
            .name = "NameWithNul", .datagram = QByteArray("dunivo-game 1 47310 p\0c", 23), .answer = std::nullopt},
        AnswerCase{.name = "PortWithPlus", .datagram = "dunivo-game 1 +5 pc", .answer = std::nullopt},
        AnswerCase{.name = "PortOverflowing", .datagram = "dunivo-game 1 4294967376 pc", .answer = std::nullopt},
        AnswerCase{.name = "EveryKindOfCharacter",
                   .datagram = "dunivo-game 1 9 azAZ09.-_",
                   .answer = ui::network::Answer{"azAZ09.-_", 9}},
        AnswerCase{.name = "JustBelowLowercase", .datagram = "dunivo-game 1 9 a`", .answer = std::nullopt},
        AnswerCase{.name = "JustAboveLowercase", .datagram = "dunivo-game 1 9 a{", .answer = std::nullopt},
        AnswerCase{.name = "JustBelowUppercase", .datagram = "dunivo-game 1 9 a@", .answer = std::nullopt},
        AnswerCase{.name = "JustAboveUppercase", .datagram = "dunivo-game 1 9 a[", .answer = std::nullopt},
        AnswerCase{.name = "JustBelowDigits", .datagram = "dunivo-game 1 9 a/", .answer = std::nullopt},
        AnswerCase{.name = "JustAboveDigits", .datagram = "dunivo-game 1 9 a:", .answer = std::nullopt},
        AnswerCase{.name = "NameNotAscii", .datagram = "dunivo-game 1 47310 st\xc5\xafl", .answer = std::nullopt}),
    CaseName());

}  // namespace
}  // namespace dunivo::test
