// SPDX-License-Identifier: GPL-3.0-or-later
#include "session.h"

#include <algorithm>
#include <utility>

#include "digest.h"

namespace dunivo::net {

namespace {

// A peer whose inputs wait (a box open here, a slower flight) stays well inside these (a key
// held for ten minutes while a box is open here); one that floods past them is refused
// rather than held in memory.
constexpr std::size_t kMaxWaiting = 20000;
constexpr std::size_t kMaxDigests = 64;
// The game so far that a joiner who comes back takes: hours of play, and bounded.
constexpr int kMaxPastLines = 200000;

}  // namespace

Session::Session(Game& game, SharedRandom& random, OwnRulesStore& store, Role role, Hooks hooks, std::uint64_t seed)
    : game_(game), random_(random), store_(store), role_(role), hooks_(std::move(hooks)), seed_(seed) {}

void Session::Open() {
    if (role_ == Role::Joiner) Send(Hello{});
}

bool Session::Settled() const { return hooks_.idle() && game_.Flying == kFalse; }

bool Session::MayAim() const {
    if (!running_) return true;
    // Nor while the peer's inputs wait: this machine's game is behind.
    return role_ != Role::Replay && SideToPlay() == OwnSide() && Settled() && waiting_.empty();
}

std::string Session::RulesNote() const { return Recording() ? rulesNote_ : std::string(); }

void Session::Begin(const Start& start) {
    ownPong_ = game_.Pong;
    ownNext_ = game_.AutoNext;
    if (role_ != Role::Host) store_.KeepRules(game_);
    game_.Pong = start.pong ? 1 : 0;
    game_.AutoNext = start.next ? 1 : 0;
    gamesAtStart_ = game_.GamesStarted;
    random_.Share(start.seed, [this] { return game_.GamesStarted - gamesAtStart_; });
    record_ = Record{start, {}};
    running_ = true;
    // The window's game is settled at the start, so the new game of two players starts.
    hooks_.enter([this] { game_.mnuMulti_Click(); });
}

void Session::Send(const Message& message) {
    if (role_ != Role::Replay) hooks_.send(FormatMessage(message));
}

void Session::Keep(Side side, const Message& message) { record_.entries.push_back({side, message}); }

void Session::Received(std::string_view line) {
    if (role_ == Role::Replay || finished_) return;
    if (pastLines_ > 0) return Past(line);
    const auto parsed = ParseMessage(line);
    if (const auto* refusal = std::get_if<Refusal>(&parsed)) return Refuse(*refusal);
    const Message& message = std::get<Message>(parsed);

    if (std::holds_alternative<Ping>(message)) return;
    if (const auto* bye = std::get_if<Bye>(&message)) {
        if (!running_) return Finish(Ending::Kind::Refused, "Hostitel hru odmítl.");
        switch (bye->reason) {
        case ByeReason::End: return Finish(Ending::Kind::PeerEnded, "Soupeř ukončil hru.");
        case ByeReason::Single: return Finish(Ending::Kind::PeerLeft, "Soupeř přešel ke hře proti počítači.");
        case ByeReason::Desync: return Finish(Ending::Kind::Desync, "Soupeřova hra se rozešla s touto.");
        case ByeReason::Refused: return Finish(Ending::Kind::Refused, "Soupeř odmítl zprávu této hry.");
        }
    }
    if (!running_) {
        // Before the game only the greeting and the start are in place, each on its side.
        if (const auto* hello = std::get_if<Hello>(&message); hello && role_ == Role::Host && !greeted_) {
            greeted_ = true;
            if (keeping_) return ResumeFor();
            const Start start{game_.Pong != 0, game_.AutoNext != 0, seed_};
            Send(start);
            return Begin(start);
        }
        if (const auto* start = std::get_if<Start>(&message); start && role_ == Role::Joiner && !greeted_) {
            greeted_ = true;
            return Begin(*start);
        }
        return Refuse(Refusal::OutOfTurn);
    }

    if (const auto* resume = std::get_if<Resume>(&message)) {
        // Only the host, and only as the first word after the start.
        if (role_ != Role::Joiner || turn_ != 0 || !record_.entries.empty() || !waiting_.empty())
            return Refuse(Refusal::OutOfTurn);
        if (resume->count > kMaxPastLines) return Refuse(Refusal::OutOfRange);
        pastLines_ = resume->count;
        return;
    }
    if (std::holds_alternative<Hello>(message) || std::holds_alternative<Start>(message))
        return Refuse(Refusal::OutOfTurn);
    if (std::holds_alternative<Rules>(message) && PeerSide() != Side::Red) return Refuse(Refusal::OutOfTurn);
    if (const auto* digest = std::get_if<Digest>(&message)) {
        if (digest->turn > turn_ + static_cast<int>(waiting_.size()) + 1 || digest->turn < 1 ||
            peerDigests_.size() >= kMaxDigests || peerDigests_.contains(digest->turn))
            return Refuse(Refusal::OutOfTurn);
        peerDigests_[digest->turn] = digest->digest;
        Keep(PeerSide(), message);
        if (ownDigests_.contains(digest->turn)) Compare(digest->turn);
        return;
    }
    if (const auto* pause = std::get_if<Pause>(&message)) {
        // Only the time of the flight hangs on it: where it cannot apply now, it is dropped.
        if (pause->turn == turn_ && waiting_.empty() && game_.Flying != kFalse && hooks_.idle() &&
            game_.tmTimer.Enabled == pause->paused) {
            hooks_.enter([this] { game_.mnuPause_Click(); });
            Keep(PeerSide(), message);
        }
        return;
    }
    Queue(PeerSide(), message);
    Settle();
}

void Session::Queue(Side side, Message message, bool past) {
    // Every aim is kept, not only the last of a run: each one draws the barrel, and a barrel
    // drawn on its way may touch what the last one does not.
    if (!past && waiting_.size() >= kMaxWaiting)
        return Finish(Ending::Kind::Refused, "Soupeř posílá příliš mnoho zpráv najednou.", ByeReason::Refused);
    waiting_.push_back({side, std::move(message), past});
}

void Session::Past(std::string_view line) {
    --pastLines_;
    std::variant<Entry, std::string> read = ReadEntry(line);
    if (const std::string* reason = std::get_if<std::string>(&read))
        return Finish(Ending::Kind::Refused, "Soupeř poslal poškozený průběh hry: " + *reason + ".",
                      ByeReason::Refused);
    Entry& entry = std::get<Entry>(read);
    const auto* digest = std::get_if<Digest>(&entry.message);
    // The game so far holds inputs and the host's own digests, nothing else.
    if (std::holds_alternative<Pause>(entry.message) || std::holds_alternative<Bye>(entry.message) ||
        (digest && entry.side != Side::Red))
        return Refuse(Refusal::OutOfTurn);
    Queue(entry.side, std::move(entry.message), true);
    if (pastLines_ == 0) Settle();
}

void Session::ResumeFor() {
    std::vector<const Entry*> past;
    for (const Entry& entry : record_.entries) {
        const auto* digest = std::get_if<Digest>(&entry.message);
        if (std::holds_alternative<Pause>(entry.message) || (digest && entry.side != Side::Red)) continue;
        past.push_back(&entry);
    }
    keeping_ = false;
    running_ = true;
    Send(record_.start);
    Send(Resume{static_cast<int>(past.size())});
    for (const Entry* entry : past) hooks_.send(WriteEntry(*entry));
}

bool Session::Rejoin() {
    if (!keeping_ || role_ != Role::Host) return false;
    finished_ = false;
    greeted_ = false;
    return true;
}

void Session::StopKeeping() {
    if (!keeping_) return;
    keeping_ = false;
    random_.StopSharing();
}

void Session::Lost(const std::string& reason) { Finish(Ending::Kind::Lost, reason); }

void Session::Replay(const Record& record) {
    greeted_ = true;
    for (const Entry& entry : record.entries) waiting_.push_back({entry.side, entry.message});
    // The new game is an entry, and its end the first settled moment.
    Begin(record.start);
}

void Session::Settle() {
    if (!Recording() || settling_ || !Settled()) return;
    settling_ = true;
    if (flightOut_) TakeDigest();
    while (running_ && !waiting_.empty() && Settled()) {
        const Waiting next = waiting_.front();
        // A replay compares its digests once its own flight has given one.
        if (const auto* digest = std::get_if<Digest>(&next.message); digest && (role_ == Role::Replay || next.past)) {
            if (!ownDigests_.contains(digest->turn)) break;
            waiting_.pop_front();
            if (next.past) Keep(next.side, next.message);
            peerDigests_[digest->turn] = digest->digest;
            if (!Compare(digest->turn)) break;
            continue;
        }
        waiting_.pop_front();
        if (!Apply(next.side, next.message)) break;
    }
    if (running_ && role_ == Role::Replay && waiting_.empty() && Settled())
        Finish(Ending::Kind::ReplayDone, "Záznam je přehrán.");
    settling_ = false;
}

bool Session::Apply(Side side, const Message& message) {
    if (std::holds_alternative<Pause>(message) || std::holds_alternative<Bye>(message)) return true;
    const int turn = std::visit(
        // A message without a turn matches none.
        [](const auto& m) -> int {
            if constexpr (requires { m.turn; })
                return m.turn;
            else
                return -1;
        },
        message);
    if (turn != turn_ || side != SideToPlay()) {
        Refuse(Refusal::OutOfTurn);
        return false;
    }
    if (const auto* aim = std::get_if<Aim>(&message)) {
        hooks_.enter([this, aim = *aim] {
            if (aim.arrowKeys) game_.NoFill = kFalse;
            game_.scrAngle.Set(aim.angle);
            game_.scrPower.Set(aim.power);
        });
    } else if (const auto* fire = std::get_if<Fire>(&message)) {
        if (game_.scrAngle.Value() != fire->angle || game_.scrPower.Value() != fire->power) {
            Finish(Ending::Kind::Desync, "Hry se rozešly: míření obou stran se liší.", ByeReason::Desync);
            return false;
        }
        // At a settled moment a shot always fires or starts the next game.
        hooks_.enter([this] { game_.Fire(); });
        flightOut_ = game_.Flying != kFalse;
        ++turn_;
    } else if (std::holds_alternative<NewGame>(message)) {
        // And a new game of two players always starts.
        hooks_.enter([this] { game_.mnuMulti_Click(); });
        ++turn_;
    } else if (const auto* rules = std::get_if<Rules>(&message)) {
        game_.Pong = rules->pong ? 1 : 0;
        game_.AutoNext = rules->next ? 1 : 0;
    }
    Keep(side, message);
    return running_;
}

void Session::TakeDigest() {
    flightOut_ = false;
    const Digest digest{turn_, FieldDigest(game_)};
    ownDigests_[turn_] = digest.digest;
    // Only the latest few are ever compared: the peer is at most a flight ahead.
    while (ownDigests_.size() > kMaxDigests) ownDigests_.erase(ownDigests_.begin());
    Keep(OwnSide(), digest);
    // While the game so far is caught up with, the host has long compared those flights.
    const bool catchingUp = std::any_of(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return w.past; });
    if (running_ && !catchingUp) Send(digest);
    if (peerDigests_.contains(turn_)) Compare(turn_);
}

bool Session::Compare(int turn) {
    const bool same = ownDigests_.at(turn) == peerDigests_.at(turn);
    peerDigests_.erase(turn);
    if (same) return true;
    if (role_ == Role::Replay)
        Finish(Ending::Kind::Desync, "Záznam se od hry liší po tahu " + std::to_string(turn) + ".");
    else
        Finish(Ending::Kind::Desync, "Hry se rozešly po tahu " + std::to_string(turn) + ".", ByeReason::Desync);
    return false;
}

void Session::Input(const std::function<void()>& entry) {
    if (!Recording()) return hooks_.enter(entry);
    if (running_ && !MayAim()) return;
    // At one keyboard while the host keeps the game, the barrel may move in a flight; a game
    // played that way is no longer one the joiner can be given.
    if (!running_ && !Settled()) {
        StopKeeping();
        return hooks_.enter(entry);
    }
    const Side side = SideToPlay();
    const int angle = game_.scrAngle.Value();
    const int power = game_.scrPower.Value();
    const Flag noFill = game_.NoFill;
    const unsigned games = game_.GamesStarted;
    hooks_.enter(entry);
    if (!Recording()) return;
    if (game_.Flying != kFalse || game_.GamesStarted != games) {
        const Fire fire{turn_, angle, power};
        flightOut_ = game_.Flying != kFalse;
        ++turn_;
        Keep(side, fire);
        if (running_) Send(fire);
    } else if (game_.scrAngle.Value() != angle || game_.scrPower.Value() != power || game_.NoFill != noFill) {
        const Aim aim{turn_, game_.scrAngle.Value(), game_.scrPower.Value(),
                      noFill != kFalse && game_.NoFill == kFalse};
        Keep(side, aim);
        if (running_) Send(aim);
    }
}

void Session::Run(Command command, const std::function<void()>& entry) {
    if (!Recording()) return hooks_.enter(entry);
    switch (command) {
    case Command::NewGame: {
        if (running_ ? !MayAim() : !Settled()) return;
        const Side side = SideToPlay();
        // Settled, a new game of two players always starts, as it does on the other machine.
        hooks_.enter(entry);
        const NewGame newGame{turn_};
        ++turn_;
        Keep(side, newGame);
        if (running_) Send(newGame);
        return;
    }
    case Command::SinglePlayer:
        if (running_) Finish(Ending::Kind::Left, "Síťová hra skončila: hrajete proti počítači.", ByeReason::Single);
        StopKeeping();
        return hooks_.enter(entry);
    case Command::Pause: {
        const unsigned toggles = game_.PauseToggles;
        hooks_.enter(entry);
        if (running_ && game_.PauseToggles != toggles) {
            const Pause pause{turn_, !game_.tmTimer.Enabled};
            Keep(OwnSide(), pause);
            Send(pause);
        }
        return;
    }
    case Command::Setup: {
        // At one keyboard any settled turn is the host's own.
        const bool free = role_ == Role::Host && (SideToPlay() == OwnSide() || !running_) && Settled();
        rulesNote_ = free                  ? ""
                     : role_ == Role::Host ? "Pravidla lze měnit na vlastním tahu."
                                           : "Pravidla určuje hostitel.";
        const std::uint8_t pong = game_.Pong;
        const std::uint8_t next = game_.AutoNext;
        hooks_.enter(entry);
        rulesNote_.clear();
        if (!Recording() || (game_.Pong == pong && game_.AutoNext == next)) return;
        if (!free) {
            game_.Pong = pong;
            game_.AutoNext = next;
            return;
        }
        const Rules rules{turn_, game_.Pong != 0, game_.AutoNext != 0};
        Keep(SideToPlay(), rules);
        if (running_) Send(rules);
        return;
    }
    case Command::Other: return hooks_.enter(entry);
    }
}

void Session::ProgramEnding() {
    if (running_) Finish(Ending::Kind::Left, "Síťová hra skončila.", ByeReason::End);
}

void Session::Refuse(Refusal refusal) {
    Finish(Ending::Kind::Refused,
           "Soupeř poslal zprávu, kterou hra nepřijme: " + std::string(RefusalText(refusal)) + ".", ByeReason::Refused);
}

void Session::Finish(Ending::Kind kind, std::string text, std::optional<ByeReason> bye) {
    if (finished_) return;
    finished_ = true;
    if (bye) Send(Bye{*bye});
    if (running_) {
        // The host keeps a game whose connection went for the joiner to come back to, and
        // so still draws the numbers they share.
        keeping_ = role_ == Role::Host && kind == Ending::Kind::Lost;
        if (!keeping_) random_.StopSharing();
        store_.StopKeeping();
        if (role_ != Role::Host) {
            game_.Pong = ownPong_;
            game_.AutoNext = ownNext_;
        }
    }
    running_ = false;
    waiting_.clear();
    hooks_.ended({kind, std::move(text)});
}

}  // namespace dunivo::net
