// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

class QSslSocket;

namespace dunivo::ui::network {

struct LinkTiming {
    // Nothing sent for this long: send a ping, so that the peer hears from us.
    std::chrono::milliseconds ping{3000};
    // Nothing heard for this long: the peer is gone.
    std::chrono::milliseconds silence{10000};
};

// One authenticated connection to the opponent, the same on either side: lines of text out
// and in, and a heartbeat that notices a peer gone silent.
//
// A line is at most kMaxLine bytes without its '\n'. A peer that sends a longer one is cut
// off before more than kMaxLine + 1 bytes of it are held. What the bytes of a line may be is
// the message parser's business. "ping" is the heartbeat's own line: it is never passed on.
class Link : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxLine = 100;

    // Takes over a socket that has just finished its handshake, before anything of the
    // game has come: received() may be connected right after.
    explicit Link(QSslSocket* socket, LinkTiming timing = {}, QObject* parent = nullptr);

    // Sends one line (without its '\n'). Refuses, sending nothing, a line longer than
    // kMaxLine or holding a '\n', and anything once the link has ended.
    bool send(std::string_view line);
    // Ends the link deliberately; lost() tells `reason`.
    void close(const QString& reason);
    bool isOpen() const { return open_; }
    // The socket, for what the game shows of the connection (the peer, the cipher).
    const QSslSocket& socket() const { return *socket_; }

Q_SIGNALS:
    // One whole line without its '\n'. Do not delete the link from a slot: deleteLater().
    void received(std::string line);
    // Once, when the link ends for whatever reason, a Czech sentence for the player.
    void lost(QString reason);

private:
    void readAvailable();
    void write(std::string_view line);
    void beat();
    void arm();

    QSslSocket* socket_;
    LinkTiming timing_;
    bool open_ = true;
    std::string pending_;
    QElapsedTimer sinceSent_;
    QElapsedTimer sinceReceived_;
    // The heartbeat's one timer, the link's child so that it can be seen to stop.
    QTimer heartbeat_{this};
};

}  // namespace dunivo::ui::network
