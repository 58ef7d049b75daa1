// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/finder.h"

#include <QList>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QSysInfo>
#include <cstddef>

namespace dunivo::ui::network {

namespace {

constexpr char kQuestion[] = "dunivo-find 1";
constexpr char kAnswerStart[] = "dunivo-game 1 ";
// Both datagrams are far shorter; anything longer is not ours and is not read.
constexpr qint64 kMaxDatagram = 100;
constexpr qsizetype kMaxName = 63;

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

// The machine's name as the answer may carry it: other characters become '-'.
QByteArray MachineName() {
    QByteArray name = QSysInfo::machineHostName().toUtf8().left(kMaxName);
    for (char& c : name) {
        if (!IsNameCharacter(c)) c = '-';
    }
    return name.isEmpty() ? QByteArray("dunivo") : name;
}

// Where the question goes: the limited broadcast, each interface's own, and the loopback
// network's, which is what reaches a host on this machine when no other interface is up.
QList<QHostAddress> BroadcastAddresses() {
    QList<QHostAddress> addresses{QHostAddress(QHostAddress::Broadcast), QHostAddress("127.255.255.255")};
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!interface.flags().testFlag(QNetworkInterface::IsUp)) continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress broadcast = entry.broadcast();
            if (!broadcast.isNull() && !addresses.contains(broadcast)) addresses.append(broadcast);
        }
    }
    return addresses;
}

// A datagram of at most kMaxDatagram bytes, or nothing when it was longer.
std::optional<std::pair<QByteArray, QHostAddress>> ReadDatagram(QUdpSocket& socket, quint16* senderPort) {
    const qint64 size = socket.pendingDatagramSize();
    char data[kMaxDatagram];
    QHostAddress sender;
    const qint64 got = socket.readDatagram(data, sizeof data, &sender, senderPort);
    if (size > kMaxDatagram || got < 0) return std::nullopt;
    return std::pair{QByteArray(data, got), sender};
}

}  // namespace

std::optional<Answer> ParseAnswer(const QByteArray& datagram) {
    if (datagram.size() > kMaxDatagram || !datagram.startsWith(kAnswerStart)) return std::nullopt;
    const QList<QByteArray> fields = datagram.mid(qsizetype(sizeof kAnswerStart) - 1).split(' ');
    if (fields.size() != 2) return std::nullopt;
    const QByteArray& port = fields[0];
    const QByteArray& name = fields[1];
    if (port.isEmpty() || port.size() > 5 || port.startsWith('0')) return std::nullopt;
    for (char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const int number = port.toInt();
    if (number > 65535) return std::nullopt;
    if (name.isEmpty() || name.size() > kMaxName) return std::nullopt;
    for (char c : name) {
        if (!IsNameCharacter(c)) return std::nullopt;
    }
    return Answer{QString::fromLatin1(name), quint16(number)};
}

Responder::Responder(quint16 queryPort, QObject* parent) : QObject(parent), queryPort_(queryPort) {
    connect(&socket_, &QUdpSocket::readyRead, this, &Responder::answer);
}

bool Responder::start(quint16 gamePort) {
    answer_ = kAnswerStart + QByteArray::number(gamePort) + ' ' + MachineName();
    if (socket_.state() == QAbstractSocket::BoundState) return true;
    return socket_.bind(QHostAddress::AnyIPv4, queryPort_, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
}

void Responder::stop() { socket_.close(); }

void Responder::answer() {
    while (socket_.hasPendingDatagrams()) {
        quint16 senderPort = 0;
        const auto datagram = ReadDatagram(socket_, &senderPort);
        if (datagram && datagram->first == kQuestion) socket_.writeDatagram(answer_, datagram->second, senderPort);
    }
}

Finder::Finder(quint16 queryPort, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), queryPort_(queryPort) {
    repeat_.setInterval(interval);
    connect(&repeat_, &QTimer::timeout, this, &Finder::ask);
    connect(&socket_, &QUdpSocket::readyRead, this, &Finder::read);
}

bool Finder::start() {
    if (socket_.state() != QAbstractSocket::BoundState && !socket_.bind(QHostAddress::AnyIPv4, 0)) return false;
    ask();
    repeat_.start();
    return true;
}

void Finder::stop() {
    repeat_.stop();
    socket_.close();
}

void Finder::ask() {
    // An address that this machine cannot reach (no interface but loopback) fails alone.
    for (const QHostAddress& address : BroadcastAddresses()) socket_.writeDatagram(kQuestion, address, queryPort_);
}

void Finder::read() {
    while (socket_.hasPendingDatagrams()) {
        const auto datagram = ReadDatagram(socket_, nullptr);
        if (!datagram) continue;
        const std::optional<Answer> answer = ParseAnswer(datagram->first);
        if (!answer) continue;
        const QHostAddress& address = datagram->second;
        if (seen_.insert({address.toString(), answer->port}).second) Q_EMIT found(answer->name, address, answer->port);
    }
}

}  // namespace dunivo::ui::network
