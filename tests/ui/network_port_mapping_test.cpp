// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "case_name.h"
#include "network/port_mapping.h"
#include "network_peers.h"

// The router's port mapping: with no router on the network, and with a router on loopback
// that answers as a home router does.
namespace dunivo::test {
namespace {

using namespace std::chrono_literals;
using ui::network::PortMapping;

// Exercises the port mapping end to end: a search that finds nothing, destruction in the middle of
// a search, and whole conversations with a small HTTP server standing in for a router. That server
// runs on its own thread, answers according to a given behaviour and records each request that is
// not a GET. The parameterised test starts a mapping against it, waits for a signal, destroys the
// mapping while the server still runs, and only then compares the recorded calls with the expected
// sequence. The port below goes into each mapping, and the request checks repeat it as literal
// text.
constexpr quint16 kPort = 47310;

TEST(PortMapping, WithoutARouterReportsUnavailableWithinItsSearch) {
    PortMapping mapping(kPort, 100ms);
    QSignalSpy mapped(&mapping, &PortMapping::mapped);
    QSignalSpy unavailable(&mapping, &PortMapping::unavailable);
    mapping.start();
    ASSERT_TRUE(WaitUntil([&] { return unavailable.count() == 1; }));
    EXPECT_EQ(mapped.count(), 0);
}

// A search takes a second at least; quitting the game does not wait for it.
TEST(PortMapping, GoesWhileStillSearchingAtOnceWithoutTellingAnyone) {
    // Declared outside the inner block because the connected lambda writes to it by reference and
    // the check reads it after the mapping is gone.
    bool told = false;
    QElapsedTimer going;
    {
        PortMapping mapping(kPort, 100ms);
        QObject::connect(&mapping, &PortMapping::unavailable, [&] { told = true; });
        mapping.start();
        going.start();
    }
    EXPECT_LT(going.elapsed(), 500);
    // Runs whatever was queued during destruction, so a late notification would set the flag
    // before it is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(told);
}

TEST(PortMapping, SearchesForTwoSecondsByDefault) { EXPECT_EQ(ui::network::kRouterSearch, 2s); }

// A router's control point over HTTP, in a thread of its own since the mapping's worker
// waits for its answers while the test's thread may be waiting for the worker.
class Router {
public:
    // The cases fill this by position, so reordering the fields would change what they mean.
    struct Behaviour {
        // Refuses every lease but a permanent one, as some routers do.
        bool onlyPermanentLeases;
        // The error it answers a mapping with, if not 0.
        int mappingError;
        // Whether it can tell its outside address, and the address.
        bool tellsOutside;
        // Empty together with tellsOutside gives a successful reply holding no address, which is a
        // different case from a fault.
        QByteArray outside;
    };
    struct Call {
        QByteArray action;
        QByteArray body;
    };

    explicit Router(Behaviour behaviour) : behaviour_(behaviour) {
        // The constructor blocks until the serving thread has its port, so description() holds a
        // usable address as soon as the object exists.
        std::promise<quint16> listening;
        std::future<quint16> port = listening.get_future();
        thread_ = std::thread([this, &listening] { serve(listening); });
        port_ = port.get();
    }
    ~Router() {
        // The serving loop looks at the flag between connections, so an idle server ends after at
        // most one 10 ms wait. Joining here keeps the thread from outliving the members it uses.
        stop_ = true;
        thread_.join();
    }

    QString description() const { return QString("http://127.0.0.1:%1/rootDesc.xml").arg(port_); }
    std::vector<Call> calls() const {
        // Returns a copy made under the lock, so a test can walk the list while the serving thread
        // may still be appending.
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    // Serves one connection at a time with blocking waits, so the thread needs no event loop. The
    // server and its sockets are created, used and destroyed on this thread, as Qt's sockets
    // require.
    void serve(std::promise<quint16>& listening) {
        QTcpServer server;
        // Port 0 lets the system pick a free one, which is why the number has to be handed back
        // through the promise.
        server.listen(QHostAddress::LocalHost, 0);
        listening.set_value(server.serverPort());
        while (!stop_) {
            if (!server.waitForNewConnection(10)) continue;
            QTcpSocket* client = server.nextPendingConnection();
            QByteArray request;
            while (!complete(request) && client->waitForReadyRead(2000)) request += client->readAll();
            client->write(answer(request));
            client->waitForBytesWritten(2000);
            client->disconnectFromHost();
            // The disconnect may already have finished, and waiting on an unconnected socket is
            // not allowed.
            if (client->state() != QAbstractSocket::UnconnectedState) client->waitForDisconnected(2000);
            delete client;
        }
    }

    // A request may arrive in pieces, so this tells when the headers and the announced body are
    // all there. For "GET / HTTP/1.1" and a blank line, the headers end at 14 and no length is
    // given, so 14 + 4 + 0 = 18 bytes are enough.
    static bool complete(const QByteArray& request) {
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0) return false;
        // Lowercasing makes the header's spelling irrelevant and moves no positions. A match
        // beyond the end of the headers lies in the body and is ignored.
        const qsizetype length = request.toLower().indexOf("content-length:");
        const qsizetype body =
            length < 0 || length > end ? 0 : request.mid(length + 15).split('\r').front().trimmed().toInt();
        return request.size() >= end + 4 + body;
    }

    static QByteArray Http(const char* status, const QByteArray& body) {
        return QByteArray("HTTP/1.1 ") + status +
               "\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }
    static QByteArray Soap(const QByteArray& action, const QByteArray& values) {
        return Http("200 OK",
                    "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                    "<u:" +
                        action + "Response xmlns:u=\"" + kService + "\">" + values + "</u:" + action +
                        "Response></s:Body></s:Envelope>");
    }
    static QByteArray Fault(int code) {
        return Http("500 Internal Server Error",
                    "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                    "<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
                    "<UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
                        QByteArray::number(code) + "</errorCode></UPnPError></detail></s:Fault></s:Body></s:Envelope>");
    }

    QByteArray answer(const QByteArray& request) {
        if (request.startsWith("GET ")) return Http("200 OK", kDescription);
        const qsizetype hash = request.indexOf(QByteArray(kService) + "#");
        // The sizeof counts the terminating zero, which makes up for the "#", so the name starts
        // right after it and runs to the closing quote.
        const QByteArray action = request.mid(hash + qsizetype(sizeof kService)).split('"').front();
        const QByteArray body = request.mid(request.indexOf("\r\n\r\n") + 4);
        {
            std::lock_guard lock(mutex_);
            // Recorded before the answer is chosen, so refused attempts count too. Fetching the
            // description has already returned and never appears.
            calls_.push_back({action, body});
        }
        if (action == "AddPortMapping") {
            if (behaviour_.mappingError != 0) return Fault(behaviour_.mappingError);
            // A request for 7200 gets the fault here, and a second one asking for 0 gets through,
            // giving the two AddPortMapping entries of that case.
            if (behaviour_.onlyPermanentLeases && !body.contains("<NewLeaseDuration>0</NewLeaseDuration>")) {
                return Fault(725);
            }
            return Soap(action, "");
        }
        if (action == "GetExternalIPAddress") {
            if (!behaviour_.tellsOutside) return Fault(501);
            return Soap(action, "<NewExternalIPAddress>" + behaviour_.outside + "</NewExternalIPAddress>");
        }
        // Any other action, DeletePortMapping included, succeeds with an empty reply.
        return Soap(action, "");
    }

    // Must match the service type in the description below, since answer() finds the action by
    // this text.
    static constexpr char kService[] = "urn:schemas-upnp-org:service:WANIPConnection:1";
    static constexpr char kDescription[] =
        "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
        "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
        "<deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType><deviceList><device>"
        "<deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType><serviceList><service>"
        "<serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>"
        "<controlURL>/cif</controlURL><eventSubURL>/evt</eventSubURL><SCPDURL>/cif.xml</SCPDURL>"
        "</service></serviceList><deviceList><device>"
        "<deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType><serviceList><service>"
        "<serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>"
        "<controlURL>/ctl</controlURL><eventSubURL>/evt</eventSubURL><SCPDURL>/ip.xml</SCPDURL>"
        "</service></serviceList></device></deviceList></device></deviceList></device></root>";

    Behaviour behaviour_;
    quint16 port_ = 0;
    // Atomic because the test's thread sets it while the serving thread reads it.
    std::atomic<bool> stop_ = false;
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    // Started in the constructor's body, once the other members are initialised.
    std::thread thread_;
};

struct RouterCase {
    const char* name;
    Router::Behaviour behaviour;
    // Empty means the case expects unavailable instead of mapped.
    QString outside;
    // The router's actions, with the lease each mapping asked for.
    std::vector<QByteArray> calls;
};

class Routers : public ::testing::TestWithParam<RouterCase> {};

TEST_P(Routers, MapThePortForTheGameAndForgetItWhenTheGameGoes) {
    // Outlives the inner block, so it can still answer and record what the mapping sends while
    // being destroyed.
    Router router(GetParam().behaviour);
    {
        PortMapping mapping(kPort, router.description());
        QSignalSpy mapped(&mapping, &PortMapping::mapped);
        QSignalSpy unavailable(&mapping, &PortMapping::unavailable);
        mapping.start();
        // Either signal ends the wait, so a wrong outcome fails in the checks below and not by
        // timing out.
        ASSERT_TRUE(WaitUntil([&] { return mapped.count() + unavailable.count() > 0; }));
        // Gives a surplus signal already queued the chance to arrive before the exact counts are
        // checked.
        QCoreApplication::processEvents();
        if (GetParam().outside.isEmpty()) {
            EXPECT_EQ(mapped.count(), 0);
            EXPECT_EQ(unavailable.count(), 1);
        } else {
            ASSERT_EQ(mapped.count(), 1);
            EXPECT_EQ(mapped.front().front().toString(), GetParam().outside);
            EXPECT_EQ(unavailable.count(), 0);
            // The mapping stays while the host does.
            QTest::qWait(20);
            for (const Router::Call& call : router.calls()) EXPECT_NE(call.action, "DeletePortMapping");
        }
    }
    std::vector<QByteArray> calls;
    for (const Router::Call& call : router.calls()) {
        EXPECT_TRUE(call.body.contains("<NewExternalPort>47310</NewExternalPort>") ||
                    call.action == "GetExternalIPAddress");
        EXPECT_TRUE(call.body.contains("<NewProtocol>TCP</NewProtocol>") || call.action == "GetExternalIPAddress");
        QByteArray seen = call.action;
        if (call.action == "AddPortMapping") {
            EXPECT_TRUE(call.body.contains("<NewInternalPort>47310</NewInternalPort>"));
            EXPECT_TRUE(call.body.contains("<NewInternalClient>127.0.0.1</NewInternalClient>"));
            // Skips the 18 characters of the opening tag and reads up to the next "<", so a lease
            // of 7200 is noted as "AddPortMapping 7200".
            const qsizetype lease = call.body.indexOf("<NewLeaseDuration>") + 18;
            seen += " " + call.body.mid(lease, call.body.indexOf('<', lease) - lease);
        }
        calls.push_back(seen);
    }
    // Compares order and number as well as names, so a repeated, missing or early call fails.
    EXPECT_EQ(calls, GetParam().calls);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, Routers, ::testing::Values(
    RouterCase{.name = "Maps", .behaviour = {false, 0, true, "203.0.113.7"}, .outside = "203.0.113.7",
               .calls = {"AddPortMapping 7200", "GetExternalIPAddress", "DeletePortMapping"}},
    RouterCase{.name = "OnlyPermanentLeases", .behaviour = {true, 0, true, "203.0.113.7"}, .outside = "203.0.113.7",
               .calls = {"AddPortMapping 7200", "AddPortMapping 0", "GetExternalIPAddress", "DeletePortMapping"}},
    RouterCase{.name = "RefusesTheMapping", .behaviour = {false, 718, true, "203.0.113.7"}, .outside = "",
               .calls = {"AddPortMapping 7200"}},
    RouterCase{.name = "CannotTellItsOutsideAddress", .behaviour = {false, 0, false, ""}, .outside = "",
               .calls = {"AddPortMapping 7200", "GetExternalIPAddress", "DeletePortMapping"}},
    RouterCase{.name = "HasNoOutsideAddress", .behaviour = {false, 0, true, ""}, .outside = "",
               .calls = {"AddPortMapping 7200", "GetExternalIPAddress", "DeletePortMapping"}}),
    CaseName());
// clang-format on

TEST(PortMapping, ARouterThatCannotBeReadIsUnavailable) {
    // No Router runs in this test, so nothing here serves a description at that address.
    PortMapping mapping(kPort, QString("http://127.0.0.1:%1/rootDesc.xml").arg(FreePort()));
    QSignalSpy unavailable(&mapping, &PortMapping::unavailable);
    mapping.start();
    EXPECT_TRUE(WaitUntil([&] { return unavailable.count() == 1; }));
}

}  // namespace
}  // namespace dunivo::test
