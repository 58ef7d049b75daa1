// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <variant>

namespace dunivo::ui::network {

// How long a search waits for the router's answer.
inline constexpr std::chrono::milliseconds kRouterSearch{2000};

// Asks the router (UPnP) to pass the game port through to this machine, so that an opponent
// from outside the local network can join. It all happens in a worker thread, since a router
// that does not answer keeps the library waiting for seconds. Without a router nothing
// breaks: the host just says it has no outside address.
class PortMapping : public QObject {
    Q_OBJECT
public:
    // Looks for the router on the local network, waiting `discovery` for its answer.
    explicit PortMapping(quint16 port, std::chrono::milliseconds discovery = kRouterSearch, QObject* parent = nullptr);
    // Asks the router whose description is at `routerDescription` (a URL), as a search
    // would have found it.
    PortMapping(quint16 port, const QString& routerDescription, QObject* parent = nullptr);
    // Removes the mapping in the worker, waiting for it a bounded time. A worker still
    // looking for a router is not waited for: it ends by itself and maps nothing.
    ~PortMapping() override;

    void start();

Q_SIGNALS:
    void mapped(QString outsideAddress);
    void unavailable();

private:
    struct Shared;
    // How the router is found: a search of so long, or its description's address.
    using Search = std::variant<std::chrono::milliseconds, std::string>;
    static void Work(const std::shared_ptr<Shared>& shared, quint16 port, const Search& search);

    quint16 port_;
    Search search_;
    std::shared_ptr<Shared> shared_;
    std::future<void> done_;
    std::thread worker_;
};

}  // namespace dunivo::ui::network
