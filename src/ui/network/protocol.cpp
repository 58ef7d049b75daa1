// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/protocol.h"

#include <QCryptographicHash>
#include <QList>
#include <QSslCipher>
#include <QSslSocket>

namespace dunivo::ui::network {

namespace {

// The suites that mix the key with an ephemeral exchange and seal each record, those this
// OpenSSL has: of them, 3.0 has the first only.
constexpr const char* kSuites[] = {"ECDHE-PSK-CHACHA20-POLY1305", "ECDHE-PSK-AES256-GCM-SHA384",
                                   "ECDHE-PSK-AES128-GCM-SHA256", "ECDHE-PSK-AES128-CCM-SHA256"};

}  // namespace

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

QByteArray PreSharedKey(const std::string& code15) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The context keeps this key apart from any other use of the same digits.
    hash.addData(QByteArrayView("dunivo join code key 1\n"));
    hash.addData(QByteArrayView(code15.data(), qsizetype(code15.size())));
    return hash.result();
}

QSslConfiguration TlsConfiguration() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    QList<QSslCipher> ciphers;
    for (const char* name : kSuites) {
        const QSslCipher cipher(QString::fromLatin1(name));
        if (!cipher.isNull()) ciphers.append(cipher);
    }
    configuration.setCiphers(ciphers);
    return configuration;
}

}  // namespace dunivo::ui::network
