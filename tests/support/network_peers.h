// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHostAddress>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QString>
#include <QTcpServer>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/finder.h"
#include "network/host.h"
#include "network/joiner.h"
#include "network/link.h"
#include "network/protocol.h"

// The two ends of a duel in one process over loopback, and the peers that misbehave.
namespace dunivo::test {

inline constexpr char kCode[] = "123456789012345";
inline constexpr char kOtherCode[] = "123456789012346";

// Real time, but only as long as it takes: each wait ends the moment its condition holds.
inline bool WaitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

// What one end of a link heard.
struct Heard {
    std::vector<std::string> lines;
    std::vector<QString> lost;

    void listen(ui::network::Link* link) {
        QObject::connect(link, &ui::network::Link::received, link, [this](std::string line) { lines.push_back(line); });
        QObject::connect(link, &ui::network::Link::lost, link, [this](QString reason) { lost.push_back(reason); });
    }
};

// What a host or a joiner said of the attempts.
struct Attempts {
    std::vector<ui::network::Link*> joined;
    std::vector<QString> turnedAway;

    void watch(ui::network::Host& host) {
        QObject::connect(&host, &ui::network::Host::joined, &host, [this](ui::network::Link* link) { joined.push_back(link); });
        QObject::connect(&host, &ui::network::Host::refused, &host, [this](QString why) { turnedAway.push_back(why); });
    }
    void watch(ui::network::Joiner& joiner) {
        QObject::connect(&joiner, &ui::network::Joiner::joined, &joiner,
                         [this](ui::network::Link* link) { joined.push_back(link); });
        QObject::connect(&joiner, &ui::network::Joiner::failed, &joiner,
                         [this](QString why) { turnedAway.push_back(why); });
    }
    bool settled() const { return joined.size() + turnedAway.size() > 0; }
};

// A joiner whose attempt is watched.
struct WatchedJoiner {
    explicit WatchedJoiner(ui::network::JoinerTiming timing = {}) : joiner(timing) { attempts.watch(joiner); }
    // Tries and waits for the outcome.
    void join(const QString& address, quint16 port, const std::string& code = kCode) {
        joiner.connectTo(address, port, code);
        EXPECT_TRUE(WaitUntil([this] { return attempts.settled(); }));
    }
    ui::network::Link* link() const { return attempts.joined.empty() ? nullptr : attempts.joined.front(); }

    ui::network::Joiner joiner;
    Attempts attempts;
};

// A host on a port of its own and a joiner that has joined it with the right code.
struct JoinedPair {
    explicit JoinedPair(const QString& address = "127.0.0.1", ui::network::HostTiming hostTiming = {},
                        ui::network::JoinerTiming joinerTiming = {})
        : host(std::make_unique<ui::network::Host>(kCode, 0, hostTiming)), joiner(joinerTiming) {
        atHost.watch(*host);
        EXPECT_TRUE(host->listen());
        joiner.join(address, host->port());
        EXPECT_TRUE(WaitUntil([this] { return hostLink() != nullptr && joiner.link() != nullptr; }));
    }
    // The host's end of the link, once it is there.
    ui::network::Link* hostLink() const { return atHost.joined.empty() ? nullptr : atHost.joined.front(); }

    std::unique_ptr<ui::network::Host> host;
    Attempts atHost;
    WatchedJoiner joiner;
};

// A TLS peer with the right key that writes raw bytes and never answers on its own.
class RawTlsPeer {
public:
    void connect(quint16 port, const std::string& code = kCode) {
        start(port, ui::network::TlsConfiguration(), code);
        ASSERT_TRUE(WaitUntil([this] { return socket_.isEncrypted(); }));
    }
    // Starts the handshake with a configuration of the test's choosing.
    void start(quint16 port, const QSslConfiguration& configuration, const std::string& code = kCode) {
        socket_.setSslConfiguration(configuration);
        const QByteArray key = ui::network::PreSharedKey(code);
        QObject::connect(&socket_, &QSslSocket::preSharedKeyAuthenticationRequired, &socket_,
                         [key](QSslPreSharedKeyAuthenticator* authenticator) {
                             authenticator->setIdentity(ui::network::kPskIdentity);
                             authenticator->setPreSharedKey(key);
                         });
        socket_.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    }
    void write(const QByteArray& bytes) { socket_.write(bytes); }
    QSslSocket& socket() { return socket_; }

private:
    QSslSocket socket_;
};

// Whether the finder hears from a host on `port`, against another host that waits meanwhile
// and shows that the question got through.
inline bool Findable(quint16 port) {
    ui::network::Host control(kCode, 0);
    EXPECT_TRUE(control.listen());
    ui::network::Finder finder(ui::network::kFinderPort, std::chrono::milliseconds(10));
    bool found = false;
    bool controlFound = false;
    QObject::connect(&finder, &ui::network::Finder::found, &finder, [&](QString, QHostAddress, quint16 answered) {
        found = found || answered == port;
        controlFound = controlFound || answered == control.port();
    });
    EXPECT_TRUE(finder.start());
    EXPECT_TRUE(WaitUntil([&] { return controlFound; }));
    QTest::qWait(30);
    return found;
}

// A port that nobody listens on: taken from the system and given back.
inline quint16 FreePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

}  // namespace dunivo::test
