// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "game.h"
#include "messages.h"
#include "own_rules_store.h"
#include "record.h"
#include "shared_random.h"

namespace dunivo::net {

// Which side of a network game this machine plays: the host red, the joiner blue. A replay
// plays neither: both sides' inputs come from the record.
enum class Role { Host, Joiner, Replay };

// Why a network game ended, in the words the window shows and standard error gets.
struct Ending {
    enum class Kind { PeerEnded, PeerLeft, Lost, Refused, Desync, Left, ReplayDone };
    Kind kind;
    std::string text;
};

// A commanded entry of the window's player that the session has a say in.
enum class Command { NewGame, SinglePlayer, Pause, Setup, Other };

// A network game on top of the window's game. Only inputs cross: the host's rules and seed,
// the aim of the side to play as it changes, its shot, the pause, a new game. Both machines
// apply them at the same moments of the game (never in a flight or a wait), so both fields
// stay alike; after every flight they compare digests of them.
//
// Turns: the aim, the shot, a new game and the rules belong to the side to play, which
// sends them while its field is settled (no shell flies, no wait or box is open). Each is
// stamped with `turn`, the count of shots and new games so far, and the other side applies
// it once its own game has come to the same turn and settled. Anything else, and anything
// that does not parse, ends the network game: the peer is not trusted.
class Session {
public:
    struct Hooks {
        // Runs an entry of the game the way the window runs its own, and shows it.
        std::function<void(const std::function<void()>&)> enter;
        // True while no entry of the game runs: no wait, box or dialog is open.
        std::function<bool()> idle;
        // One line to the peer.
        std::function<void(const std::string&)> send;
        // The network game is over; the game plays on at one keyboard.
        std::function<void(const Ending&)> ended;
    };

    // `seed` is the host's, new for every hosted game; the joiner and a replay take theirs
    // from the start.
    Session(Game& game, SharedRandom& random, OwnRulesStore& store, Role role, Hooks hooks, std::uint64_t seed = 0);

    // The connection stands: the joiner greets the host.
    void Open();
    // A line from the peer, checked before anything of it reaches the game.
    void Received(std::string_view line);
    // The connection went (the transport's reason, in Czech). The host keeps the record of
    // what is played at its keyboard from then on, so that the joiner can come back to it.
    void Lost(const std::string& reason);
    // The host: a joiner came back with the code on a new connection. It gets the game so
    // far and plays on from where the game stands. False when there is nothing to come back
    // to (no game was lost, or the host has left it since).
    bool Rejoin();
    // The host: nobody can come back any more.
    void StopKeeping();
    // Plays a record: its start at once, its inputs as the game gets to them.
    void Replay(const Record& record);

    bool Running() const { return running_; }
    // The host keeps the lost game for a joiner who comes back.
    bool Keeping() const { return keeping_; }
    // Whether the window's player may aim and fire now: on its own turn, while settled.
    bool MayAim() const;
    // Whether the settings dialog leaves the rules to the other side: the joiner's always,
    // the host's while it is not the host's settled turn; empty while they are free.
    std::string RulesNote() const;
    // A key or a bar of the window's player that aims or fires: run when it may be, and sent.
    void Input(const std::function<void()>& entry);
    // A menu command of the window's player.
    void Run(Command command, const std::function<void()>& entry);
    // The program is ending by the player's hand (End, Alt+F4, the window's close, a signal).
    void ProgramEnding();
    // The window is back at its top level: takes the digest of a flight that landed and runs
    // the peer's inputs that waited for this moment.
    void Settle();

    const Record& record() const { return record_; }

private:
    using Side = net::Side;
    Side OwnSide() const { return role_ == Role::Joiner ? Side::Blue : Side::Red; }
    Side PeerSide() const { return role_ == Role::Joiner ? Side::Red : Side::Blue; }
    Side SideToPlay() const { return game_.IsRedTurn != kFalse ? Side::Red : Side::Blue; }
    bool Settled() const;
    void Begin(const Start& start);
    void Send(const Message& message);
    void Keep(Side side, const Message& message);
    void Queue(Side side, Message message, bool past = false);
    bool Recording() const { return running_ || keeping_; }
    void ResumeFor();
    void Past(std::string_view line);
    bool Apply(Side side, const Message& message);
    void TakeDigest();
    bool Compare(int turn);
    void Refuse(Refusal refusal);
    void Finish(Ending::Kind kind, std::string text, std::optional<ByeReason> bye = std::nullopt);

    Game& game_;
    SharedRandom& random_;
    OwnRulesStore& store_;
    Role role_;
    Hooks hooks_;
    std::uint64_t seed_;
    bool greeted_ = false;
    bool running_ = false;
    bool finished_ = false;
    bool keeping_ = false;
    int pastLines_ = 0;  // lines of the game so far still to come from the host
    bool settling_ = false;
    bool flightOut_ = false;  // a shell was fired and its digest is still to take
    int turn_ = 0;
    unsigned gamesAtStart_ = 0;
    std::uint8_t ownPong_ = 0;
    std::uint8_t ownNext_ = 0;
    std::string rulesNote_;
    // What came from the peer, or from the game so far, and waits for its moment. The game
    // so far holds both sides' inputs and the host's digests, checked as a replay checks its
    // record.
    struct Waiting {
        Side side;
        Message message;
        bool past = false;
    };
    std::deque<Waiting> waiting_;
    std::map<int, std::uint64_t> ownDigests_;
    std::map<int, std::uint64_t> peerDigests_;
    Record record_;
};

}  // namespace dunivo::net
