// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "game.h"
#include "own_rules_store.h"
#include "record.h"
#include "session.h"
#include "shared_random.h"

namespace dunivo::ui {

class HostDialog;
class JoinDialog;
class MainWindow;

namespace network {
class Host;
class Joiner;
class Link;
class PortMapping;
}  // namespace network

// The record in `file`, or none when it cannot be read: the reason, with the line it lies
// in, goes to standard error.
std::optional<net::Record> ReadRecordFile(const QString& file);

// The network game on the window: the host's wait with its code, the joiner's search and
// code, the connection, and the session that plays the window's game over it.
class NetworkGame : public QObject {
public:
    NetworkGame(Game& game, MainWindow& window, net::SharedRandom& random, net::OwnRulesStore& store);
    ~NetworkGame() override;

    // Waits for an opponent in the host's box; Storno ends the program.
    void host();
    // Looks for games and asks for the code in the joiner's box; Storno ends the program.
    void join(const QString& address);
    // Plays a record in the window.
    void replay(const net::Record& record);
    // The program ends by the player's hand: the opponent is told.
    void programEnding();

    // Why the settings dialog cannot change the rules now; empty while it can.
    std::string rulesNote() const { return session_ ? session_->RulesNote() : std::string(); }

private:
    void play(network::Link* link, net::Role role, std::uint64_t seed);
    // The joiner whose connection went is back.
    void rejoin(network::Link* link);
    // The link's lines and its end go to the session.
    void listen(network::Link* link);
    void ended(const net::Ending& ending);
    // Keeps the record where the desktop keeps a program's state; says where, or why not.
    QString saveRecord() const;

    Game& game_;
    MainWindow& window_;
    net::SharedRandom& random_;
    net::OwnRulesStore& store_;
    std::unique_ptr<network::Host> host_;
    std::unique_ptr<network::PortMapping> mapping_;
    std::unique_ptr<network::Joiner> joiner_;
    QPointer<HostDialog> hostBox_;
    QPointer<JoinDialog> joinBox_;
    QPointer<network::Link> link_;
    std::unique_ptr<net::Session> session_;
    bool ending_ = false;
};

}  // namespace dunivo::ui
