// SPDX-License-Identifier: GPL-3.0-or-later
// Measurements of the network duel's transport over loopback: how long the handshake takes,
// how many bytes one line of the game costs on the wire, and what a host that waits for an
// opponent costs while nothing happens.
// Usage: dunivo-network-measure [handshakes]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/host.h"
#include "network/joiner.h"
#include "network/link.h"
#include "network_bench.h"

namespace {

using dunivo::bench::CpuSeconds;
using dunivo::bench::Relay;
using dunivo::bench::RunUntil;

using dunivo::ui::network::Host;
using dunivo::ui::network::Joiner;
using dunivo::ui::network::Link;

constexpr char kCode[] = "314159265358979";

// Each round builds a new host and joiner, so no connection is reused. The host already listens
// when the clock starts, so its set-up is not part of the time; the wait ends once the joiner has
// signalled.
void Handshakes(int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        Host host(kCode, 0);
        host.listen();
        Joiner joiner;
        bool joined = false;
        QObject::connect(&joiner, &Joiner::joined, [&] { joined = true; });
        QElapsedTimer took;
        took.start();
        joiner.connectTo("127.0.0.1", host.port(), kCode);
        RunUntil([&] { return joined; });
        // Nanoseconds divided by 1e6 give milliseconds.
        times.push_back(double(took.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With the times sorted, an even count takes the upper of the two middle ones: of 50 times,
    // index 25, the 26th fastest.
    std::printf("handshake over loopback: median %.2f ms, fastest %.2f ms, slowest %.2f ms (%d)\n",
                times[times.size() / 2], times.front(), times.back(), count);
}

void LineOnTheWire() {
    Host host(kCode, 0);
    host.listen();
    Link* atHost = nullptr;
    QObject::connect(&host, &Host::joined, [&](Link* link) { atHost = link; });
    // The joiner connects to the relay's port instead of the host's, so that the bytes on their
    // way to the host can be counted.
    Relay relay(host.port());
    Joiner joiner;
    Link* atJoiner = nullptr;
    QObject::connect(&joiner, &Joiner::joined, [&](Link* link) { atJoiner = link; });
    joiner.connectTo("127.0.0.1", relay.port(), kCode);
    // Both pointers are needed below, and the two ends signal separately, so the wait is for both.
    RunUntil([&] { return atHost && atJoiner; });
    std::string heard;
    QObject::connect(atHost, &Link::received, [&](std::string line) { heard = line; });
    // Read after both ends have joined and before the send, so that the difference printed leaves
    // out what the relay had counted by then.
    const qint64 before = relay.towardsHost();
    const std::string line(30, 'x');
    atJoiner->send(line);
    // An empty `heard` means nothing has arrived yet, which works because the line sent is not
    // empty.
    RunUntil([&] { return !heard.empty(); });
    std::printf("one line of %zu bytes (with its newline %zu) on the wire: %lld bytes\n", line.size(), line.size() + 1,
                static_cast<long long>(relay.towardsHost() - before));
}

void IdleHost() {
    Host host(kCode, 0);
    host.listen();
    const double cpu = CpuSeconds();
    // Set before exec(), which blocks until quit() is called.
    QTimer::singleShot(5000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    std::printf("a host waiting for an opponent for 5 s: %.3f s of CPU\n", CpuSeconds() - cpu);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    Handshakes(argc > 1 ? std::atoi(argv[1]) : 50);
    LineOnTheWire();
    IdleHost();
    return 0;
}
