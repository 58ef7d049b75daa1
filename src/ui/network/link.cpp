// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/link.h"

#include <QSslSocket>
#include <algorithm>

namespace dunivo::ui::network {

namespace {

constexpr std::string_view kPing = "ping";
// Enough for a good number of lines, and never an unbounded heap for a flooding peer.
constexpr qint64 kReadBuffer = 16 * 1024;

}  // namespace

Link::Link(QSslSocket* socket, LinkTiming timing, QObject* parent) : QObject(parent), socket_(socket), timing_(timing) {
    socket_->setParent(this);
    socket_->setReadBufferSize(kReadBuffer);
    heartbeat_.setSingleShot(true);
    connect(&heartbeat_, &QTimer::timeout, this, &Link::beat);
    connect(socket_, &QSslSocket::readyRead, this, &Link::readAvailable);
    // Every error that ends the connection ends in this too.
    connect(socket_, &QSslSocket::disconnected, this,
            [this] { close(QStringLiteral("Spojení se soupeřem se přerušilo.")); });
    sinceSent_.start();
    sinceReceived_.start();
    arm();
}

bool Link::send(std::string_view line) {
    if (!open_ || line.size() > kMaxLine || line.find('\n') != std::string_view::npos) return false;
    write(line);
    return true;
}

void Link::close(const QString& reason) {
    if (!open_) return;
    open_ = false;
    heartbeat_.stop();
    // What was sent last (a goodbye as the program ends) reaches the system before the
    // loop that would send it stops.
    socket_->flush();
    socket_->disconnectFromHost();
    Q_EMIT lost(reason);
}

void Link::write(std::string_view line) {
    std::string framed(line);
    framed += '\n';
    socket_->write(framed.data(), qint64(framed.size()));
    sinceSent_.start();
}

void Link::readAvailable() {
    if (!open_) return;
    sinceReceived_.start();
    while (socket_->bytesAvailable() > 0) {
        // Never more than one line too long is held.
        pending_ += socket_->read(qint64(kMaxLine + 1 - pending_.size())).toStdString();
        std::size_t start = 0;
        for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = pending_.substr(start, end - start);
            if (line != kPing) Q_EMIT received(std::move(line));
            // The game may have closed the link over that line.
            if (!open_) return;
        }
        pending_.erase(0, start);
        if (pending_.size() > kMaxLine) {
            close(QStringLiteral("Příliš dlouhá zpráva."));
            return;
        }
    }
}

void Link::beat() {
    if (std::chrono::milliseconds(sinceReceived_.elapsed()) >= timing_.silence) {
        close(QStringLiteral("Soupeř neodpovídá."));
        return;
    }
    if (std::chrono::milliseconds(sinceSent_.elapsed()) >= timing_.ping) write(kPing);
    arm();
}

// One single-shot timer for both deadlines, set to whichever comes first. Traffic only moves
// them later, so the timer is not touched then: when it fires, beat() looks at what is really
// due and sets it again.
void Link::arm() {
    const auto untilPing = timing_.ping - std::chrono::milliseconds(sinceSent_.elapsed());
    const auto untilSilence = timing_.silence - std::chrono::milliseconds(sinceReceived_.elapsed());
    heartbeat_.start(std::max(std::chrono::milliseconds::zero(), std::min(untilPing, untilSilence)));
}

}  // namespace dunivo::ui::network
