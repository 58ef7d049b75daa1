// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/resource.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>

// What the network measurements share: a wait on the event loop, the process's CPU, and a
// relay that counts the bytes on the wire.
namespace dunivo::bench {

// Runs the event loop until `done`, for 20 s at most.
inline void RunUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// The CPU this process has used, user and system, in seconds.
inline double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A TCP relay between a joiner and the host on `hostPort` that counts what passes, towards
// the host and both ways.
class Relay {
public:
    explicit Relay(quint16 hostPort) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this, hostPort] {
            joinerSide_.reset(server_.nextPendingConnection());
            hostSide_ = std::make_unique<QTcpSocket>();
            hostSide_->connectToHost(QHostAddress::LocalHost, hostPort);
            hostSide_->waitForConnected();
            QObject::connect(joinerSide_.get(), &QTcpSocket::readyRead, [this] {
                const QByteArray bytes = joinerSide_->readAll();
                towardsHost_ += bytes.size();
                hostSide_->write(bytes);
            });
            QObject::connect(hostSide_.get(), &QTcpSocket::readyRead, [this] {
                const QByteArray bytes = hostSide_->readAll();
                towardsJoiner_ += bytes.size();
                joinerSide_->write(bytes);
            });
        });
    }
    quint16 port() const { return server_.serverPort(); }
    qint64 towardsHost() const { return towardsHost_; }
    qint64 bytes() const { return towardsHost_ + towardsJoiner_; }

private:
    QTcpServer server_;
    std::unique_ptr<QTcpSocket> joinerSide_;
    std::unique_ptr<QTcpSocket> hostSide_;
    qint64 towardsHost_ = 0;
    qint64 towardsJoiner_ = 0;
};

}  // namespace dunivo::bench
