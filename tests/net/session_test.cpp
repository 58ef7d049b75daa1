// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>

#include "case_name.h"
#include "digest.h"
#include "net_duel.h"
#include "record.h"

namespace dunivo::test {
namespace {

using net::Ending;

// Lands a flight on `m`, wake after wake.
void Land(NetMachine& m) {
    for (int i = 0; i < 100000 && m.game.Flying != kFalse; ++i) m.wake();
}

void Press(NetMachine& m, std::int16_t key) {
    m.session.Input([&m, key] { m.game.Form_KeyDown(key, 0); });
    m.enter([&m, key] { m.game.Form_KeyUp(key, 0); });
}

// Fires from the side to play on `m` and lands the shell on both machines.
void Shoot(NetDuel& duel, NetMachine& m) {
    Press(m, vk::Space);
    duel.deliver();
    Land(duel.host);
    Land(duel.joiner);
    duel.deliver();
}

// A short shot of the host that lands on the field near it: the joiner is to play.
void PassTheTurnToTheJoiner(NetDuel& duel) {
    duel.host.session.Input([&duel] { duel.host.game.scrPower.Set(120); });
    Shoot(duel, duel.host);
    ASSERT_EQ(duel.host.game.IsRedTurn, kFalse) << duel.host.game.lblStat.Caption;
}

// Hands what `from` sent to `to`, in order.
void Deliver(NetMachine& from, NetMachine& to) {
    std::deque<std::string> lines = std::move(from.outbox);
    from.outbox.clear();
    for (const std::string& line : lines) to.session.Received(line);
}

struct TurnCase {
    const char* name;
    bool hostPlays;  // red, the host, is to play; else blue, the joiner, after red's shot
};

class Turns : public testing::TestWithParam<TurnCase> {};

// On either side's turn, that side's keys and bars aim and the other machine follows; the
// other side's keys, bars, Space and F3 do nothing and send nothing.
TEST_P(Turns, OnlyTheSideToPlayAimsFiresAndStartsANewGame) {
    NetDuel duel(3);
    if (!GetParam().hostPlays) PassTheTurnToTheJoiner(duel);
    NetMachine& playing = GetParam().hostPlays ? duel.host : duel.joiner;
    NetMachine& waiting = GetParam().hostPlays ? duel.joiner : duel.host;
    ASSERT_TRUE(playing.endings.empty() && waiting.endings.empty());
    EXPECT_TRUE(playing.session.MayAim());
    EXPECT_FALSE(waiting.session.MayAim());

    const int angle = waiting.game.scrAngle.Value();
    for (std::int16_t key : {vk::Left, vk::Up, vk::Space}) Press(waiting, key);
    waiting.session.Input([&waiting] { waiting.game.scrPower.Set(1000); });
    const unsigned games = waiting.game.GamesStarted;
    waiting.session.Run(net::Command::NewGame, [&waiting] { waiting.game.mnuMulti_Click(); });
    EXPECT_EQ(waiting.game.scrAngle.Value(), angle);
    EXPECT_EQ(waiting.game.Flying, kFalse);
    EXPECT_EQ(waiting.game.GamesStarted, games);
    EXPECT_TRUE(waiting.outbox.empty());

    Press(playing, vk::Left);
    Press(playing, vk::PageUp);
    duel.deliver();
    EXPECT_EQ(waiting.game.scrAngle.Value(), playing.game.scrAngle.Value());
    EXPECT_EQ(waiting.game.scrPower.Value(), playing.game.scrPower.Value());
    Press(playing, vk::Space);
    duel.deliver();
    EXPECT_NE(waiting.game.Flying, kFalse);
    // While the shell flies nobody aims, so both fields see the same barrels all the way.
    EXPECT_FALSE(playing.session.MayAim());
}

INSTANTIATE_TEST_SUITE_P(BothSides, Turns,
                         testing::Values(TurnCase{.name = "HostPlays", .hostPlays = true},
                                         TurnCase{.name = "JoinerPlays", .hostPlays = false}),
                         CaseName());

// The Left and Right keys take back the mark a flight left for the next drawing of the
// tanks; a bar moved by the mouse does not. The other machine does what the keys did.
TEST(Aim, TheArrowKeysClearTheMarkOnTheOtherMachineTooAndTheBarsDoNot) {
    for (const bool keys : {true, false}) {
        SCOPED_TRACE(keys);
        NetDuel duel(4);
        // At the left end the key moves nothing but the mark.
        if (keys) duel.host.session.Input([&duel] { duel.host.game.scrAngle.Set(-90); });
        duel.deliver();
        duel.host.game.NoFill = kTrue;
        duel.joiner.game.NoFill = kTrue;
        if (keys)
            Press(duel.host, vk::Left);
        else
            duel.host.session.Input([&duel] { duel.host.game.scrAngle.Set(duel.host.game.scrAngle.Value() + 1); });
        duel.deliver();
        EXPECT_EQ(duel.joiner.game.NoFill, keys ? kFalse : kTrue);
        EXPECT_EQ(duel.joiner.game.NoFill, duel.host.game.NoFill);
        EXPECT_EQ(duel.joiner.game.scrAngle.Value(), duel.host.game.scrAngle.Value());
    }
}

struct RefusalCase {
    const char* name;
    bool toHost;       // the line reaches the host, else the joiner (red is to play)
    std::string line;  // what the peer sends
    std::string says;  // part of the reason the window shows
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

// Whatever a peer sends that is not its move in its form ends the network game with the
// reason, tells the peer, and leaves this machine's game to play on at one keyboard.
TEST_P(Refusals, EndTheNetworkGameAndTheGamePlaysOn) {
    NetDuel duel(5);
    NetMachine& m = GetParam().toHost ? duel.host : duel.joiner;
    const std::uint64_t before = net::FieldDigest(m.game);
    m.session.Received(GetParam().line);
    ASSERT_EQ(m.endings.size(), 1u);
    EXPECT_EQ(m.endings[0].kind, Ending::Kind::Refused);
    EXPECT_NE(m.endings[0].text.find(GetParam().says), std::string::npos) << m.endings[0].text;
    EXPECT_EQ(m.outbox.back(), "bye refused");
    EXPECT_FALSE(m.session.Running());
    EXPECT_EQ(net::FieldDigest(m.game), before);
    EXPECT_TRUE(m.session.MayAim());
    // Nothing more of the peer is taken.
    m.session.Received("aim 0 10 300 0");
    EXPECT_EQ(m.endings.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Refusals,
    testing::Values(
        RefusalCase{.name = "UnknownType", .toHost = true, .line = "jump 1", .says = "neznámá"},
        RefusalCase{.name = "TooLong", .toHost = true, .line = std::string(101, 'a'), .says = "dlouhá"},
        RefusalCase{.name = "Truncated", .toHost = true, .line = "aim 0 45", .says = "poškozená"},
        RefusalCase{.name = "OutOfRange", .toHost = false, .line = "aim 0 91 300 0", .says = "rozsah"},
        RefusalCase{.name = "BlueAimsOnRedsTurn", .toHost = true, .line = "aim 0 10 300 0", .says = "tah"},
        RefusalCase{.name = "BlueFiresOnRedsTurn", .toHost = true, .line = "fire 0 0 520", .says = "tah"},
        RefusalCase{.name = "RedAimsAtAnotherTurn", .toHost = false, .line = "aim 1 10 300 0", .says = "tah"},
        RefusalCase{.name = "RulesFromTheJoiner", .toHost = true, .line = "rules 0 1 1", .says = "tah"},
        RefusalCase{.name = "SecondGreeting", .toHost = true, .line = "hello 1", .says = "tah"},
        RefusalCase{.name = "SecondStart", .toHost = false, .line = "start 0 0 0000000000000001", .says = "tah"},
        RefusalCase{.name = "StartToTheHost", .toHost = true, .line = "start 0 0 0000000000000001", .says = "tah"},
        RefusalCase{.name = "GreetingToTheJoiner", .toHost = false, .line = "hello 1", .says = "tah"},
        RefusalCase{.name = "ResumeToTheHost", .toHost = true, .line = "resume 1", .says = "tah"},
        RefusalCase{.name = "DigestFarAhead", .toHost = true, .line = "digest 900 0123456789abcdef", .says = "tah"},
        RefusalCase{.name = "NewGameOfAnotherTurn", .toHost = false, .line = "new 5", .says = "tah"}),
    CaseName());

// A peer whose inputs pile up while this machine has a box open is refused before they
// fill the memory; thousands of aims, as a held key gives, wait and are all applied.
TEST(Refusals, InputsThatPileUpWhileABoxIsOpenEndTheNetworkGameOnlyPastTheirBound) {
    for (const int aims : {3000, 20001}) {
        SCOPED_TRACE(aims);
        NetDuel duel(5);
        duel.joiner.depth = 1;
        for (int i = 0; i < aims && duel.joiner.endings.empty(); ++i)
            duel.joiner.session.Received("aim 0 " + std::to_string(i % 90) + " 300 " + std::to_string(i % 2));
        if (aims < 20001) {
            EXPECT_TRUE(duel.joiner.endings.empty());
            duel.joiner.depth = 0;
            duel.joiner.session.Settle();
            EXPECT_EQ(duel.joiner.game.scrAngle.Value(), (aims - 1) % 90);
            EXPECT_EQ(duel.joiner.session.record().entries.size(), static_cast<std::size_t>(aims));
            continue;
        }
        ASSERT_EQ(duel.joiner.endings.size(), 1u);
        EXPECT_EQ(duel.joiner.endings[0].kind, Ending::Kind::Refused);
        EXPECT_NE(duel.joiner.endings[0].text.find("příliš mnoho"), std::string::npos) << duel.joiner.endings[0].text;
    }
}

struct EndCase {
    const char* name;
    bool hostEnds;
    std::string bye;  // what the one that ends sends
    Ending::Kind kind;
};

class Ends : public testing::TestWithParam<EndCase> {};

// The End command on either side, or F2, ends the network game on both; the other side is
// told why and plays on at one keyboard with its own rules again.
TEST_P(Ends, TheOtherSideIsToldAndPlaysOnWithItsOwnRules) {
    NetDuel duel(6, 1, 1);
    duel.joiner.settings.values["Settings/Pong"] = "0";
    NetMachine& ending = GetParam().hostEnds ? duel.host : duel.joiner;
    NetMachine& other = GetParam().hostEnds ? duel.joiner : duel.host;
    if (GetParam().bye == "bye end")
        ending.session.ProgramEnding();
    else
        ending.session.Run(net::Command::SinglePlayer, [&ending] { ending.game.mnuSingle_Click(); });
    EXPECT_EQ(ending.outbox.back(), GetParam().bye);
    duel.deliver();
    ASSERT_EQ(other.endings.size(), 1u);
    EXPECT_EQ(other.endings[0].kind, GetParam().kind);
    EXPECT_FALSE(other.session.Running());
    EXPECT_EQ(duel.joiner.game.Pong, 0);
    EXPECT_EQ(duel.joiner.game.AutoNext, 0);
    EXPECT_EQ(duel.host.game.Pong, 1);
    for (NetMachine* m : {&duel.host, &duel.joiner}) {
        EXPECT_FALSE(m->shared.Sharing());
        EXPECT_FALSE(m->session.Keeping());
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothSides, Ends,
    testing::Values(
        EndCase{.name = "HostEnds", .hostEnds = true, .bye = "bye end", .kind = Ending::Kind::PeerEnded},
        EndCase{.name = "JoinerEnds", .hostEnds = false, .bye = "bye end", .kind = Ending::Kind::PeerEnded},
        EndCase{.name = "HostGoesSingle", .hostEnds = true, .bye = "bye single", .kind = Ending::Kind::PeerLeft},
        EndCase{.name = "JoinerGoesSingle", .hostEnds = false, .bye = "bye single", .kind = Ending::Kind::PeerLeft}),
    CaseName());

// A lost connection ends the network game with the transport's reason; the field and the
// scores stay.
TEST(Faults, ALostConnectionKeepsTheFieldAndTheScores) {
    NetDuel duel(7);
    Press(duel.host, vk::Up);
    Shoot(duel, duel.host);
    const std::uint64_t before = net::FieldDigest(duel.joiner.game);
    duel.joiner.session.Lost("Spojení se soupeřem se přerušilo.");
    ASSERT_EQ(duel.joiner.endings.size(), 1u);
    EXPECT_EQ(duel.joiner.endings[0].kind, Ending::Kind::Lost);
    EXPECT_EQ(duel.joiner.endings[0].text, "Spojení se soupeřem se přerušilo.");
    EXPECT_EQ(net::FieldDigest(duel.joiner.game), before);
    EXPECT_TRUE(duel.joiner.session.MayAim());
    // Only the host keeps a game for a comeback.
    EXPECT_FALSE(duel.joiner.session.Keeping());
    EXPECT_FALSE(duel.joiner.shared.Sharing());
}

// The joiner plays by the host's rules but keeps its own in its settings: a save of the
// settings dialog writes its own Pong and Next back and only its Speed anew; after the
// network game it plays by its own again.
TEST(Rules, TheJoinersSettingsKeepItsOwnRules) {
    NetDuel duel(12, 1, 1);
    duel.joiner.settings.values["Settings/Pong"] = "0";
    duel.joiner.settings.values["Settings/Next"] = "0";
    ASSERT_EQ(duel.joiner.game.Pong, 1);
    duel.joiner.dialogs.script = [](SetupDialog& dialog) {
        dialog.scrSpeed.Set(7);
        dialog.Command2_Click();
    };
    duel.joiner.session.Run(net::Command::Setup, [&duel] { duel.joiner.game.mnuSetup_Click(); });
    EXPECT_EQ(duel.joiner.settings.values["Settings/Pong"], "0");
    EXPECT_EQ(duel.joiner.settings.values["Settings/Next"], "0");
    EXPECT_EQ(duel.joiner.settings.values["Settings/Speed"], "7");
    EXPECT_EQ(duel.joiner.game.Pong, 1);
    duel.joiner.session.Lost("Soupeř neodpovídá.");
    EXPECT_EQ(duel.joiner.game.Pong, 0);
    EXPECT_EQ(duel.joiner.game.AutoNext, 0);
    duel.joiner.dialogs.script = [](SetupDialog& dialog) {
        dialog.chkFire.Value = 1;
        dialog.Command2_Click();
    };
    duel.joiner.session.Run(net::Command::Setup, [&duel] { duel.joiner.game.mnuSetup_Click(); });
    EXPECT_EQ(duel.joiner.settings.values["Settings/Pong"], "1");
    EXPECT_EQ(duel.joiner.settings.values["Settings/Speed"], "7");
}

struct RulesCase {
    const char* name;
    bool hostPlays;    // the host's own turn, else the joiner's
    int pong, next;    // what the host chooses, from Pong off and Next on
    std::string note;  // what the host's dialog says of the rules; empty: they are free
};

class RulesChange : public testing::TestWithParam<RulesCase> {};

// The host changes the rules on its own settled turn, and the joiner has them before the
// next shot; on the joiner's turn the host's dialog holds them, as the joiner's always does.
TEST_P(RulesChange, TheHostsRulesReachTheJoinerOnlyFromTheHostsOwnTurn) {
    NetDuel duel(13, 0, 1);
    if (!GetParam().hostPlays) PassTheTurnToTheJoiner(duel);
    std::string hostNote;
    std::string joinerNote;
    duel.host.dialogs.script = [&](SetupDialog& dialog) {
        hostNote = duel.host.session.RulesNote();
        dialog.chkFire.Value = static_cast<std::uint8_t>(GetParam().pong);
        dialog.chkNext.Value = static_cast<std::uint8_t>(GetParam().next);
        dialog.Command2_Click();
    };
    duel.joiner.dialogs.script = [&](SetupDialog& dialog) {
        joinerNote = duel.joiner.session.RulesNote();
        dialog.Command1_Click();
    };
    duel.host.session.Run(net::Command::Setup, [&duel] { duel.host.game.mnuSetup_Click(); });
    duel.joiner.session.Run(net::Command::Setup, [&duel] { duel.joiner.game.mnuSetup_Click(); });
    duel.deliver();
    EXPECT_EQ(hostNote, GetParam().note);
    EXPECT_EQ(joinerNote, "Pravidla určuje hostitel.");
    const bool free = GetParam().note.empty();
    for (NetMachine* m : {&duel.host, &duel.joiner}) {
        EXPECT_EQ(m->game.Pong, free ? GetParam().pong : 0);
        EXPECT_EQ(m->game.AutoNext, free ? GetParam().next : 1);
    }
    EXPECT_TRUE(duel.host.endings.empty() && duel.joiner.endings.empty());
    EXPECT_TRUE(duel.host.session.RulesNote().empty()) << "the note is only the dialog's";
}

INSTANTIATE_TEST_SUITE_P(
    BothTurns, RulesChange,
    testing::Values(RulesCase{.name = "PongOnInTheHostsTurn", .hostPlays = true, .pong = 1, .next = 1, .note = ""},
                    RulesCase{.name = "NextOffInTheHostsTurn", .hostPlays = true, .pong = 0, .next = 0, .note = ""},
                    RulesCase{.name = "InTheJoinersTurn",
                              .hostPlays = false,
                              .pong = 1,
                              .next = 0,
                              .note = "Pravidla lze měnit na vlastním tahu."}),
    CaseName());

struct CommandCase {
    const char* name;
    bool hostCommands;
};

class Commands : public testing::TestWithParam<CommandCase> {};

// A new game by the side to play starts on both, on the same landscape; the pause of either
// side holds the flight on both and lets it go on both.
TEST_P(Commands, ANewGameAndThePauseHoldOnBothMachines) {
    NetDuel duel(14);
    NetMachine& m = GetParam().hostCommands ? duel.host : duel.joiner;
    NetMachine& other = GetParam().hostCommands ? duel.joiner : duel.host;
    if (!GetParam().hostCommands) PassTheTurnToTheJoiner(duel);
    ASSERT_TRUE(m.session.MayAim()) << m.game.lblStat.Caption;
    const unsigned games = m.game.GamesStarted;
    m.session.Run(net::Command::NewGame, [&m] { m.game.mnuMulti_Click(); });
    duel.deliver();
    EXPECT_EQ(m.game.GamesStarted, games + 1);
    EXPECT_EQ(other.game.GamesStarted, m.game.GamesStarted);
    EXPECT_TRUE(SameField(m.game, other.game));

    // Red starts every new game.
    Press(duel.host, vk::Up);
    Press(duel.host, vk::Space);
    duel.deliver();
    ASSERT_NE(other.game.Flying, kFalse);
    m.session.Run(net::Command::Pause, [&m] { m.game.mnuPause_Click(); });
    duel.deliver();
    EXPECT_FALSE(duel.host.game.tmTimer.Enabled);
    EXPECT_FALSE(duel.joiner.game.tmTimer.Enabled);
    m.session.Run(net::Command::Pause, [&m] { m.game.mnuPause_Click(); });
    duel.deliver();
    EXPECT_TRUE(duel.host.game.tmTimer.Enabled);
    EXPECT_TRUE(duel.joiner.game.tmTimer.Enabled);
    Land(duel.host);
    Land(duel.joiner);
    duel.deliver();
    EXPECT_TRUE(duel.host.endings.empty() && duel.joiner.endings.empty());
    EXPECT_TRUE(SameField(duel.host.game, duel.joiner.game));
}

INSTANTIATE_TEST_SUITE_P(BothSides, Commands,
                         testing::Values(CommandCase{.name = "Host", .hostCommands = true},
                                         CommandCase{.name = "Joiner", .hostCommands = false}),
                         CaseName());

// Both machines keep the same record of the inputs, in the same order.
TEST(Record, BothMachinesRecordTheSameInputsInTheSameOrder) {
    NetDuel duel(15, 1, 0);
    for (int i = 0; i < 4; ++i) {
        NetMachine& m = duel.host.game.IsRedTurn != kFalse ? duel.host : duel.joiner;
        Press(m, vk::Up);
        Press(m, vk::Left);
        if (i == 2) m.session.Run(net::Command::NewGame, [&m] { m.game.mnuMulti_Click(); });
        if (&m == &duel.host) {
            m.dialogs.script = [i](SetupDialog& dialog) {
                dialog.chkFire.Value = i % 4 == 0 ? 0 : 1;
                dialog.Command2_Click();
            };
            m.session.Run(net::Command::Setup, [&m] { m.game.mnuSetup_Click(); });
        }
        Press(m, vk::Space);
        duel.deliver();
        // Either side pauses the flight and lets it go on.
        NetMachine& pauser = i % 2 ? duel.host : duel.joiner;
        for (int toggle = 0; toggle < 2; ++toggle) {
            pauser.session.Run(net::Command::Pause, [&pauser] { pauser.game.mnuPause_Click(); });
            duel.deliver();
        }
        Land(duel.host);
        Land(duel.joiner);
        duel.deliver();
    }
    auto inputs = [](const net::Record& record) {
        std::vector<std::string> lines;
        for (const net::Entry& entry : record.entries)
            if (!std::holds_alternative<net::Digest>(entry.message)) lines.push_back(net::WriteEntry(entry));
        return lines;
    };
    const std::vector<std::string> host = inputs(duel.host.session.record());
    EXPECT_EQ(host, inputs(duel.joiner.session.record()));
    EXPECT_GE(host.size(), 20u);
    EXPECT_EQ(std::count_if(host.begin(), host.end(),
                            [](const std::string& line) { return line.find(" pause ") != std::string::npos; }),
              8);
    EXPECT_EQ(duel.host.session.record().entries.size(), duel.joiner.session.record().entries.size());
    // Each keeps the digests of both sides, each under its own side.
    for (NetMachine* m : {&duel.host, &duel.joiner}) {
        int red = 0;
        int blue = 0;
        for (const net::Entry& entry : m->session.record().entries)
            if (std::holds_alternative<net::Digest>(entry.message)) ++(entry.side == net::Side::Red ? red : blue);
        EXPECT_EQ(red, blue);
        EXPECT_GE(red, 4);
    }
    EXPECT_GE(std::count_if(host.begin(), host.end(),
                            [](const std::string& line) { return line.find(" rules ") != std::string::npos; }),
              2);
    // The record plays back, the pauses of either side in it.
    NetMachine viewer(net::Role::Replay, 5, 0);
    viewer.game.Enter([&viewer] { viewer.game.Form_Load(); });
    viewer.session.Replay(duel.host.session.record());
    for (int i = 0; i < 10 && viewer.endings.empty(); ++i) Land(viewer);
    ASSERT_EQ(viewer.endings.size(), 1u);
    EXPECT_EQ(viewer.endings[0].kind, Ending::Kind::ReplayDone) << viewer.endings[0].text;
}

struct DesyncCase {
    const char* name;
    std::string line;  // what red sends on its first turn, in form and in turn
    std::string says;
};

class Desyncs : public testing::TestWithParam<DesyncCase> {};

// A move that is in turn but cannot be what the other machine did is a desync, not a refusal.
TEST_P(Desyncs, AMoveThisGameCannotMakeIsADesync) {
    NetDuel duel(16);
    duel.joiner.session.Received(GetParam().line);
    ASSERT_EQ(duel.joiner.endings.size(), 1u);
    EXPECT_EQ(duel.joiner.endings[0].kind, Ending::Kind::Desync);
    EXPECT_NE(duel.joiner.endings[0].text.find(GetParam().says), std::string::npos) << duel.joiner.endings[0].text;
    EXPECT_EQ(duel.joiner.outbox.back(), "bye desync");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Desyncs,
    testing::Values(DesyncCase{.name = "FiredFromAnotherAngle", .line = "fire 0 10 400", .says = "míření"},
                    DesyncCase{.name = "FiredWithAnotherPower", .line = "fire 0 60 401", .says = "míření"}),
    CaseName());

// The peer's digests are held only as far as the inputs that wait for them reach, at most
// one of each turn, and never more than a few dozen.
TEST(Refusals, DigestsBeyondTheirTurnsOrBoundAreRefused) {
    for (const int digests : {64, 65}) {
        SCOPED_TRACE(digests);
        NetDuel duel(17);
        duel.joiner.depth = 1;
        for (int i = 0; i < 200; ++i) duel.joiner.session.Received("aim 0 " + std::to_string(i % 90) + " 300 0");
        for (int turn = 1; turn <= digests && duel.joiner.endings.empty(); ++turn)
            duel.joiner.session.Received("digest " + std::to_string(turn) + " 0123456789abcdef");
        EXPECT_EQ(duel.joiner.endings.size(), digests > 64 ? 1u : 0u);
    }
    {
        // One flight ahead is as far as a peer's digest may come before this machine's.
        NetDuel duel(17);
        duel.joiner.session.Received("digest 1 0123456789abcdef");
        EXPECT_TRUE(duel.joiner.endings.empty());
        duel.joiner.session.Received("digest 2 0123456789abcdef");
        EXPECT_EQ(duel.joiner.endings.size(), 1u);
    }
    for (const std::string line : {"digest 0 0123456789abcdef", "digest 1 0123456789abcdef"}) {
        NetDuel duel(17);
        duel.joiner.session.Received("digest 1 0123456789abcdef");
        duel.joiner.session.Received(line);
        ASSERT_EQ(duel.joiner.endings.size(), 1u) << line;
        EXPECT_EQ(duel.joiner.endings[0].kind, Ending::Kind::Refused);
    }
}

struct BeforeCase {
    const char* name;
    bool toHost;
    std::string line;
};

class BeforeTheStart : public testing::TestWithParam<BeforeCase> {};

// Before the game only the joiner's greeting reaches the host and only the host's start the
// joiner; anything else is refused and no game starts.
TEST_P(BeforeTheStart, OnlyTheGreetingAndTheStartAreTaken) {
    NetMachine m(GetParam().toHost ? net::Role::Host : net::Role::Joiner, 3, 0x5eed);
    m.game.Enter([&m] { m.game.Form_Load(); });
    const unsigned games = m.game.GamesStarted;
    m.session.Received(GetParam().line);
    ASSERT_EQ(m.endings.size(), 1u);
    EXPECT_EQ(m.endings[0].kind, Ending::Kind::Refused);
    EXPECT_FALSE(m.session.Running());
    EXPECT_EQ(m.game.GamesStarted, games);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BeforeTheStart,
    testing::Values(BeforeCase{.name = "StartToTheHost", .toHost = true, .line = "start 0 0 0000000000000001"},
                    BeforeCase{.name = "AimToTheHost", .toHost = true, .line = "aim 0 0 520 0"},
                    BeforeCase{.name = "GreetingToTheJoiner", .toHost = false, .line = "hello 1"},
                    BeforeCase{.name = "AimToTheJoiner", .toHost = false, .line = "aim 0 0 520 0"}),
    CaseName());

struct PauseCase {
    const char* name;
    std::string line;
    bool busy;     // a box is open on the joiner
    bool waiting;  // an input of the host waits there
    bool pauses;
};

class PauseMoments : public testing::TestWithParam<PauseCase> {};

// A pause holds the flight it names, and only while that flight flies and nothing waits
// before it; anywhere else only the time of a flight would hang on it, and it is dropped.
TEST_P(PauseMoments, APauseHoldsOnlyTheFlightItNames) {
    NetDuel duel(18);
    Press(duel.host, vk::Up);
    Press(duel.host, vk::Space);
    duel.deliver();
    ASSERT_NE(duel.joiner.game.Flying, kFalse);
    if (GetParam().busy) duel.joiner.depth = 1;
    if (GetParam().waiting) duel.joiner.session.Received("aim 1 10 300 0");
    duel.joiner.session.Received(GetParam().line);
    EXPECT_EQ(duel.joiner.game.tmTimer.Enabled, !GetParam().pauses);
    EXPECT_TRUE(duel.joiner.endings.empty());
    const auto& entries = duel.joiner.session.record().entries;
    EXPECT_EQ(!entries.empty() && std::holds_alternative<net::Pause>(entries.back().message), GetParam().pauses);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, PauseMoments,
    testing::Values(
        PauseCase{.name = "InItsFlight", .line = "pause 1 1", .busy = false, .waiting = false, .pauses = true},
        PauseCase{.name = "OfAnotherTurn", .line = "pause 2 1", .busy = false, .waiting = false, .pauses = false},
        PauseCase{.name = "GoingOnWhileGoingOn", .line = "pause 1 0", .busy = false, .waiting = false, .pauses = false},
        PauseCase{.name = "WithABoxOpen", .line = "pause 1 1", .busy = true, .waiting = false, .pauses = false},
        PauseCase{.name = "BehindAnInput", .line = "pause 1 1", .busy = true, .waiting = true, .pauses = false}),
    CaseName());

// Once the network game is over, nothing of the peer is taken, not even a pause of the
// flight now flying at one keyboard.
TEST(Faults, NothingOfThePeerIsTakenAfterTheEnd) {
    NetDuel duel(19);
    duel.host.session.Lost("Soupeř neodpovídá.");
    Press(duel.host, vk::Up);
    Press(duel.host, vk::Space);
    ASSERT_NE(duel.host.game.Flying, kFalse);
    const std::size_t sent = duel.host.outbox.size();
    for (const char* line : {"pause 1 1", "hello 1", "aim 1 10 300 0", "bye end"}) duel.host.session.Received(line);
    EXPECT_TRUE(duel.host.game.tmTimer.Enabled);
    // And nothing goes out: not the pause at this keyboard, nor the digest of the landing.
    duel.host.session.Run(net::Command::Pause, [&duel] { duel.host.game.mnuPause_Click(); });
    duel.host.session.Run(net::Command::Pause, [&duel] { duel.host.game.mnuPause_Click(); });
    Land(duel.host);
    EXPECT_EQ(duel.host.outbox.size(), sent);
    EXPECT_EQ(duel.host.endings.size(), 1u);
}

// The joiner's inputs that waited on the host when the connection went are not played at
// its keyboard afterwards.
TEST(Faults, WhatWaitedWhenTheConnectionWentIsDropped) {
    NetDuel duel(22);
    PassTheTurnToTheJoiner(duel);
    duel.host.depth = 1;  // a box open
    Press(duel.joiner, vk::Left);
    duel.deliver();
    const int angle = duel.host.game.scrAngle.Value();
    duel.host.session.Lost("Soupeř neodpovídá.");
    duel.host.depth = 0;
    duel.host.session.Settle();
    EXPECT_EQ(duel.host.game.scrAngle.Value(), angle);
    EXPECT_NE(duel.joiner.game.scrAngle.Value(), angle);
    // Nor once a joiner has come back.
    NetMachine back(net::Role::Joiner, 78, 0);
    back.game.Enter([&back] { back.game.Form_Load(); });
    ASSERT_TRUE(duel.host.session.Rejoin());
    back.session.Open();
    Deliver(back, duel.host);
    Deliver(duel.host, back);
    duel.host.session.Settle();
    EXPECT_EQ(duel.host.game.scrAngle.Value(), angle);
    EXPECT_EQ(duel.host.endings.size(), 1u);
}

// The host's settings dialog closed with the rules as they were sends nothing.
TEST(Rules, RulesLeftAsTheyWereAreNotSent) {
    NetDuel duel(25);
    duel.host.dialogs.script = [](SetupDialog& dialog) { dialog.Command2_Click(); };
    const std::size_t kept = duel.host.session.record().entries.size();
    duel.host.session.Run(net::Command::Setup, [&duel] { duel.host.game.mnuSetup_Click(); });
    EXPECT_TRUE(duel.host.outbox.empty());
    EXPECT_EQ(duel.host.session.record().entries.size(), kept);
}

// The barrel moved in a flight at the host's keyboard is a game no joiner can be given.
TEST(Faults, AimingInAFlightAtOneKeyboardEndsTheComeback) {
    NetDuel duel(23);
    duel.host.session.Lost("Soupeř neodpovídá.");
    Press(duel.host, vk::Space);
    ASSERT_NE(duel.host.game.Flying, kFalse);
    EXPECT_TRUE(duel.host.session.Keeping());
    Press(duel.host, vk::Left);
    EXPECT_FALSE(duel.host.session.Keeping());
    EXPECT_FALSE(duel.host.shared.Sharing());
}

struct ResumeCase {
    const char* name;
    std::vector<std::string> lines;  // to the joiner, after the start
    bool refused;
};

class Resumes : public testing::TestWithParam<ResumeCase> {};

// The game so far comes only as the first word after the start, at most 200,000 lines, and
// holds inputs and the host's digests only.
TEST_P(Resumes, TheGameSoFarIsTakenOnlyInItsPlaceAndForm) {
    NetDuel duel(20);
    for (const std::string& line : GetParam().lines) duel.joiner.session.Received(line);
    EXPECT_EQ(duel.joiner.endings.size(), GetParam().refused ? 1u : 0u);
    if (GetParam().refused && !duel.joiner.endings.empty()) {
        EXPECT_EQ(duel.joiner.endings[0].kind, Ending::Kind::Refused);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Resumes,
    testing::Values(
        ResumeCase{.name = "TheMostLines", .lines = {"resume 200000"}, .refused = false},
        ResumeCase{.name = "OneLineTooMany", .lines = {"resume 200001"}, .refused = true},
        ResumeCase{.name = "AfterAnInput", .lines = {"aim 0 10 300 0", "resume 1"}, .refused = true},
        ResumeCase{.name = "AnInputOfTheGameSoFar", .lines = {"resume 1", "red aim 0 10 300 0"}, .refused = false},
        ResumeCase{.name = "APauseInIt", .lines = {"resume 1", "red pause 0 1"}, .refused = true},
        ResumeCase{.name = "AGoodbyeInIt", .lines = {"resume 1", "red bye end"}, .refused = true},
        ResumeCase{
            .name = "TheJoinersDigestInIt", .lines = {"resume 1", "blue digest 1 0123456789abcdef"}, .refused = true},
        ResumeCase{.name = "ALineWithoutASide", .lines = {"resume 1", "aim 0 10 300 0"}, .refused = true}),
    CaseName());

// The last line of the game so far sets the catching up going at once.
TEST(Resume, TheCatchingUpStartsWithTheLastLine) {
    NetDuel duel(21);
    duel.joiner.session.Received("resume 2");
    duel.joiner.session.Received("red aim 0 10 300 0");
    EXPECT_NE(duel.joiner.game.scrAngle.Value(), 10);
    duel.joiner.session.Received("red aim 0 12 300 0");
    EXPECT_EQ(duel.joiner.game.scrAngle.Value(), 12);
    EXPECT_FALSE(duel.joiner.session.MayAim());
}

// A joiner whose connection went comes back, as a new program with the same code: it gets
// the game so far, the host's play at one keyboard in between included, catches up flight by
// flight, and both play on from where the game stands, scores kept.
TEST(Faults, AJoinerWhoComesBackCatchesUpAndPlaysOn) {
    NetDuel duel(10, 1, 0);
    for (int i = 0; i < 3; ++i) {
        NetMachine& m = duel.host.game.IsRedTurn != kFalse ? duel.host : duel.joiner;
        Press(m, vk::Up);
        Press(m, vk::Right);
        Shoot(duel, m);
    }
    duel.host.session.Lost("Soupeř neodpovídá.");
    ASSERT_EQ(duel.host.endings.size(), 1u);
    EXPECT_TRUE(duel.host.session.Keeping());
    // Both sides at the host's keyboard, a new game among them.
    for (int i = 0; i < 4; ++i) {
        Press(duel.host, i % 2 ? vk::PageUp : vk::Left);
        Press(duel.host, vk::Space);
        Land(duel.host);
    }
    duel.host.session.Run(net::Command::NewGame, [&duel] { duel.host.game.mnuMulti_Click(); });
    Press(duel.host, vk::Down);
    Press(duel.host, vk::Space);
    Land(duel.host);
    duel.host.outbox.clear();

    NetMachine back(net::Role::Joiner, 77, 0);
    back.game.Enter([&back] { back.game.Form_Load(); });
    ASSERT_TRUE(duel.host.session.Rejoin());
    back.session.Open();
    Deliver(back, duel.host);
    Deliver(duel.host, back);
    for (int i = 0; i < 50 && !back.session.MayAim() && back.endings.empty(); ++i) {
        Land(back);
        back.session.Settle();
        if (duel.host.game.IsRedTurn == kFalse) break;
    }
    for (int i = 0; i < 50 && back.game.GamesStarted != duel.host.game.GamesStarted; ++i) Land(back);
    for (const net::Ending& e : back.endings) ADD_FAILURE() << e.text;
    EXPECT_TRUE(SameField(back.game, duel.host.game));
    EXPECT_EQ(back.game.lblRedScore.Caption, duel.host.game.lblRedScore.Caption);
    EXPECT_EQ(net::FieldDigest(back.game), net::FieldDigest(duel.host.game));
    auto redDigests = [](const net::Record& record) {
        return std::count_if(record.entries.begin(), record.entries.end(), [](const net::Entry& e) {
            return e.side == net::Side::Red && std::holds_alternative<net::Digest>(e.message);
        });
    };
    EXPECT_EQ(redDigests(back.session.record()), redDigests(duel.host.session.record()));

    // And on they play, with digests compared again.
    for (int i = 0; i < 2; ++i) {
        NetMachine& m = duel.host.game.IsRedTurn != kFalse ? duel.host : back;
        Press(m, vk::Up);
        Press(m, vk::Space);
        Deliver(m, &m == &back ? duel.host : back);
        Land(duel.host);
        Land(back);
        Deliver(duel.host, back);
        Deliver(back, duel.host);
    }
    EXPECT_TRUE(back.endings.empty());
    EXPECT_EQ(duel.host.endings.size(), 1u);
    EXPECT_TRUE(SameField(back.game, duel.host.game));
}

// Nobody comes back to a game the host left for the computer.
TEST(Faults, NoComingBackOnceTheHostLeftTheGame) {
    NetDuel duel(11);
    duel.host.session.Lost("Soupeř neodpovídá.");
    duel.host.session.Run(net::Command::SinglePlayer, [&duel] { duel.host.game.mnuSingle_Click(); });
    EXPECT_FALSE(duel.host.session.Keeping());
    EXPECT_FALSE(duel.host.session.Rejoin());
}

// Digests that differ end the game on both sides, and the record says where.
TEST(Faults, DigestsThatDifferAreADesyncOnBothSides) {
    NetDuel duel(8);
    Press(duel.host, vk::Up);
    Press(duel.host, vk::Space);
    duel.deliver();
    // The joiner's field takes a pixel the host's does not have.
    duel.joiner.game.pctField.Box(2, 2, 4, 4, kPureRed);
    Land(duel.host);
    Land(duel.joiner);
    duel.deliver();
    duel.deliver();
    for (NetMachine* m : {&duel.host, &duel.joiner}) {
        ASSERT_EQ(m->endings.size(), 1u);
        EXPECT_EQ(m->endings[0].kind, Ending::Kind::Desync);
    }
    EXPECT_EQ(duel.host.endings[0].text, "Hry se rozešly po tahu 1.");
}

// A record plays back to the same digests, and one whose digest was changed stops there.
TEST(Replay, ARecordPlaysBackToTheSameDigestsAndStopsAtOneThatDiffers) {
    NetDuel duel(9, 1, 0);
    for (int i = 0; i < 4; ++i) {
        NetMachine& m = duel.host.game.IsRedTurn != kFalse ? duel.host : duel.joiner;
        Press(m, vk::Up);
        Press(m, vk::Left);
        Shoot(duel, m);
    }
    const std::string text = net::WriteRecord(duel.host.session.record());
    for (const bool tampered : {false, true}) {
        SCOPED_TRACE(tampered);
        std::string played = text;
        if (tampered) {
            const std::size_t at = played.find("digest 3 ");
            ASSERT_NE(at, std::string::npos);
            played[at + 9] = played[at + 9] == '0' ? '1' : '0';
        }
        const auto record = net::ReadRecord(played);
        ASSERT_TRUE(std::holds_alternative<net::Record>(record));
        NetMachine viewer(net::Role::Replay, 99, 0);
        viewer.game.Enter([&viewer] { viewer.game.Form_Load(); });
        viewer.session.Replay(std::get<net::Record>(record));
        EXPECT_FALSE(viewer.session.MayAim());
        for (int i = 0; i < 10 && viewer.endings.empty(); ++i) Land(viewer);
        ASSERT_EQ(viewer.endings.size(), 1u);
        if (tampered) {
            EXPECT_EQ(viewer.endings[0].kind, Ending::Kind::Desync);
            EXPECT_EQ(viewer.endings[0].text, "Záznam se od hry liší po tahu 3.");
        } else {
            EXPECT_EQ(viewer.endings[0].kind, Ending::Kind::ReplayDone);
            EXPECT_TRUE(SameField(viewer.game, duel.host.game));
        }
    }
}

// A pause in a record is only the time of its flight: a replay passes over it, whichever side
// made it.
TEST(Replay, PausesOfEitherSideArePassedOver) {
    NetDuel duel(24);
    for (NetMachine* shooter : {&duel.host, &duel.joiner}) {
        ASSERT_EQ(shooter->game.IsRedTurn != kFalse, shooter == &duel.host);
        shooter->session.Input([shooter] { shooter->game.scrPower.Set(120); });
        Press(*shooter, vk::Space);
        duel.deliver();
        // The side that fired pauses its own flight and lets it go on.
        for (int toggle = 0; toggle < 2; ++toggle) {
            shooter->session.Run(net::Command::Pause, [shooter] { shooter->game.mnuPause_Click(); });
            duel.deliver();
        }
        Land(duel.host);
        Land(duel.joiner);
        duel.deliver();
    }
    NetMachine viewer(net::Role::Replay, 6, 0);
    viewer.game.Enter([&viewer] { viewer.game.Form_Load(); });
    viewer.session.Replay(duel.host.session.record());
    for (int i = 0; i < 10 && viewer.endings.empty(); ++i) Land(viewer);
    ASSERT_EQ(viewer.endings.size(), 1u);
    EXPECT_EQ(viewer.endings[0].kind, Ending::Kind::ReplayDone) << viewer.endings[0].text;
}

// A record the GCC build wrote replays to the same digests in whichever build runs this.
TEST(Replay, ARecordOfTheGccBuildReplaysToItsDigests) {
    std::ifstream file(DUNIVO_RECORDS_DIR "/gcc_duel.record");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto record = net::ReadRecord(text);
    ASSERT_TRUE(std::holds_alternative<net::Record>(record));
    NetMachine viewer(net::Role::Replay, 1, 0);
    viewer.game.Enter([&viewer] { viewer.game.Form_Load(); });
    viewer.session.Replay(std::get<net::Record>(record));
    for (int i = 0; i < 100 && viewer.endings.empty(); ++i) Land(viewer);
    ASSERT_EQ(viewer.endings.size(), 1u);
    EXPECT_EQ(viewer.endings[0].kind, Ending::Kind::ReplayDone) << viewer.endings[0].text;
    EXPECT_EQ(viewer.game.lblRedScore.Caption, "1");
}

}  // namespace
}  // namespace dunivo::test
