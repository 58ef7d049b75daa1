// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHostAddress>
#include <QSignalSpy>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QString>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "case_name.h"
#include "network/host.h"
#include "network/joiner.h"
#include "network/link.h"
#include "network_peers.h"

// Who the host lets in: only a peer with the code, one at a time, a few wrong tries at most,
// and the same peer again for a while after its link was lost.
namespace dunivo::test {
namespace {

using namespace std::chrono_literals;
using ui::network::Host;
using ui::network::HostTiming;
using ui::network::JoinerTiming;

class Hosting : public ::testing::Test {
protected:
    void open(HostTiming timing = {}) {
        host_ = std::make_unique<Host>(kCode, 0, timing);
        atHost_.watch(*host_);
        ASSERT_TRUE(host_->listen());
        port_ = host_->port();
    }
    // A joiner with the right code that is in.
    std::unique_ptr<WatchedJoiner> play() {
        auto joiner = std::make_unique<WatchedJoiner>();
        const std::size_t before = atHost_.joined.size();
        joiner->join("127.0.0.1", host_->port());
        EXPECT_NE(joiner->link(), nullptr);
        EXPECT_TRUE(WaitUntil([&] { return atHost_.joined.size() == before + 1; }));
        return joiner;
    }

    std::unique_ptr<Host> host_;
    // Where it listened, also once it no longer does.
    quint16 port_ = 0;
    Attempts atHost_;
};

struct RefusalCase {
    const char* name;
    bool firstPlays;
    // What the unwanted peer does; returns what it was told, if it is a joiner.
    std::function<QString(quint16 port)> attempt;
    QString hostSays;
    QString joinerIsTold;
};

class Refusals : public Hosting, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, AnUnwantedPeerIsTurnedAwayAndReadsNothingOfTheGame) {
    open();
    std::unique_ptr<WatchedJoiner> first;
    Heard atFirst;
    if (GetParam().firstPlays) {
        first = play();
        atFirst.listen(atHost_.joined.front());
    }
    const std::size_t joinedBefore = atHost_.joined.size();
    EXPECT_EQ(GetParam().attempt(host_->port()), GetParam().joinerIsTold);
    ASSERT_TRUE(WaitUntil([&] { return !atHost_.turnedAway.empty(); }));
    EXPECT_EQ(atHost_.turnedAway, std::vector<QString>{GetParam().hostSays});
    EXPECT_EQ(atHost_.joined.size(), joinedBefore);
    if (first) {
        EXPECT_TRUE(first->link()->send("still here"));
        ASSERT_TRUE(WaitUntil([&] { return !atFirst.lines.empty(); }));
        EXPECT_TRUE(atFirst.lost.empty());
    }
}

QString Join(quint16 port, const std::string& code) {
    WatchedJoiner joiner;
    joiner.join("127.0.0.1", port, code);
    return joiner.attempts.turnedAway.empty() ? QString() : joiner.attempts.turnedAway.front();
}

// A client that speaks no TLS and sends a line of the game straight away.
QString PlainClient(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(socket.waitForConnected(5000));
    socket.write("fire\n");
    EXPECT_TRUE(WaitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    return {};
}

// clang-format off
// A client that starts a TLS record and leaves before it ends.
QString LeavesMidway(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(socket.waitForConnected(5000));
    socket.write(QByteArray("\x16\x03\x01\x00\x40", 5));
    EXPECT_TRUE(socket.waitForBytesWritten(5000));
    QTest::qWait(20);
    socket.close();
    return {};
}

// A client with the right key that offers only a suite of the bare key, which a recording
// would let be tested against guesses.
QString BareKeySuite(quint16 port) {
    RawTlsPeer peer;
    QSslConfiguration configuration = ui::network::TlsConfiguration();
    configuration.setCiphers({QSslCipher("PSK-AES128-GCM-SHA256")});
    peer.start(port, configuration);
    EXPECT_TRUE(WaitUntil([&] { return peer.socket().state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_FALSE(peer.socket().isEncrypted());
    return {};
}

// An ordinary TLS client, as a browser would be, that knows nothing of the key.
QString TlsWithoutAKey(quint16 port) {
    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    EXPECT_TRUE(WaitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_FALSE(socket.isEncrypted());
    return {};
}

INSTANTIATE_TEST_SUITE_P(, Refusals, ::testing::Values(
    RefusalCase{.name = "WrongCode", .firstPlays = false, .attempt = [](quint16 port) { return Join(port, kOtherCode); },
                .hostSays = "Někdo se pokusil připojit se špatným kódem.", .joinerIsTold = "Špatný kód."},
    RefusalCase{.name = "PlainTcpClient", .firstPlays = false, .attempt = PlainClient,
                .hostSays = "Připojit se pokusil program, který není hrou.", .joinerIsTold = ""},
    RefusalCase{.name = "TlsClientWithoutAKey", .firstPlays = false, .attempt = TlsWithoutAKey,
                .hostSays = "Připojit se pokusil program, který není hrou.", .joinerIsTold = ""},
    RefusalCase{.name = "BareKeySuite", .firstPlays = false, .attempt = BareKeySuite,
                .hostSays = "Připojit se pokusil program, který není hrou.", .joinerIsTold = ""},
    RefusalCase{.name = "LeavesMidway", .firstPlays = false, .attempt = LeavesMidway,
                .hostSays = "Pokus o připojení se přerušil před ověřením.", .joinerIsTold = ""},
    RefusalCase{.name = "SecondJoinerWhileOnePlays", .firstPlays = true, .attempt = [](quint16 port) { return Join(port, kCode); },
                .hostSays = "Hra už má soupeře; další pokus o připojení byl odmítnut.", .joinerIsTold = "Hostitel odmítl připojení."}),
    CaseName());
// clang-format on

TEST_F(Hosting, AHandshakeThatDoesNotFinishInTimeIsDropped) {
    open(HostTiming{.handshake = 50ms});
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, host_->port());
    // Well before the server's own default of five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !atHost_.turnedAway.empty(); }, 2000));
    EXPECT_EQ(atHost_.turnedAway, std::vector<QString>{"Pokus o připojení nedokončil ověření včas."});
    EXPECT_TRUE(WaitUntil([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(host_->isListening());
}

struct LockCase {
    const char* name;
    std::function<QString(quint16 port)> attempt;
};

class Locking : public Hosting, public ::testing::WithParamInterface<LockCase> {};

TEST_P(Locking, FiveFailedHandshakesLockTheGameEvenAgainstTheRightCode) {
    open(HostTiming{.handshake = 10s});
    QSignalSpy locked(host_.get(), &Host::locked);
    // One that waits in its handshake meanwhile is let go when the game locks.
    QTcpSocket waiting;
    waiting.connectToHost(QHostAddress::LocalHost, port_);
    ASSERT_TRUE(waiting.waitForConnected(5000));
    for (int i = 1; i <= Host::kTries; ++i) {
        GetParam().attempt(port_);
        ASSERT_TRUE(WaitUntil([&] { return atHost_.turnedAway.size() >= std::size_t(i); }));
        EXPECT_EQ(locked.count(), i == Host::kTries ? 1 : 0) << "after " << i;
    }
    EXPECT_FALSE(host_->isListening());
    EXPECT_TRUE(QTest::qWaitFor([&] { return waiting.state() == QAbstractSocket::UnconnectedState; }, 1000));
    ASSERT_EQ(atHost_.turnedAway.size(), std::size_t(Host::kTries + 1));
    EXPECT_EQ(atHost_.turnedAway.back(), "Hra už další pokusy o připojení nepřijímá.");
    EXPECT_EQ(Join(port_, kCode), "Hra nenalezena.");
    EXPECT_FALSE(Findable(port_));
    EXPECT_TRUE(atHost_.joined.empty());
    EXPECT_FALSE(host_->listen());
}

INSTANTIATE_TEST_SUITE_P(, Locking,
                         ::testing::Values(LockCase{.name = "WrongCodes",
                                                    .attempt = [](quint16 port) { return Join(port, kOtherCode); }},
                                           LockCase{.name = "PlainTcpClients", .attempt = PlainClient}),
                         CaseName());

TEST_F(Hosting, FourWrongCodesStillLetTheRightOneIn) {
    open();
    for (int i = 1; i < Host::kTries; ++i) EXPECT_EQ(Join(host_->port(), kOtherCode), "Špatný kód.");
    const auto joiner = play();
    EXPECT_TRUE(host_->isListening());
}

TEST_F(Hosting, OfTwoJoinersAtOnceOnePlaysAndTheOtherIsTurnedAway) {
    open();
    WatchedJoiner one;
    WatchedJoiner other;
    one.joiner.connectTo("127.0.0.1", host_->port(), kCode);
    other.joiner.connectTo("127.0.0.1", host_->port(), kCode);
    ASSERT_TRUE(WaitUntil([&] { return one.attempts.settled() && other.attempts.settled(); }));
    EXPECT_EQ(one.attempts.joined.size() + other.attempts.joined.size(), 1u);
    const Attempts& second = one.link() ? other.attempts : one.attempts;
    EXPECT_EQ(second.turnedAway, std::vector<QString>{"Hostitel odmítl připojení."});
    EXPECT_EQ(atHost_.joined.size(), 1u);
    EXPECT_EQ(atHost_.turnedAway, std::vector<QString>{"Hra už má soupeře; další pokus o připojení byl odmítnut."});
}

TEST_F(Hosting, AHostThatGoesDuringAHandshakeTellsNobody) {
    open();
    QTcpSocket waiting;
    waiting.connectToHost(QHostAddress::LocalHost, host_->port());
    ASSERT_TRUE(waiting.waitForConnected(5000));
    QTest::qWait(20);
    host_.reset();
    EXPECT_TRUE(atHost_.turnedAway.empty());
}

TEST_F(Hosting, ALostPeerMayComeBackWithinTheWindowAndThenPlaysOn) {
    open(HostTiming{.rejoinWindow = 500ms});
    QSignalSpy closed(host_.get(), &Host::rejoinWindowClosed);
    auto joiner = play();
    joiner->link()->close("Výpadek.");
    ASSERT_TRUE(WaitUntil([&] { return !atHost_.joined.front()->isOpen(); }));
    EXPECT_TRUE(Findable(host_->port()));
    const auto back = play();
    ASSERT_EQ(atHost_.joined.size(), 2u);
    EXPECT_TRUE(atHost_.joined.back()->isOpen());
    EXPECT_TRUE(atHost_.turnedAway.empty());
    // The window is over once the peer is back: a third comer is a second opponent, even
    // after the window would have closed.
    QTest::qWait(600);
    EXPECT_EQ(Join(host_->port(), kCode), "Hostitel odmítl připojení.");
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(host_->isListening());
}

TEST_F(Hosting, AfterTheWindowTheHostStopsWaiting) {
    open(HostTiming{.rejoinWindow = 30ms});
    QSignalSpy closed(host_.get(), &Host::rejoinWindowClosed);
    auto joiner = play();
    joiner->link()->close("Výpadek.");
    ASSERT_TRUE(WaitUntil([&] { return closed.count() == 1; }));
    EXPECT_FALSE(host_->isListening());
    EXPECT_EQ(Join(port_, kCode), "Hra nenalezena.");
    EXPECT_FALSE(Findable(port_));
    EXPECT_EQ(atHost_.joined.size(), 1u);
    // Once.
    QTest::qWait(100);
    EXPECT_EQ(closed.count(), 1);
}

// The rules a player meets: five tries, five seconds to prove the code, a minute to come
// back, a ping after three quiet seconds and a lost peer after ten.
TEST(HostRules, AreTheGamesDefaults) {
    EXPECT_EQ(Host::kTries, 5);
    EXPECT_EQ(HostTiming{}.handshake, 5s);
    EXPECT_EQ(HostTiming{}.rejoinWindow, 60s);
    EXPECT_EQ(ui::network::JoinerTiming{}.handshake, 5s);
    EXPECT_EQ(ui::network::LinkTiming{}.ping, 3s);
    EXPECT_EQ(ui::network::LinkTiming{}.silence, 10s);
}

TEST(HostAddresses, AreWhatAnotherMachineCouldReachOrElseLoopback) {
    const QList<QHostAddress> addresses = Host::addresses();
    ASSERT_FALSE(addresses.isEmpty());
    const bool onlyLoopback = addresses == QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)};
    for (const QHostAddress& address : addresses) {
        EXPECT_TRUE(onlyLoopback || (!address.isLoopback() && !address.isLinkLocal()))
            << address.toString().toStdString();
    }
}

// What stands at the address instead of a game: nothing, a server that says nothing, and one
// that speaks no TLS.
struct NoGameCase {
    const char* name;
    bool listening;
    QByteArray says;
    std::chrono::milliseconds deadline;
    QString joinerIsTold;
};

class NoGame : public ::testing::TestWithParam<NoGameCase> {};

TEST_P(NoGame, TheJoinerSaysWhatItFound) {
    QTcpServer server;
    std::unique_ptr<QTcpSocket> accepted;
    quint16 port = FreePort();
    if (GetParam().listening) {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        port = server.serverPort();
    }
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        accepted.reset(server.nextPendingConnection());
        accepted->write(GetParam().says);
    });
    WatchedJoiner joiner(JoinerTiming{.handshake = GetParam().deadline});
    joiner.join("127.0.0.1", port);
    EXPECT_EQ(joiner.attempts.turnedAway, std::vector<QString>{GetParam().joinerIsTold});
    EXPECT_TRUE(joiner.attempts.joined.empty());
    // Nothing of the attempt stays, not even its deadline.
    if (GetParam().deadline < 1s) QTest::qWait(int((GetParam().deadline + 50ms).count()));
    EXPECT_EQ(joiner.attempts.turnedAway.size(), 1u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(joiner.joiner.findChildren<QSslSocket*>().isEmpty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, NoGame, ::testing::Values(
    NoGameCase{.name = "NothingListens", .listening = false, .says = "", .deadline = 100ms, .joinerIsTold = "Hra nenalezena."},
    NoGameCase{.name = "ServerSaysNothing", .listening = true, .says = "", .deadline = 50ms, .joinerIsTold = "Hostitel neodpovídá."},
    NoGameCase{.name = "ServerSpeaksNoTls", .listening = true, .says = "HTTP/1.1 400 Bad Request\r\n\r\n", .deadline = 5s, .joinerIsTold = "Na adrese neběží hra."}),
    CaseName());
// clang-format on

TEST(Joining, ANewAttemptReplacesTheOneUnderWay) {
    Host host(kCode, 0);
    ASSERT_TRUE(host.listen());
    WatchedJoiner joiner(JoinerTiming{.handshake = 300ms});
    // Nothing listens there: the refusal that would come is never told.
    joiner.joiner.connectTo("127.0.0.1", FreePort(), kCode);
    joiner.join("127.0.0.1", host.port());
    ASSERT_NE(joiner.link(), nullptr);
    // Past the deadline, which ended with the handshake.
    QTest::qWait(400);
    EXPECT_TRUE(joiner.attempts.turnedAway.empty());
    EXPECT_TRUE(joiner.link()->isOpen());
}

}  // namespace
}  // namespace dunivo::test
