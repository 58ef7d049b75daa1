// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "messages.h"
#include "record.h"

namespace dunivo::net {

// What the fuzzer holds the readers to, and the tests replay its finds through: each line
// of the bytes that reads as a message is exactly the line its message is written as, and
// bytes that read as a record read back the same once written. Says what failed, or
// nothing.
inline std::string RoundTripFault(std::string_view bytes) {
    for (std::string_view rest = bytes;;) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        const std::variant<Message, Refusal> parsed = ParseMessage(line);
        if (const Message* message = std::get_if<Message>(&parsed)) {
            const std::string written = FormatMessage(*message);
            if (written != line) return "the line \"" + std::string(line) + "\" is written as \"" + written + "\"";
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    const std::variant<Record, RecordError> record = ReadRecord(bytes);
    if (const Record* read = std::get_if<Record>(&record)) {
        const std::string written = WriteRecord(*read);
        const std::variant<Record, RecordError> again = ReadRecord(written);
        if (const RecordError* error = std::get_if<RecordError>(&again))
            return "the record written is refused at line " + std::to_string(error->line) + ": " + error->reason;
        if (std::get<Record>(again) != *read) return "the record written reads back otherwise";
    }
    return {};
}

}  // namespace dunivo::net
