// SPDX-License-Identifier: GPL-3.0-or-later
#include "record.h"

namespace dunivo::net {
namespace {

constexpr std::string_view kFormat = "dunivo-record";
constexpr std::string_view kVersion = "1";
constexpr std::string_view kRed = "red";
constexpr std::string_view kBlue = "blue";

// The empty test must come first, since front() on an empty view is undefined.
bool Skipped(std::string_view line) { return line.empty() || line.front() == '#'; }

}  // namespace

bool Recorded(const Message& message) {
    return !std::holds_alternative<Hello>(message) && !std::holds_alternative<Ping>(message) &&
           !std::holds_alternative<Start>(message) && !std::holds_alternative<Resume>(message);
}

std::string WriteEntry(const Entry& entry) {
    return std::string(entry.side == Side::Red ? kRed : kBlue) + ' ' + FormatMessage(entry.message);
}

// Checks run from cheap to costly: length, side, message, then whether that kind of message may
// stand in a record. A string in the result is the reason for refusal.
std::variant<Entry, std::string> ReadEntry(std::string_view line) {
    if (line.size() > kMaxRecordLine) return std::string("příliš dlouhý řádek");
    const std::size_t space = line.find(' ');
    // Without a space, find gives npos and substr takes the whole line, so a bare "red" passes as
    // a side and goes on with an empty message.
    const std::string_view side = line.substr(0, space);
    if (side != kRed && side != kBlue) return std::string("neznámá strana");
    // npos + 1 wraps to 0, which would hand the side's name to the parser as the message.
    const std::string_view message = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    std::variant<Message, Refusal> parsed = ParseMessage(message);
    if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) return std::string(RefusalText(*refusal));
    if (!Recorded(std::get<Message>(parsed))) return std::string("zpráva na nepatřičném místě");
    return Entry{side == kRed ? Side::Red : Side::Blue, std::get<Message>(std::move(parsed))};
}

std::string WriteRecord(const Record& record) {
    std::string text = std::string(kFormat) + ' ' + std::string(kVersion) + '\n';
    text += FormatMessage(record.start) + '\n';
    for (const Entry& entry : record.entries) {
        if (!Recorded(entry.message)) continue;
        text += WriteEntry(entry) + '\n';
    }
    return text;
}

std::variant<Record, RecordError> ReadRecord(std::string_view text) {
    if (text.size() > kMaxRecordBytes) return RecordError{0, "záznam je příliš velký"};
    Record record;
    bool started = false;
    int number = 0;
    while (!text.empty()) {
        // Skipped lines count too, so an error names the line as an editor shows it.
        ++number;
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return RecordError{number, "neúplný poslední řádek"};
        const std::string_view line = text.substr(0, end);
        // Moves only the view's start; `line` still points into the caller's text.
        text.remove_prefix(end + 1);
        // ReadEntry has the same limit, but the header and start lines never reach it.
        if (line.size() > kMaxRecordLine) return RecordError{number, "příliš dlouhý řádek"};

        if (number == 1) {
            // The space is part of the match, so the substr below starts at most at the line's
            // end. "dunivo-record 2" passes here and fails as an unknown version.
            if (!line.starts_with(std::string(kFormat) + ' ')) return RecordError{number, "toto není záznam hry"};
            if (line.substr(kFormat.size() + 1) != kVersion) return RecordError{number, "neznámá verze záznamu"};
            continue;
        }
        // Comes after the header check, so neither a blank line nor a '#' line may precede the
        // header.
        if (Skipped(line)) continue;

        if (!started) {
            // A start line that is damaged says so; any other line says that the start is missing.
            const std::variant<Message, Refusal> parsed = ParseMessage(line);
            const Refusal* refusal = std::get_if<Refusal>(&parsed);
            if (refusal && *refusal != Refusal::UnknownType)
                return RecordError{number, std::string(RefusalText(*refusal))};
            const Start* start = refusal ? nullptr : std::get_if<Start>(&std::get<Message>(parsed));
            if (!start) return RecordError{number, "chybí řádek start"};
            record.start = *start;
            started = true;
            continue;
        }

        std::variant<Entry, std::string> entry = ReadEntry(line);
        if (const std::string* reason = std::get_if<std::string>(&entry)) return RecordError{number, *reason};
        record.entries.push_back(std::get<Entry>(std::move(entry)));
    }
    // Only empty text leaves the count at 0.
    if (number == 0) return RecordError{1, "toto není záznam hry"};
    if (!started) return RecordError{number + 1, "chybí řádek start"};
    return record;
}

}  // namespace dunivo::net
