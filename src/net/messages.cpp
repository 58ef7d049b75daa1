// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages.h"

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace dunivo::net {
namespace {

// Turns one line of the duel's text protocol into a typed Message and back. ParseMessage checks
// length, then characters, splits at spaces, picks the message by its first word and lets
// FieldReader consume the rest. The reader latches faults instead of stopping, and Finish turns
// them into one verdict. FormatMessage goes the other way through Words, Number and Hex; both
// directions share kHexAlphabet and kByeReasons.
constexpr std::size_t kHexDigits = 16;
constexpr std::string_view kHexAlphabet = "0123456789abcdef";

// Indexed by the value of ByeReason in both directions, so the words must stay in the order of its
// enumerators.
constexpr auto kByeReasons = std::to_array<std::string_view>({"end", "single", "desync", "refused"});

// Bytes from 0x80 up fail whether char is signed (below ' ') or unsigned (above '~').
bool Printable(char c) { return c >= ' ' && c <= '~'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The fields of one line after its type, read in order. A field in the wrong form makes
// the line malformed; a well-formed value outside its range makes it out of range. The
// values read from a refused line are not used.
class FieldReader {
public:
    explicit FieldReader(std::vector<std::string_view> fields) : fields_(std::move(fields)) {}

    int Number(int least, int most) {
        const std::string_view field = Next();
        const bool negative = !field.empty() && field.front() == '-';
        const std::string_view digits = negative ? field.substr(1) : field;
        if (negative && least >= 0) return Malformed();
        // Each value has a single spelling: "0" passes, while "", "-", "-0" and "007" are
        // malformed.
        if (digits.empty() || (digits.front() == '0' && (digits.size() > 1 || negative))) return Malformed();
        long long value = 0;
        for (char c : digits) {
            if (!IsDigit(c)) return Malformed();
            // Past the widest range a line may hold, more digits change nothing but the refusal.
            if (value <= kMaxTurn) value = value * 10 + (c - '0');
        }
        // The capped value still fits an int and still fails the range: "99999999999" stops
        // growing at 9999999, above kMaxTurn. That holds only while no caller asks for a range
        // wider than kMaxTurn.
        if (negative) value = -value;
        if (value < least || value > most) outOfRange_ = true;
        return static_cast<int>(value);
    }

    // "2" is out of range, but "-1" and "01" are malformed.
    bool Flag() { return Number(0, 1) == 1; }
    int Turn() { return Number(0, kMaxTurn); }

    // Takes exactly 16 lowercase digits, leading zeros included, as the formatter writes them. Any
    // 64-bit value is allowed, so this field is never out of range.
    std::uint64_t Hex() {
        const std::string_view field = Next();
        if (field.size() != kHexDigits) return Malformed();
        std::uint64_t value = 0;
        for (char c : field) {
            const std::size_t digit = kHexAlphabet.find(c);
            if (digit == std::string_view::npos) return Malformed();
            value = value << 4 | digit;
        }
        return value;
    }

    ByeReason Reason() {
        const std::string_view field = Next();
        for (std::size_t i = 0; i < kByeReasons.size(); ++i)
            if (field == kByeReasons[i]) return static_cast<ByeReason>(i);
        // An unknown word counts as a bad value, not a bad form. A missing field has also set
        // malformed_, which wins in Finish.
        outOfRange_ = true;
        return ByeReason::End;
    }

    // The message read, or why the line is refused.
    std::variant<Message, Refusal> Finish(Message message) const {
        // The message argument is built before this body runs, so every field has been read by
        // now. Fields left over make the line malformed, as in "ping 1", and a malformed line is
        // reported as such even when a value is also out of range.
        if (malformed_ || next_ != fields_.size()) return Refusal::Malformed;
        if (outOfRange_) return Refusal::OutOfRange;
        return message;
    }

private:
    std::string_view Next() {
        if (next_ >= fields_.size()) {
            malformed_ = true;
            return {};
        }
        return fields_[next_++];
    }
    int Malformed() {
        malformed_ = true;
        return 0;
    }

    std::vector<std::string_view> fields_;
    std::size_t next_ = 0;
    bool malformed_ = false;
    bool outOfRange_ = false;
};

// The fields of a line split at single spaces, or none when a field is empty (a space at
// either end, or two together).
std::optional<std::vector<std::string_view>> Split(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // Running to i == line.size() lets the end of the line close the last field. An empty line
    // fails at once, so a successful split holds at least one field, which ParseMessage relies on
    // for front().
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != ' ') continue;
        if (i == start) return std::nullopt;
        fields.push_back(line.substr(start, i - start));
        start = i + 1;
    }
    return fields;
}

std::string Hex(std::uint64_t value) {
    std::string text(kHexDigits, '0');
    // The lowest four bits go into the last character, so the highest digit comes first.
    for (std::size_t i = kHexDigits; i-- > 0; value >>= 4) text[i] = kHexAlphabet[value & 0xf];
    return text;
}

std::string Words(std::initializer_list<std::string> words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) line += ' ';
        line += word;
    }
    return line;
}

std::string Number(int value) { return std::to_string(value); }
std::string Number(bool flag) { return flag ? "1" : "0"; }

}  // namespace

std::string_view RefusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::TooLong: return "příliš dlouhá zpráva";
    case Refusal::Malformed: return "poškozená zpráva";
    case Refusal::UnknownType: return "neznámá zpráva";
    case Refusal::OutOfRange: return "hodnota mimo rozsah";
    case Refusal::OutOfTurn: return "zpráva mimo tah";
    }
    // Reached only by a value that is none of the enumerators; the switch has no default.
    return "poškozená zpráva";
}

std::variant<Message, Refusal> ParseMessage(std::string_view line) {
    // Checked first, so that the later scans and the split work on a bounded line.
    if (line.size() > kMaxLine) return Refusal::TooLong;
    if (!std::all_of(line.begin(), line.end(), Printable)) return Refusal::Malformed;
    std::optional<std::vector<std::string_view>> split = Split(line);
    if (!split) return Refusal::Malformed;
    const std::string_view type = split->front();
    // The reader gets the fields after the type as views into `line`, which must stay alive while
    // it reads.
    FieldReader r({split->begin() + 1, split->end()});
    // Braced initialisers read the fields left to right.
    if (type == "hello") return r.Finish(Hello{r.Number(kProtocolVersion, kProtocolVersion)});
    if (type == "start") return r.Finish(Start{r.Flag(), r.Flag(), r.Hex()});
    if (type == "rules") return r.Finish(Rules{r.Turn(), r.Flag(), r.Flag()});
    // "aim 3 -45 500 1" reads as turn 3, angle -45, power 500 with an arrow key; angle -91 would
    // be out of range, and leaving off the last field malformed.
    if (type == "aim")
        return r.Finish(Aim{r.Turn(), r.Number(kMinAngle, kMaxAngle), r.Number(kMinPower, kMaxPower), r.Flag()});
    if (type == "fire") return r.Finish(Fire{r.Turn(), r.Number(kMinAngle, kMaxAngle), r.Number(kMinPower, kMaxPower)});
    if (type == "pause") return r.Finish(Pause{r.Turn(), r.Flag()});
    if (type == "new") return r.Finish(NewGame{r.Turn()});
    if (type == "digest") return r.Finish(Digest{r.Turn(), r.Hex()});
    if (type == "ping") return r.Finish(Ping{});
    if (type == "bye") return r.Finish(Bye{r.Reason()});
    if (type == "resume") return r.Finish(Resume{r.Turn()});
    return Refusal::UnknownType;
}

// Writes the values as they are, without a range check: a turn above kMaxTurn gives a line that
// ParseMessage refuses. The visitor is compiled once for each alternative and keeps only the
// matching branch, so a new Message type needs a branch here as well as a type word in
// ParseMessage; without one the lambda would end with no string to return.
std::string FormatMessage(const Message& message) {
    return std::visit(
        [](const auto& m) -> std::string {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Hello>) return Words({"hello", Number(m.version)});
            if constexpr (std::is_same_v<T, Start>)
                return Words({"start", Number(m.pong), Number(m.next), Hex(m.seed)});
            if constexpr (std::is_same_v<T, Rules>)
                return Words({"rules", Number(m.turn), Number(m.pong), Number(m.next)});
            if constexpr (std::is_same_v<T, Aim>)
                return Words({"aim", Number(m.turn), Number(m.angle), Number(m.power), Number(m.arrowKeys)});
            if constexpr (std::is_same_v<T, Fire>)
                return Words({"fire", Number(m.turn), Number(m.angle), Number(m.power)});
            if constexpr (std::is_same_v<T, Pause>) return Words({"pause", Number(m.turn), Number(m.paused)});
            if constexpr (std::is_same_v<T, NewGame>) return Words({"new", Number(m.turn)});
            if constexpr (std::is_same_v<T, Digest>) return Words({"digest", Number(m.turn), Hex(m.digest)});
            if constexpr (std::is_same_v<T, Ping>) return "ping";
            if constexpr (std::is_same_v<T, Bye>)
                return Words({"bye", std::string(kByeReasons[static_cast<std::size_t>(m.reason)])});
            if constexpr (std::is_same_v<T, Resume>) return Words({"resume", Number(m.count)});
        },
        message);
}

}  // namespace dunivo::net
