// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QSslCipher>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "case_name.h"
#include "network/finder.h"
#include "network/host.h"
#include "network/joiner.h"
#include "network/link.h"
#include "network_peers.h"

// One link between a host and a joiner in this process: lines both ways, the framing that
// keeps a peer from flooding us, and the heartbeat that notices a silent one.
namespace dunivo::test {
namespace {

using ui::network::Host;
using ui::network::HostTiming;
using ui::network::JoinerTiming;
using ui::network::Link;
using ui::network::LinkTiming;

class Loopback : public ::testing::TestWithParam<const char*> {};

TEST_P(Loopback, TheRightCodeJoinsAndLinesGoBothWaysOverTheAgreedCipher) {
    JoinedPair pair(GetParam());
    WatchedJoiner& joiner = pair.joiner;
    ASSERT_NE(joiner.link(), nullptr);
    Link* hostLink = pair.hostLink();
    ASSERT_NE(hostLink, nullptr);
    Heard atHostEnd;
    Heard atJoinerEnd;
    atHostEnd.listen(hostLink);
    atJoinerEnd.listen(joiner.link());

    const std::string longest(Link::kMaxLine, 'x');
    EXPECT_TRUE(joiner.link()->send("aim 45 300"));
    EXPECT_TRUE(joiner.link()->send(""));
    EXPECT_TRUE(joiner.link()->send(longest));
    EXPECT_TRUE(hostLink->send("seed 17"));
    ASSERT_TRUE(WaitUntil([&] { return atHostEnd.lines.size() == 3 && atJoinerEnd.lines.size() == 1; }));
    EXPECT_EQ(atHostEnd.lines, (std::vector<std::string>{"aim 45 300", "", longest}));
    EXPECT_EQ(atJoinerEnd.lines, (std::vector<std::string>{"seed 17"}));
    EXPECT_TRUE(pair.atHost.turnedAway.empty());
    for (const Link* link : {hostLink, joiner.link()}) {
        EXPECT_EQ(link->socket().sessionCipher().name(), "ECDHE-PSK-CHACHA20-POLY1305");
        EXPECT_EQ(link->socket().sessionProtocol(), QSsl::TlsV1_2);
    }
}

INSTANTIATE_TEST_SUITE_P(, Loopback, ::testing::Values("127.0.0.1", "::1"),
                         [](const auto& info) { return std::string(info.index == 0 ? "IPv4" : "IPv6"); });

// Two machines derive the key on their own, each from the digits, so it must never change
// between versions that play together.
TEST(NetworkKey, IsTheHashOfTheContextAndTheDigits) {
    EXPECT_EQ(ui::network::PreSharedKey("314159265358979").toHex(),
              "18bc7744bcc15a71f9a23b4a67fe4421ea9f60f812823e37392a8c25127f08d0");
    EXPECT_NE(ui::network::PreSharedKey(kCode), ui::network::PreSharedKey(kOtherCode));
}

// What two machines of different builds must agree on.
TEST(NetworkProtocol, KeepsItsPortsIdentityAndAskingInterval) {
    EXPECT_EQ(ui::network::kGamePort, 47310);
    EXPECT_EQ(ui::network::kFinderPort, 47311);
    EXPECT_STREQ(ui::network::kPskIdentity, "dunivo-1");
    EXPECT_EQ(ui::network::kAskInterval, std::chrono::seconds(2));
}

TEST(NetworkCiphers, OnlyEphemeralKeyExchangesWithSealedRecordsAreOffered) {
    const QList<QSslCipher> ciphers = ui::network::TlsConfiguration().ciphers();
    ASSERT_FALSE(ciphers.isEmpty());
    for (const QSslCipher& cipher : ciphers) {
        EXPECT_TRUE(cipher.name().startsWith("ECDHE-PSK-")) << cipher.name().toStdString();
        EXPECT_FALSE(cipher.name().contains("-CBC-")) << cipher.name().toStdString();
    }
}

// A host with a link to a raw TLS peer, which writes what a test gives it.
class RawPeer : public ::testing::Test {
protected:
    void open(LinkTiming timing = {}) {
        host_ = std::make_unique<Host>(kCode, 0, HostTiming{.link = timing});
        attempts_.watch(*host_);
        ASSERT_TRUE(host_->listen());
        peer_.connect(host_->port());
        ASSERT_TRUE(WaitUntil([&] { return !attempts_.joined.empty(); }));
        link_ = attempts_.joined.front();
        heard_.listen(link_);
    }

    std::unique_ptr<Host> host_;
    Attempts attempts_;
    RawTlsPeer peer_;
    Link* link_ = nullptr;
    Heard heard_;
};

struct FramingCase {
    const char* name;
    QByteArray bytes;
    std::vector<std::string> lines;
    bool cutOff;
};

std::vector<std::string> Repeated(const std::vector<std::string>& lines, int times) {
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), lines.begin(), lines.end());
    return all;
}

class Framing : public RawPeer, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(Framing, WholeLinesPassAndALineTooLongCutsThePeerOff) {
    open();
    peer_.write(GetParam().bytes);
    // A line that ends the bytes shows everything was read.
    if (!GetParam().cutOff) peer_.write("end\n");
    ASSERT_TRUE(
        WaitUntil([&] { return !heard_.lost.empty() || (!heard_.lines.empty() && heard_.lines.back() == "end"); }));
    std::vector<std::string> lines = heard_.lines;
    if (!GetParam().cutOff) lines.pop_back();
    EXPECT_EQ(lines, GetParam().lines);
    if (GetParam().cutOff) {
        EXPECT_EQ(heard_.lost, std::vector<QString>{"Příliš dlouhá zpráva."});
        EXPECT_FALSE(link_->isOpen());
        EXPECT_TRUE(WaitUntil([&] { return peer_.socket().state() == QAbstractSocket::UnconnectedState; }));
    } else {
        EXPECT_TRUE(heard_.lost.empty());
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, Framing, ::testing::Values(
    FramingCase{.name = "Longest", .bytes = QByteArray(100, 'a') + '\n', .lines = {std::string(100, 'a')}, .cutOff = false},
    FramingCase{.name = "OneByteTooLong", .bytes = QByteArray(101, 'a'), .lines = {}, .cutOff = true},
    FramingCase{.name = "TooLongAfterAGoodLine", .bytes = "fire\n" + QByteArray(101, 'a') + '\n', .lines = {"fire"}, .cutOff = true},
    FramingCase{.name = "FloodWithoutNewline", .bytes = QByteArray(64 * 1024, 'a'), .lines = {}, .cutOff = true},
    FramingCase{.name = "ManyLinesInOneRecord", .bytes = QByteArray("a\nbb\nccc\n").repeated(50), .lines = Repeated({"a", "bb", "ccc"}, 50), .cutOff = false},
    FramingCase{.name = "PingsAreSwallowed", .bytes = "ping\nshot\nping\n", .lines = {"shot"}, .cutOff = false}),
    CaseName());
// clang-format on

TEST_F(RawPeer, ALineArrivesWholeWhenItCameInPieces) {
    open();
    // However fast the peer writes, the socket holds a bounded amount of it.
    EXPECT_GT(link_->socket().readBufferSize(), 0);
    for (const QByteArray& piece :
         {QByteArray("pow"), QByteArray("er 300"), QByteArray("\n"), QByteArray(100, 'x'), QByteArray("\n")}) {
        peer_.write(piece);
        ASSERT_TRUE(peer_.socket().flush());
        QTest::qWait(10);
    }
    ASSERT_TRUE(WaitUntil([&] { return heard_.lines.size() == 2 || !heard_.lost.empty(); }));
    EXPECT_EQ(heard_.lines, (std::vector<std::string>{"power 300", std::string(100, 'x')}));
    EXPECT_TRUE(heard_.lost.empty());
}

TEST_F(RawPeer, NothingIsPassedOnOnceTheGameHasClosedTheLinkOverALine) {
    open();
    QObject::connect(link_, &Link::received, link_, [this](const std::string& line) {
        if (line == "quit") link_->close("Konec hry.");
    });
    peer_.write("quit\nafter\n");
    ASSERT_TRUE(WaitUntil([&] { return !heard_.lost.empty(); }));
    QTest::qWait(20);
    EXPECT_EQ(heard_.lines, std::vector<std::string>{"quit"});
}

TEST_F(RawPeer, SendRefusesWhatIsNotOneLineAndEverythingOnceClosed) {
    open(LinkTiming{.ping = std::chrono::milliseconds(10), .silence = std::chrono::seconds(10)});
    const QTimer* heartbeat = link_->findChild<QTimer*>();
    ASSERT_NE(heartbeat, nullptr);
    EXPECT_TRUE(heartbeat->isActive());
    EXPECT_FALSE(link_->send(std::string(Link::kMaxLine + 1, 'x')));
    EXPECT_FALSE(link_->send("two\nlines"));
    link_->close("Konec hry.");
    link_->close("Podruhé.");
    EXPECT_EQ(heard_.lost, std::vector<QString>{"Konec hry."});
    EXPECT_FALSE(link_->send("late"));
    // A closed link wakes nothing, however soon a ping would have been due.
    EXPECT_FALSE(heartbeat->isActive());
    QTest::qWait(30);
    EXPECT_FALSE(heartbeat->isActive());
    peer_.socket().readAll();
    ASSERT_TRUE(WaitUntil([&] { return peer_.socket().state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(RawPeer, APeerThatSaysNothingIsLostOnceItHasBeenSilentTooLong) {
    open(LinkTiming{.ping = std::chrono::milliseconds(10), .silence = std::chrono::milliseconds(100)});
    ASSERT_TRUE(WaitUntil([&] { return !heard_.lost.empty(); }));
    EXPECT_EQ(heard_.lost, std::vector<QString>{"Soupeř neodpovídá."});
    // The host pinged it meanwhile.
    EXPECT_TRUE(peer_.socket().readAll().startsWith("ping\n"));
}

TEST_F(RawPeer, AnEndThatKeepsSendingNeverPings) {
    // The pings far apart against the lines, so that a loaded machine's delays do not let one in.
    open(LinkTiming{.ping = std::chrono::milliseconds(150), .silence = std::chrono::seconds(10)});
    QByteArray heard;
    QObject::connect(&peer_.socket(), &QSslSocket::readyRead, [&] { heard += peer_.socket().readAll(); });
    for (int i = 0; i < 20; ++i) {
        link_->send("aim");
        QTest::qWait(10);
    }
    ASSERT_TRUE(WaitUntil([&] { return heard.count("aim\n") == 20; }));
    EXPECT_FALSE(heard.contains("ping"));
    // Once quiet, it pings.
    ASSERT_TRUE(WaitUntil([&] { return heard.contains("ping\n"); }));
}

// Without pings, so that only the silence wakes the link: it is lost a silence after the
// peer's last word, not a silence after the moment it last looked.
TEST_F(RawPeer, APeerIsLostASilenceAfterItsLastWord) {
    open(LinkTiming{.ping = std::chrono::hours(1), .silence = std::chrono::milliseconds(200)});
    QTest::qWait(100);
    peer_.write("aim\n");
    ASSERT_TRUE(WaitUntil([&] { return !heard_.lines.empty(); }));
    // Lost about 300 ms in; one who waited a silence from its first look would go on to 500.
    QTest::qWait(300);
    EXPECT_EQ(heard_.lost, std::vector<QString>{"Soupeř neodpovídá."});
}

TEST(Heartbeat, TwoIdleEndsKeepEachOtherAliveWithPingsTheyNeverPassOn) {
    // A silence long against the pings, so that a loaded machine's delays are not taken for one.
    const LinkTiming quick{.ping = std::chrono::milliseconds(10), .silence = std::chrono::milliseconds(250)};
    JoinedPair pair("127.0.0.1", HostTiming{.link = quick}, JoinerTiming{.link = quick});
    ASSERT_NE(pair.joiner.link(), nullptr);
    ASSERT_NE(pair.hostLink(), nullptr);
    Heard atHostEnd;
    Heard atJoinerEnd;
    atHostEnd.listen(pair.hostLink());
    atJoinerEnd.listen(pair.joiner.link());
    // Two silences' worth of idling.
    QTest::qWait(600);
    for (const Heard* end : {&atHostEnd, &atJoinerEnd}) {
        EXPECT_TRUE(end->lost.empty());
        EXPECT_TRUE(end->lines.empty());
    }
}

class Ends : public ::testing::TestWithParam<bool> {};

TEST_P(Ends, WhenOneEndClosesTheOtherLosesTheLinkAndNothingElseIsSaid) {
    JoinedPair pair;
    ASSERT_NE(pair.hostLink(), nullptr);
    Link* closing = GetParam() ? pair.hostLink() : pair.joiner.link();
    Link* other = GetParam() ? pair.joiner.link() : pair.hostLink();
    Heard atClosing;
    Heard atOther;
    atClosing.listen(closing);
    atOther.listen(other);
    closing->close("Hráč odešel.");
    ASSERT_TRUE(WaitUntil([&] { return !atOther.lost.empty(); }));
    EXPECT_EQ(atOther.lost, std::vector<QString>{"Spojení se soupeřem se přerušilo."});
    EXPECT_EQ(atClosing.lost, std::vector<QString>{"Hráč odešel."});
    QTest::qWait(20);
    EXPECT_TRUE(pair.joiner.attempts.turnedAway.empty());
    EXPECT_TRUE(pair.atHost.turnedAway.empty());
}

INSTANTIATE_TEST_SUITE_P(, Ends, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "HostCloses" : "JoinerCloses"); });

// What an end sends last as its program goes (a goodbye) reaches the other end, though no
// event loop runs again to send it: the end's objects are gone at once.
TEST(LastWords, TheLastLineBeforeTheProgramGoesArrives) {
    JoinedPair pair;
    ASSERT_TRUE(pair.hostLink() != nullptr && pair.joiner.link() != nullptr);
    Heard atJoiner;
    atJoiner.listen(pair.joiner.link());
    Link* closing = pair.hostLink();
    ASSERT_TRUE(closing->send("bye end"));
    closing->close("Konec.");
    pair.host.reset();
    EXPECT_TRUE(WaitUntil([&] { return !atJoiner.lines.empty(); }));
    EXPECT_EQ(atJoiner.lines, std::vector<std::string>{"bye end"});
}

}  // namespace
}  // namespace dunivo::test
