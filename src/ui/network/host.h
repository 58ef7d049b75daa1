// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "network/finder.h"
#include "network/link.h"
#include "network/protocol.h"

class QSslSocket;

namespace dunivo::ui::network {

class Gate;

struct HostTiming {
    // A connection that has not proved the code by then is dropped.
    std::chrono::milliseconds handshake{5000};
    // How long a lost peer has to come back.
    std::chrono::milliseconds rejoinWindow{60000};
    LinkTiming link{};
};

// The host's end: waits on the game port for the one opponent who knows the join code.
//
// A connection must finish the handshake with the code's key before a byte of it is read.
// After kTries failed handshakes the game takes no more (locked()). While a peer plays, any
// other connection is closed at once. When the peer's link is lost, the host waits for the
// same code again for the rejoin window, then stops (rejoinWindowClosed()).
class Host : public QObject {
    Q_OBJECT
public:
    static constexpr int kTries = 5;

    // Port 0 takes any free one (see port()).
    explicit Host(std::string code, quint16 port = kGamePort, HostTiming timing = {}, QObject* parent = nullptr);
    ~Host() override;

    // On every address, IPv4 and IPv6; false when the port is taken. Also answers the
    // finder's question while nobody plays.
    bool listen();
    // The port it listens on; 0 once it no longer does.
    quint16 port() const;
    bool isListening() const;
    // What the host shows the player to tell the opponent: the machine's addresses other than
    // loopback and link-local ones, or loopback when it has no other.
    static QList<QHostAddress> addresses();

Q_SIGNALS:
    // A peer that has the code. The link is the host's child; it stays, ended, once lost.
    void joined(dunivo::ui::network::Link* link);
    // Each attempt turned away, with a Czech sentence for the player.
    void refused(QString reason);
    void locked();
    void rejoinWindowClosed();

private:
    friend class Gate;
    bool busy() const;
    void refuse(const QString& reason);
    void track(QSslSocket* socket);
    void handshakeFailed(QSslSocket* socket, QAbstractSocket::SocketError error);
    void countFailure(const QString& reason);
    void admit();
    void peerLost();
    void stopListening();
    void dropHandshakes(const QString& reason);

    QByteArray key_;
    quint16 port_;
    HostTiming timing_;
    int failures_ = 0;
    Responder responder_;
    QPointer<Link> peer_;
    QTimer rejoinWindow_;
    // The connections in their handshake, each with whether it failed on the key (rather
    // than on not being TLS at all).
    std::map<QSslSocket*, bool> handshaking_;
    // Last, so that it goes first, while all it may call on is still here.
    std::unique_ptr<Gate> gate_;
};

}  // namespace dunivo::ui::network
