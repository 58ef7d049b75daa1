// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <chrono>
#include <optional>
#include <string>

#include "network/link.h"
#include "network/protocol.h"

class QSslSocket;

namespace dunivo::ui::network {

struct Address {
    QString host;
    quint16 port = kGamePort;
};

// "ADDRESS[:PORT]" as the player types it: a host name, an IPv4 literal, an IPv6 literal
// bare or in brackets ("[v6]:port"); the game's port when none is given.
std::optional<Address> ParseAddress(const QString& text);

struct JoinerTiming {
    // From the first try to connect to the end of the handshake.
    std::chrono::milliseconds handshake{5000};
    LinkTiming link{};
};

// The joiner's end: one attempt to reach a host and prove the code.
class Joiner : public QObject {
    Q_OBJECT
public:
    explicit Joiner(JoinerTiming timing = {}, QObject* parent = nullptr);

    // Ends an attempt still under way and starts a new one.
    void connectTo(const QString& host, quint16 port, const std::string& code);

Q_SIGNALS:
    // The link is the joiner's child.
    void joined(dunivo::ui::network::Link* link);
    // A Czech sentence for the player.
    void failed(QString reason);

private:
    void fail(const QString& reason);
    // Ends the attempt under way, telling nobody.
    void drop();

    JoinerTiming timing_;
    QPointer<QSslSocket> socket_;
    QTimer deadline_;
};

}  // namespace dunivo::ui::network
