// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/joiner.h"

#include <QHostAddress>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QStringList>
#include <memory>

namespace dunivo::ui::network {

namespace {

// Turns the address a player types into a host and a port, and makes one attempt at a time to
// reach that host over TLS with a key made from the join code. connectTo() opens the socket and
// starts the deadline. The attempt then ends in encrypted, where the socket passes to a new Link
// and joined() goes out, or in fail(), which drops the socket before failed() goes out. socket_ is
// set only while an attempt is under way.
std::optional<quint16> ParsePort(const QString& text) {
    for (QChar c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    bool isNumber = false;
    const uint port = text.toUInt(&isNumber);
    // An empty text passes the loop above and is refused here, as is a number too big for
    // toUInt(). "65535" passes, "65536" and "0" do not.
    if (!isNumber || port < 1 || port > 65535) return std::nullopt;
    return quint16(port);
}

// A name or an IPv4 literal: no ':' and no space.
bool IsHostName(const QString& text) {
    if (text.isEmpty() || text.size() > 253) return false;
    for (QChar c : text) {
        if (!IsNameCharacter(c.toLatin1())) return false;
    }
    return true;
}

bool IsIpv6(const QString& text) {
    QHostAddress address;
    // Whatever holds a colon and reads as an address is IPv6.
    return text.contains(':') && address.setAddress(text);
}

}  // namespace

std::optional<Address> ParseAddress(const QString& input) {
    const QString text = input.trimmed();
    // "[v6]" or "[v6]:port".
    if (text.startsWith('[')) {
        // "[::1]:4000" gives "::1" and ":4000", and "[::1]" gives "::1" and an empty rest. Without
        // the closing bracket there is one part, which is refused.
        const QStringList parts = text.mid(1).split(']');
        if (parts.size() != 2 || !IsIpv6(parts[0])) return std::nullopt;
        if (parts[1].isEmpty()) return Address{parts[0]};
        if (!parts[1].startsWith(':')) return std::nullopt;
        const std::optional<quint16> port = ParsePort(parts[1].mid(1));
        if (!port) return std::nullopt;
        return Address{parts[0], *port};
    }
    // Two colons or more: a bare IPv6 literal, which has no room for a port.
    if (text.count(':') > 1) {
        if (!IsIpv6(text)) return std::nullopt;
        return Address{text};
    }
    // One colon at most is left here, so there are one or two parts. "host:" gives an empty port,
    // which ParsePort() refuses.
    const QStringList parts = text.split(':');
    if (!IsHostName(parts[0])) return std::nullopt;
    if (parts.size() == 1) return Address{parts[0]};
    const std::optional<quint16> port = ParsePort(parts[1]);
    if (!port) return std::nullopt;
    return Address{parts[0], *port};
}

Joiner::Joiner(JoinerTiming timing, QObject* parent) : QObject(parent), timing_(timing) {
    // Stopped on joining and by fail(), so it fires at most once an attempt.
    connect(&deadline_, &QTimer::timeout, this, [this] { fail(QStringLiteral("Hostitel neodpovídá.")); });
}

void Joiner::connectTo(const QString& host, quint16 port, const std::string& code) {
    if (socket_) drop();
    auto* socket = new QSslSocket(this);
    socket_ = socket;
    socket->setSslConfiguration(TlsConfiguration());
    connect(socket, &QSslSocket::preSharedKeyAuthenticationRequired, this,
            [key = PreSharedKey(code)](QSslPreSharedKeyAuthenticator* authenticator) {
                authenticator->setIdentity(kPskIdentity);
                authenticator->setPreSharedKey(key);
            });
    // The host says so when the key did not match; any other failed handshake is not our game.
    auto wrongKey = std::make_shared<bool>(false);
    connect(socket, &QSslSocket::alertReceived, this,
            [wrongKey](QSsl::AlertLevel, QSsl::AlertType type, const QString&) {
                if (type == QSsl::AlertType::BadRecordMac) *wrongKey = true;
            });
    // Both handlers share this attempt's wrongKey, so an alert from an earlier attempt cannot
    // colour this one's reason.
    connect(socket, &QSslSocket::errorOccurred, this, [this, wrongKey](QAbstractSocket::SocketError error) {
        switch (error) {
        case QAbstractSocket::HostNotFoundError:
        case QAbstractSocket::ConnectionRefusedError:
        case QAbstractSocket::NetworkError: fail(QStringLiteral("Hra nenalezena.")); break;
        case QAbstractSocket::RemoteHostClosedError: fail(QStringLiteral("Hostitel odmítl připojení.")); break;
        case QAbstractSocket::SslHandshakeFailedError:
            fail(*wrongKey ? QStringLiteral("Špatný kód.") : QStringLiteral("Na adrese neběží hra."));
            break;
        default: fail(QStringLiteral("Připojení se nezdařilo."));
        }
    });
    connect(socket, &QSslSocket::encrypted, this, [this, socket] {
        deadline_.stop();
        // From here the socket is the link's. Left connected, a later error would call fail(), and
        // drop() would use the socket_ cleared below.
        socket->disconnect(this);
        socket_ = nullptr;
        Q_EMIT joined(new Link(socket, timing_.link, this));
    });
    // Also restarts a deadline still running from an attempt that connectTo() dropped, since
    // drop() leaves the timer alone.
    deadline_.start(timing_.handshake);
    socket->connectToHostEncrypted(host, port);
}

// All is cleared before the signal, so a slot may call connectTo() at once.
void Joiner::fail(const QString& reason) {
    deadline_.stop();
    drop();
    Q_EMIT failed(reason);
}

// Needs a socket_ that is set. Disconnecting first keeps abort() from reporting back here, and
// deleteLater() is needed because this can run inside one of the socket's own signals.
void Joiner::drop() {
    socket_->disconnect(this);
    socket_->abort();
    socket_->deleteLater();
    socket_ = nullptr;
}

}  // namespace dunivo::ui::network
