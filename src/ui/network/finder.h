// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QSysInfo>
#include <QTimer>
#include <QUdpSocket>
#include <chrono>
#include <optional>
#include <set>
#include <utility>

// Finding a waiting host on the local network: the joiner broadcasts a question, every host
// that waits for an opponent answers with its port and the machine's name, and never with
// anything of the join code.
namespace dunivo::ui::network {

inline constexpr quint16 kFinderPort = 47311;
inline constexpr std::chrono::milliseconds kAskInterval{2000};

struct Answer {
    QString name;
    quint16 port;
};

// A host's answer, if the datagram is one: "dunivo-game 1 <port> <name>", short, with a
// port in range and a name of letters, digits, '.', '-' and '_'.
std::optional<Answer> ParseAnswer(const QByteArray& datagram);

// The host's side: answers the question while started.
class Responder : public QObject {
    Q_OBJECT
public:
    explicit Responder(quint16 queryPort = kFinderPort, const QString& machineName = QSysInfo::machineHostName(),
                       QObject* parent = nullptr);
    // Shares the port, so that several hosts on one machine all hear the question.
    bool start(quint16 gamePort);
    void stop();

private:
    void answer();

    quint16 queryPort_;
    QByteArray name_;
    QByteArray answer_;
    QUdpSocket socket_;
};

// The joiner's side: asks at once and again at each interval until stopped, and tells each
// host that answers once. Started once.
class Finder : public QObject {
    Q_OBJECT
public:
    explicit Finder(quint16 queryPort = kFinderPort, std::chrono::milliseconds interval = kAskInterval,
                    QObject* parent = nullptr);
    bool start();
    void stop();

Q_SIGNALS:
    void found(QString name, QHostAddress address, quint16 port);

private:
    void ask();
    void read();

    quint16 queryPort_;
    QUdpSocket socket_;
    QTimer repeat_;
    std::set<std::pair<QString, quint16>> seen_;
};

}  // namespace dunivo::ui::network
