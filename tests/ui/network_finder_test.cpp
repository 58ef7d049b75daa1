// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QString>
#include <QUdpSocket>
#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

#include "case_name.h"
#include "network/finder.h"
#include "network/host.h"
#include "network_peers.h"

// Finding a waiting host from this machine.
namespace dunivo::test {
namespace {

using namespace std::chrono_literals;
using ui::network::Finder;
using ui::network::Host;

// Runs the finder and the host's answering side over real UDP sockets on this machine. Questions
// and answers arrive through the Qt event loop, so the tests wait for them and then wait a little
// longer to show that nothing more comes. Sightings keeps what a finder reports for one port,
// Questions listens in a host's place, and the Responders cases put their questions from a plain
// socket.
struct Sighting {
    QString name;
    QHostAddress address;
    quint16 port;
};

// What a finder saw of the host on `port`, among other games that may be waiting on this
// machine meanwhile.
struct Sightings {
    // The slot keeps a pointer to this object, so a Sightings must not be copied or moved while
    // the finder can still report.
    explicit Sightings(Finder& finder, quint16 port) {
        QObject::connect(&finder, &Finder::found, &finder,
                         [this, port](QString name, QHostAddress address, quint16 answeredPort) {
                             if (answeredPort == port) seen.push_back({name, address, answeredPort});
                         });
    }
    std::vector<Sighting> seen;
};

// A host on this machine answers from each of its addresses that the question reached.
TEST(Finder, FindsAWaitingHostOnThisMachineOnceAnAddressHoweverOftenItAsks) {
    Host host(kCode, 0);
    ASSERT_TRUE(host.listen());
    // At 10 ms between rounds, the 50 ms wait below leaves time for several more questions, and
    // the count for loopback must still be 1.
    Finder finder(ui::network::kFinderPort, 10ms);
    Sightings sightings(finder, host.port());
    ASSERT_TRUE(finder.start());
    const auto seenOnLoopback = [&] {
        return std::count_if(sightings.seen.begin(), sightings.seen.end(), [](const Sighting& sighting) {
            return sighting.address == QHostAddress(QHostAddress::LocalHost);
        });
    };
    ASSERT_TRUE(WaitUntil([&] { return seenOnLoopback() > 0; }));
    QTest::qWait(50);
    EXPECT_EQ(seenOnLoopback(), 1);
    std::set<QString> addresses;
    for (const Sighting& sighting : sightings.seen) {
        // The second value is false when the address is already in the set, so a repeated one
        // fails and is named.
        EXPECT_TRUE(addresses.insert(sighting.address.toString()).second) << sighting.address.toString().toStdString();
        EXPECT_EQ(sighting.name, sightings.seen.front().name);
    }
    // The wait for loopback has shown that there is at least one sighting, so front() is valid.
    EXPECT_FALSE(sightings.seen.front().name.isEmpty());
}

TEST(Finder, AHostWithAnOpponentNoLongerAnswers) {
    JoinedPair pair;
    // Makes sure the opponent is really there; without one, a host that is not found would prove
    // nothing.
    ASSERT_NE(pair.hostLink(), nullptr);
    EXPECT_FALSE(Findable(pair.host->port()));
}

// Questions heard on a port of this test's own, with where each was sent.
struct Questions {
    Questions() {
        QUdpSocket probe;
        // Port 0 lets the system pick a free port. The probe is closed once the number is known,
        // so that the real socket can take it.
        probe.bind(QHostAddress::LocalHost, 0);
        port = probe.localPort();
        probe.close();
        socket.bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [this] {
            // One signal may stand for several datagrams, and it does not come again for those
            // left unread, so all of them are taken here.
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram question = socket.receiveDatagram();
                // Only the exact question records its destination, while the count takes in every
                // datagram, so stray ones would show up there.
                if (question.data() == "dunivo-find 1") sentTo.insert(question.destinationAddress().toString());
                ++count;
            }
        });
    }
    quint16 port = 0;
    QUdpSocket socket;
    int count = 0;
    std::set<QString> sentTo;
};

TEST(Finder, AsksAtOnceAndAtEachIntervalUntilStopped) {
    Questions heard;
    {
        Finder once(heard.port, std::chrono::hours(1));
        ASSERT_TRUE(once.start());
        ASSERT_TRUE(WaitUntil([&] { return heard.count > 0; }));
        QTest::qWait(50);
        // The next round is an hour away, so what has come by now is exactly what start() sends at
        // once.
        const int oneRound = heard.count;
        // Every interface's own broadcast, and the loopback network's.
        EXPECT_TRUE(heard.sentTo.count("127.255.255.255"));
        for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
            if (!interface.flags().testFlag(QNetworkInterface::IsRunning)) continue;
            for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
                // IPv6 has no broadcast, so its entries are passed over.
                if (entry.broadcast().isNull()) continue;
                EXPECT_TRUE(heard.sentTo.count(entry.broadcast().toString()))
                    << entry.broadcast().toString().toStdString();
            }
        }
        heard.count = 0;
        Finder often(heard.port, 10ms);
        ASSERT_TRUE(often.start());
        // Three rounds need the interval to have fired: if a round is 2 datagrams, 6 have to come,
        // and start() alone sends 2.
        ASSERT_TRUE(WaitUntil([&] { return heard.count >= 3 * oneRound; }));
        often.stop();
        // Datagrams sent before the stop may still be on their way, so they are let in before the
        // number is noted.
        QTest::qWait(30);
        const int afterStop = heard.count;
        QTest::qWait(50);
        EXPECT_EQ(heard.count, afterStop);
        // A stopped finder may start again.
        EXPECT_TRUE(often.start());
    }
}

struct ResponderCase {
    const char* name;
    QString machineName;
    // In the cases below ASCII letters, dots, underscores and dashes stay, and other bytes become
    // dashes. The letter ů is two bytes in UTF-8 and so gives two. A name of 70 characters is cut
    // to 63, and an empty one becomes "dunivo".
    QString answerName;
};

class Responders : public ::testing::TestWithParam<ResponderCase> {};

// The host's side on a port of this test's own, so that only it hears what is sent there.
TEST_P(Responders, AnswerOnlyTheExactQuestionWithThePortAndTheMachinesName) {
    QUdpSocket asker;
    ASSERT_TRUE(asker.bind(QHostAddress::LocalHost, 0));
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 queryPort = probe.localPort();
    probe.close();
    ui::network::Responder responder(queryPort, GetParam().machineName);
    ASSERT_TRUE(responder.start(4321));
    // Another number, one space too many, and the right question followed by 200 spaces, 213 bytes
    // in all: a match on the beginning alone would accept the last two.
    for (const QByteArray& wrong : {QByteArray("dunivo-find 2"), QByteArray("dunivo-find 1 "),
                                    QByteArray("dunivo-find 1") + QByteArray(200, ' ')}) {
        asker.writeDatagram(wrong, QHostAddress::LocalHost, queryPort);
    }
    asker.writeDatagram("dunivo-find 1", QHostAddress::LocalHost, queryPort);
    ASSERT_TRUE(WaitUntil([&] { return asker.hasPendingDatagrams(); }));
    QByteArray answer(200, '\0');
    // The buffer is cut to the bytes really read, so the zeros it was filled with do not reach the
    // parser.
    answer.resize(asker.readDatagram(answer.data(), answer.size()));
    const auto parsed = ui::network::ParseAnswer(answer);
    ASSERT_TRUE(parsed.has_value()) << answer.toStdString();
    EXPECT_EQ(parsed->port, 4321);
    EXPECT_EQ(parsed->name, GetParam().answerName);
    QTest::qWait(20);
    // Four questions were sent and one answer was read, so an answer to a wrong question would
    // still be waiting here.
    EXPECT_FALSE(asker.hasPendingDatagrams());
    responder.stop();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, Responders, ::testing::Values(
    ResponderCase{.name = "PlainName", .machineName = "pc-u_okna.local", .answerName = "pc-u_okna.local"},
    ResponderCase{.name = "OtherCharactersBecomeDashes", .machineName = "St\u016fl u okna", .answerName = "St--l-u-okna"},
    ResponderCase{.name = "LongNameCut", .machineName = QString(70, 'n'), .answerName = QString(63, 'n')},
    ResponderCase{.name = "NoName", .machineName = "", .answerName = "dunivo"}),
    CaseName());
// clang-format on

}  // namespace
}  // namespace dunivo::test
