// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/finder.h"

#include "network/protocol.h"

#include <QList>
#include <QNetworkAddressEntry>
#include <QNetworkDatagram>
#include <QNetworkInterface>

namespace dunivo::ui::network {

namespace {

constexpr char kQuestion[] = "dunivo-find 1";
constexpr char kAnswerStart[] = "dunivo-game 1 ";
// Both datagrams are far shorter: one cut to this length is neither.
constexpr qint64 kMaxDatagram = 100;
constexpr qsizetype kMaxName = 63;

// The machine's name as the answer may carry it: other characters become '-'.
QByteArray AnswerName(const QString& machineName) {
    QByteArray name = machineName.toUtf8().left(kMaxName);
    for (char& c : name) {
        if (!IsNameCharacter(c)) c = '-';
    }
    return name.isEmpty() ? QByteArray("dunivo") : name;
}

// Where the question goes: the limited broadcast, each interface's own, and the loopback
// network's, which is what reaches a host on this machine when no other interface is up.
// Those that cannot be reached from here (an interface that is down) fail alone.
QList<QHostAddress> BroadcastAddresses() {
    QList<QHostAddress> addresses{QHostAddress(QHostAddress::Broadcast), QHostAddress("127.255.255.255")};
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress broadcast = entry.broadcast();
            if (!broadcast.isNull()) addresses.append(broadcast);
        }
    }
    return addresses;
}

}  // namespace

std::optional<Answer> ParseAnswer(const QByteArray& datagram) {
    if (!datagram.startsWith(kAnswerStart)) return std::nullopt;
    const QList<QByteArray> fields = datagram.mid(qsizetype(sizeof kAnswerStart) - 1).split(' ');
    if (fields.size() != 2) return std::nullopt;
    const QByteArray& port = fields[0];
    const QByteArray& name = fields[1];
    // Digits only, without a leading zero, within the port range.
    for (char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    bool isNumber = false;
    const uint number = port.toUInt(&isNumber);
    if (!isNumber || port.startsWith('0') || number > 65535) return std::nullopt;
    if (name.isEmpty() || name.size() > kMaxName) return std::nullopt;
    for (char c : name) {
        if (!IsNameCharacter(c)) return std::nullopt;
    }
    return Answer{QString::fromLatin1(name), quint16(number)};
}

Responder::Responder(quint16 queryPort, const QString& machineName, QObject* parent)
    : QObject(parent), queryPort_(queryPort), name_(AnswerName(machineName)) {
    connect(&socket_, &QUdpSocket::readyRead, this, &Responder::answer);
}

bool Responder::start(quint16 gamePort) {
    answer_ = kAnswerStart + QByteArray::number(gamePort) + ' ' + name_;
    return socket_.bind(QHostAddress::AnyIPv4, queryPort_, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
}

void Responder::stop() { socket_.close(); }

void Responder::answer() {
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram question = socket_.receiveDatagram(kMaxDatagram);
        if (question.data() == kQuestion) socket_.writeDatagram(question.makeReply(answer_));
    }
}

Finder::Finder(quint16 queryPort, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), queryPort_(queryPort) {
    repeat_.setInterval(interval);
    connect(&repeat_, &QTimer::timeout, this, &Finder::ask);
    connect(&socket_, &QUdpSocket::readyRead, this, &Finder::read);
}

bool Finder::start() {
    if (!socket_.bind(QHostAddress::AnyIPv4)) return false;
    ask();
    repeat_.start();
    return true;
}

void Finder::stop() {
    repeat_.stop();
    socket_.close();
}

void Finder::ask() {
    for (const QHostAddress& address : BroadcastAddresses()) socket_.writeDatagram(kQuestion, address, queryPort_);
}

void Finder::read() {
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_.receiveDatagram(kMaxDatagram);
        const std::optional<Answer> answer = ParseAnswer(datagram.data());
        if (!answer) continue;
        const QHostAddress address = datagram.senderAddress();
        if (seen_.insert({address.toString(), answer->port}).second) Q_EMIT found(answer->name, address, answer->port);
    }
}

}  // namespace dunivo::ui::network
