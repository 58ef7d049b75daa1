// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/host.h"

#include <QNetworkInterface>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <utility>
namespace dunivo::ui::network {

namespace {

// Told for a socket destroyed with no outcome yet, and for a failed handshake with no sign of a
// wrong key.
QString NotAGame() { return QStringLiteral("Připojit se pokusil program, který není hrou."); }

QString SecondOpponent() { return QStringLiteral("Hra už má soupeře; další pokus o připojení byl odmítnut."); }

}  // namespace

// The server, with a door that shuts on a second opponent before any TLS is spoken.
class Gate : public QSslServer {
public:
    explicit Gate(Host& host) : host_(host) {}

protected:
    // Busy lasts only while the peer's link is open, so once it closes a newcomer gets as far as
    // the handshake again. A refusal here does not count towards kTries.
    void incomingConnection(qintptr descriptor) override {
        if (!host_.busy()) {
            QSslServer::incomingConnection(descriptor);
            // The server drops a connection that does not start with a TLS record without a
            // word; the host watches each one to tell the player of it too.
            for (QSslSocket* socket : findChildren<QSslSocket*>(Qt::FindDirectChildrenOnly)) {
                // The base call returns nothing, so the socket it made is found among the server's
                // children by its descriptor.
                if (socket->socketDescriptor() == descriptor) host_.track(socket);
            }
            return;
        }
        // Closed as it goes out of scope.
        QTcpSocket intruder;
        // The local socket takes over the descriptor, and its destructor closes the connection.
        intruder.setSocketDescriptor(descriptor);
        host_.refuse(SecondOpponent());
    }

private:
    Host& host_;
};

Host::Host(std::string code, quint16 port, HostTiming timing, QObject* parent)
    : QObject(parent), key_(PreSharedKey(code)), port_(port), timing_(timing), gate_(std::make_unique<Gate>(*this)) {
    gate_->setSslConfiguration(TlsConfiguration());
    gate_->setHandshakeTimeout(int(timing_.handshake.count()));
    connect(gate_.get(), &QSslServer::preSharedKeyAuthenticationRequired, this,
            [this](QSslSocket*, QSslPreSharedKeyAuthenticator* authenticator) {
                // Another identity is given no key.
                if (authenticator->identity() == kPskIdentity) authenticator->setPreSharedKey(key_);
            });
    connect(gate_.get(), &QSslServer::alertSent, this,
            [this](QSslSocket* socket, QSsl::AlertLevel, QSsl::AlertType type, const QString&) {
                const auto handshake = handshaking_.find(socket);
                if (handshake == handshaking_.end()) return;
                if (type == QSsl::AlertType::BadRecordMac) {
                    // Only noted here; handshakeFailed reads the flag to choose between the wrong
                    // code and a program that is not the game.
                    handshake->second = true;
                }
            });
    connect(gate_.get(), &QSslServer::errorOccurred, this,
            [this](QSslSocket* socket, QAbstractSocket::SocketError error) { handshakeFailed(socket, error); });
    connect(gate_.get(), &QSslServer::pendingConnectionAvailable, this, &Host::admit);
    rejoinWindow_.setSingleShot(true);
    rejoinWindow_.setInterval(timing_.rejoinWindow);
    connect(&rejoinWindow_, &QTimer::timeout, this, [this] {
        stopListening();
        Q_EMIT rejoinWindowClosed();
    });
}

// Handshakes cut short by the end of the host tell nobody.
Host::~Host() { handshaking_.clear(); }

// False means either that the kTries failures are used up, which carry over from one listen to the
// next, or that the port could not be opened. The responder announces the port the server really
// got, and its own start does not affect the result.
bool Host::listen() {
    if (failures_ >= kTries || !gate_->listen(QHostAddress::Any, port_)) return false;
    responder_.start(gate_->serverPort());
    return true;
}

quint16 Host::port() const { return gate_->serverPort(); }

bool Host::isListening() const { return gate_->isListening(); }

QList<QHostAddress> Host::addresses() {
    QList<QHostAddress> shown;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && !address.isLinkLocal()) shown.append(address);
    }
    // The list is never empty: a machine with no other address shows its loopback one.
    if (shown.isEmpty()) shown.append(QHostAddress(QHostAddress::LocalHost));
    return shown;
}

bool Host::busy() const { return peer_ && peer_->isOpen(); }

void Host::refuse(const QString& reason) { Q_EMIT refused(reason); }

// An entry lasts until the attempt has an outcome; its value says whether a wrong key was seen.
// Admission, failure and dropping all take the entry out, so a socket destroyed with its entry
// still there ended without any of them, and is counted. The pointer serves only as a map key by
// then.
void Host::track(QSslSocket* socket) {
    handshaking_.emplace(socket, false);
    connect(socket, &QObject::destroyed, this, [this, socket] {
        if (handshaking_.erase(socket) > 0) countFailure(NotAGame());
    });
}

// The entry goes first, so that the socket's later destruction is not counted as a second failure.
// Running out of time or a broken connection is only reported; a failed handshake also counts
// towards kTries.
void Host::handshakeFailed(QSslSocket* socket, QAbstractSocket::SocketError error) {
    const auto handshake = handshaking_.find(socket);
    if (handshake == handshaking_.end()) return;
    const bool wrongKey = handshake->second;
    handshaking_.erase(handshake);
    if (error == QAbstractSocket::SocketTimeoutError) {
        refuse(QStringLiteral("Pokus o připojení nedokončil ověření včas."));
        return;
    }
    if (error != QAbstractSocket::SslHandshakeFailedError) {
        refuse(QStringLiteral("Pokus o připojení se přerušil před ověřením."));
        return;
    }
    countFailure(wrongKey ? QStringLiteral("Někdo se pokusil připojit se špatným kódem.") : NotAGame());
}

void Host::countFailure(const QString& reason) {
    ++failures_;
    refuse(reason);
    // Equality makes `locked` go out once, as the count passes kTries, and after the reason for
    // the last failure.
    if (failures_ == kTries) {
        stopListening();
        Q_EMIT locked();
    }
}

void Host::admit() {
    while (auto* socket = qobject_cast<QSslSocket*>(gate_->nextPendingConnection())) {
        // Has to come before dropHandshakes, which would otherwise abort the very socket being
        // admitted.
        handshaking_.erase(socket);
        // Whoever else is still in a handshake comes second.
        dropHandshakes(SecondOpponent());
        rejoinWindow_.stop();
        responder_.stop();
        peer_ = new Link(socket, timing_.link, this);
        connect(peer_, &Link::lost, this, &Host::peerLost);
        Q_EMIT joined(peer_);
    }
}

// Admitting stopped the responder but left the server open, so the opponent can come back on the
// same port until the rejoin window runs out.
void Host::peerLost() {
    responder_.start(gate_->serverPort());
    rejoinWindow_.start();
}

// The server closes first, so no new attempt comes in while the unfinished ones are dropped.
void Host::stopListening() {
    gate_->close();
    dropHandshakes(QStringLiteral("Hra už další pokusy o připojení nepřijímá."));
    responder_.stop();
}

void Host::dropHandshakes(const QString& reason) {
    // The map is emptied before any abort: handlers that an abort sets off look the socket up
    // there, find nothing and stay silent. Each attempt is thus told once, with this reason, and
    // does not count as a failure.
    const std::map<QSslSocket*, bool> dropped = std::exchange(handshaking_, {});
    // The server deletes each when its handshake time is up.
    for (const auto& [socket, wrongKey] : dropped) {
        socket->abort();
        refuse(reason);
    }
}

}  // namespace dunivo::ui::network
