// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "messages.h"

namespace dunivo::net {

// The record of a network game: its start, then every message the session applied, in
// order, with the side that sent it. As text:
//
//   dunivo-record 1
//   start 0 1 00000000deadbeef
//   red aim 0 45 300 0
//   blue digest 1 0123456789abcdef
//
// one line each, every line ending in '\n'; lines starting with '#' and blank lines are
// skipped by the reader.

enum class Side { Red, Blue };  // the host plays red, the joiner blue

struct Entry {
    Side side{};
    Message message;
    friend bool operator==(const Entry&, const Entry&) = default;
};

struct Record {
    Start start;
    std::vector<Entry> entries;
    friend bool operator==(const Record&, const Record&) = default;
};

struct RecordError {
    int line{};  // 1-based; 0 for the record as a whole
    std::string reason;
    friend bool operator==(const RecordError&, const RecordError&) = default;
};

// A record read back has no greeting, heartbeat, second start or resumption among its entries.
bool Recorded(const Message& message);

// The largest record read, and the longest line: a side's name before a message.
inline constexpr std::size_t kMaxRecordBytes = 16u << 20;
inline constexpr std::size_t kMaxRecordLine = kMaxLine + 6;

// One line of a record without its '\n' ("red aim 0 45 300 0"), and back: an entry, or why
// the line is none.
std::string WriteEntry(const Entry& entry);
std::variant<Entry, std::string> ReadEntry(std::string_view line);
// The text of a record. Entries that are not Recorded are left out, so the text reads back.
std::string WriteRecord(const Record& record);
std::variant<Record, RecordError> ReadRecord(std::string_view text);

}  // namespace dunivo::net
