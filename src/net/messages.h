// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace dunivo::net {

// What the two machines of a network duel say to each other: one message a line of
// printable ASCII, fields split by single spaces. The peer is not trusted, so a line is
// taken only in exactly the form FormatMessage writes; anything else is refused.

inline constexpr int kProtocolVersion = 1;
// The longest line, without its '\n'.
inline constexpr std::size_t kMaxLine = 100;

// The ranges a line is checked against: the aim bars' and the session's count of turns.
inline constexpr int kMinAngle = -90;
inline constexpr int kMaxAngle = 90;
inline constexpr int kMinPower = 40;
inline constexpr int kMaxPower = 1000;
inline constexpr int kMaxTurn = 1000000;

// The joiner's first line.
struct Hello {
    int version = kProtocolVersion;
    friend bool operator==(const Hello&, const Hello&) = default;
};
// The host's rules and the seed of the network game.
struct Start {
    bool pong{};
    bool next{};
    std::uint64_t seed{};
    friend bool operator==(const Start&, const Start&) = default;
};
// The host changed its rules; they apply from `turn`.
struct Rules {
    int turn{};
    bool pong{};
    bool next{};
    friend bool operator==(const Rules&, const Rules&) = default;
};
// The side to play moved its aim; `arrowKeys` when it was the Left or Right key.
struct Aim {
    int turn{};
    int angle{};
    int power{};
    bool arrowKeys{};
    friend bool operator==(const Aim&, const Aim&) = default;
};
// The side to play fires, or Space starts the next game.
struct Fire {
    int turn{};
    int angle{};
    int power{};
    friend bool operator==(const Fire&, const Fire&) = default;
};
// The flight of `turn` paused or going on.
struct Pause {
    int turn{};
    bool paused{};
    friend bool operator==(const Pause&, const Pause&) = default;
};
// A new two-player game.
struct NewGame {
    int turn{};
    friend bool operator==(const NewGame&, const NewGame&) = default;
};
// The field's digest after the flight that ended `turn`.
struct Digest {
    int turn{};
    std::uint64_t digest{};
    friend bool operator==(const Digest&, const Digest&) = default;
};
struct Ping {
    friend bool operator==(const Ping&, const Ping&) = default;
};
// Why a peer ends the network game: the End command or its window closed, single-player
// mode chosen, the digests differ, or it refused a message.
enum class ByeReason { End, Single, Desync, Refused };
struct Bye {
    ByeReason reason{};
    friend bool operator==(const Bye&, const Bye&) = default;
};

// The host to a joiner that comes back: the next `count` lines are the game so far, each a
// side and a message as the record writes them.
struct Resume {
    int count = 0;
    friend bool operator==(const Resume&, const Resume&) = default;
};

using Message = std::variant<Hello, Start, Rules, Aim, Fire, Pause, NewGame, Digest, Ping, Bye, Resume>;

// Why a line is refused. OutOfTurn is the session's own: a well-formed message whose turn
// is not the one it expects.
enum class Refusal { TooLong, Malformed, UnknownType, OutOfRange, OutOfTurn };

// What the window says of a refusal.
std::string_view RefusalText(Refusal refusal);

// A line without its '\n'.
std::variant<Message, Refusal> ParseMessage(std::string_view line);
// The line of a message, without '\n'; ParseMessage gives the message back.
std::string FormatMessage(const Message& message);

}  // namespace dunivo::net
