// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QtGlobal>
#include <string>

// What both ends of a duel's connection agree on before a word of the game is said.
namespace dunivo::ui::network {

inline constexpr quint16 kGamePort = 47310;

// The identity both ends send with the key; the key alone tells one game from another.
inline constexpr char kPskIdentity[] = "dunivo-1";

// What a machine's name may be written with, in the finder's answer and in an address the
// player types: letters, digits, '.', '-' and '_'.
bool IsNameCharacter(char c);

// The key both ends derive from the 15 digits of the join code. Neither end ever writes it
// or the code anywhere.
QByteArray PreSharedKey(const std::string& code15);

// TLS 1.2 (the only version in which Qt 6.4 offers a pre-shared key without certificates),
// no certificates, and only the suites that mix the key with an ephemeral exchange and
// seal each record: a recording of a game then gives nothing to test guesses of the code
// against offline, and a plain-key suite can never be agreed.
QSslConfiguration TlsConfiguration();

}  // namespace dunivo::ui::network
