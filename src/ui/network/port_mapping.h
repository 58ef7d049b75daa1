// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <memory>
#include <thread>

namespace dunivo::ui::network {

// Asks the router (UPnP) to pass the game port through to this machine, so that an opponent
// from outside the local network can join. It all happens in a worker thread, since a router
// that does not answer keeps the library waiting for seconds. Without a router nothing
// breaks: the host just says it has no outside address.
class PortMapping : public QObject {
    Q_OBJECT
public:
    explicit PortMapping(quint16 port, std::chrono::milliseconds discovery = std::chrono::seconds(2),
                         QObject* parent = nullptr);
    // Removes the mapping in the worker, waiting for it a bounded time. A worker still
    // looking for a router is not waited for: it ends by itself and maps nothing.
    ~PortMapping() override;

    void start();

Q_SIGNALS:
    void mapped(QString outsideAddress);
    void unavailable();

private:
    struct Shared;
    static void Work(const std::shared_ptr<Shared>& shared, quint16 port, std::chrono::milliseconds discovery);

    quint16 port_;
    std::chrono::milliseconds discovery_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

}  // namespace dunivo::ui::network
