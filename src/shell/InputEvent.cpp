/*
 * Turns input events and checkpoints into one-line text and back. Name tables map words to the
 * game's codes both ways, and codes without a name go out as numbers. parseInputLine drops
 * comments, splits the line into words, checks the frame and then the words its kind takes, and
 * fills one of event, checkpoint or error, or none for a blank line.
 */
#include "shell/InputEvent.h"

#include "shell/PrintableExcerpt.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

namespace {

// A word and the code it stands for; the first match in a table wins.
struct Name {
    const char* text;
    int value;
};

// left and right also name buttons, and up and down name mouse states, so each lookup gets its own
// table.
constexpr std::array<Name, 4> kSpecialNames = {{
    {"left", InputEvent::kLeftArrow},
    {"right", InputEvent::kRightArrow},
    {"up", InputEvent::kUpArrow},
    {"down", InputEvent::kDownArrow},
}};

constexpr std::array<Name, 3> kButtonNames = {{
    {"left", InputEvent::kLeftButton},
    {"middle", InputEvent::kMiddleButton},
    {"right", InputEvent::kRightButton},
}};

constexpr std::array<Name, 2> kStateNames = {
    {{"down", InputEvent::kPressed}, {"up", InputEvent::kReleased}}};

// Falls back to the decimal code, so a code with no name still writes out.
template <std::size_t N> std::string nameOf(const std::array<Name, N>& names, int value) {
    for (const Name& name : names) {
        if (name.value == value) {
            return name.text;
        }
    }
    return std::to_string(value);
}

template <std::size_t N>
std::optional<int> valueOf(const std::array<Name, N>& names, std::string_view word) {
    for (const Name& name : names) {
        if (word == name.text) {
            return name.value;
        }
    }
    return std::nullopt;
}

// The whole word must be a number: "12x", an empty word or one beyond int's range fails, while
// "-5" is -5.
std::optional<int> parseInt(std::string_view word) {
    int value = 0;
    const char* end = word.data() + word.size();
    const auto [rest, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc() || rest != end) {
        return std::nullopt;
    }
    return value;
}

// Space and DEL are left out, and so is every code above 127.
bool isPrintable(int code) {
    return code > ' ' && code < 0x7f;
}

// Writes a key so keyCode reads it back: 'a' gives "a", ' ' gives "space", 13 gives "0x0d".
std::string keyWord(int code) {
    if (code == ' ') {
        return "space";
    }
    // '#' would read back as the start of a comment, so it goes in hex like a control key.
    if (isPrintable(code) && code != '#') {
        return std::string(1, static_cast<char>(code));
    }
    std::array<char, 8> hex{};
    // Only the low byte is written, so the word is always the four characters keyCode asks for.
    std::snprintf(hex.data(), hex.size(), "0x%02x", code & 0xff);
    return hex.data();
}

std::optional<int> keyCode(std::string_view word) {
    if (word == "space") {
        return ' ';
    }
    // Read unsigned, so a byte above 127 is no negative code.
    if (word.size() == 1 && isPrintable(static_cast<unsigned char>(word[0]))) {
        return static_cast<unsigned char>(word[0]);
    }
    // Two hex digits after 0x, so values run from 0 to 255: "0x0d" gives 13.
    if (word.size() == 4 && word.substr(0, 2) == "0x") {
        int value = 0;
        const char* end = word.data() + word.size();
        const auto [rest, error] = std::from_chars(word.data() + 2, end, value, 16);
        // from_chars takes a minus sign, which is no key.
        if (error == std::errc() && rest == end && value >= 0) {
            return value;
        }
    }
    return std::nullopt;
}

// Spaces, tabs and carriage returns separate words, so runs of them and CRLF endings leave no
// empty words.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = line.find_first_of(" \t\r", start);
        words.push_back(line.substr(start, end - start));
        at = end == std::string_view::npos ? line.size() : end;
    }
    return words;
}

// Exactly eight hex digits, as written: a shorter or longer one is a damaged line, not a digest.
std::optional<std::uint32_t> digestOf(std::string_view word) {
    if (word.size() != 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const char* end = word.data() + word.size();
    const auto [rest, error] = std::from_chars(word.data(), end, value, 16);
    if (error != std::errc() || rest != end) {
        return std::nullopt;
    }
    return value;
}

ParsedInputLine failure(std::string message) {
    return {std::nullopt, std::move(message), std::nullopt};
}

} // namespace

// Mouse and motion lines keep x and y; key and special lines drop them. Frame 42, left button
// pressed at 10, 20, gives "42 mouse left down 10 20".
std::string formatInputEvent(const InputEvent& event) {
    std::string line = std::to_string(event.frame);
    switch (event.kind) {
    case InputEvent::Kind::Key:
        return line + " key " + keyWord(event.code);
    case InputEvent::Kind::Special:
        return line + " special " + nameOf(kSpecialNames, event.code);
    case InputEvent::Kind::Mouse:
        return line + " mouse " + nameOf(kButtonNames, event.code) + " " +
               nameOf(kStateNames, event.state) + " " + std::to_string(event.x) + " " +
               std::to_string(event.y);
    case InputEvent::Kind::Motion:
        return line + " motion " + std::to_string(event.x) + " " + std::to_string(event.y);
    }
    return line;
}

// Zero-padded to the eight digits digestOf requires: frame 600 with digest 0xabc gives "600 check
// 00000abc".
std::string formatCheckpoint(const Checkpoint& checkpoint) {
    std::array<char, 9> hex{};
    std::snprintf(hex.data(), hex.size(), "%08x", static_cast<unsigned>(checkpoint.digest));
    return std::to_string(checkpoint.frame) + " check " + hex.data();
}

ParsedInputLine parseInputLine(std::string_view line) {
    // Everything from the first '#' is a comment, which is why keyWord never writes '#'; with no
    // '#' the whole line is kept.
    const std::size_t comment = line.find('#');
    const std::vector<std::string_view> words = splitWords(line.substr(0, comment));
    // Blank and comment-only lines give an empty result: no event, no checkpoint, no error.
    if (words.empty()) {
        return {};
    }
    if (words.size() < 2) {
        return failure("expected FRAME and an event");
    }
    const std::optional<int> frame = parseInt(words[0]);
    // The earliest an input can come is before frame 1.
    if (!frame || *frame < 1) {
        return failure("frame must be a whole number from 1 up, not '" +
                       printableExcerpt(words[0]) + "'");
    }
    InputEvent event;
    event.frame = *frame;
    const std::string_view kind = words[1];
    const std::size_t argumentCount = words.size() - 2;

    if (kind == "key") {
        if (argumentCount != 1) {
            return failure("key takes one character");
        }
        const std::optional<int> code = keyCode(words[2]);
        if (!code) {
            return failure("unknown key '" + printableExcerpt(words[2]) + "'");
        }
        event.kind = InputEvent::Kind::Key;
        event.code = *code;
    } else if (kind == "special") {
        if (argumentCount != 1) {
            return failure("special takes one key: left, right, up or down");
        }
        std::optional<int> code = valueOf(kSpecialNames, words[2]);
        // A name first, then a plain number, so codes nameOf wrote as numbers read back.
        code = code ? code : parseInt(words[2]);
        if (!code) {
            return failure("unknown special key '" + printableExcerpt(words[2]) + "'");
        }
        event.kind = InputEvent::Kind::Special;
        event.code = *code;
    } else if (kind == "mouse") {
        if (argumentCount != 4) {
            return failure("mouse takes a button, down or up, X and Y");
        }
        std::optional<int> button = valueOf(kButtonNames, words[2]);
        button = button ? button : parseInt(words[2]);
        const std::optional<int> state = valueOf(kStateNames, words[3]);
        const std::optional<int> x = parseInt(words[4]);
        const std::optional<int> y = parseInt(words[5]);
        if (!button || !state || !x || !y) {
            return failure("mouse takes a button, down or up, X and Y");
        }
        event.kind = InputEvent::Kind::Mouse;
        event.code = *button;
        event.state = *state;
        event.x = *x;
        event.y = *y;
    } else if (kind == "motion") {
        // A wrong count leaves x and y empty, so one check reports both faults with one message.
        const std::optional<int> x = argumentCount == 2 ? parseInt(words[2]) : std::nullopt;
        const std::optional<int> y = argumentCount == 2 ? parseInt(words[3]) : std::nullopt;
        if (!x || !y) {
            return failure("motion takes X and Y");
        }
        event.kind = InputEvent::Kind::Motion;
        event.x = *x;
        event.y = *y;
    } else if (kind == "check") {
        const std::optional<std::uint32_t> digest =
            argumentCount == 1 ? digestOf(words[2]) : std::nullopt;
        if (!digest) {
            return failure("check takes the game's digest, 8 hex digits");
        }
        return {std::nullopt, {}, Checkpoint{*frame, *digest}};
    } else {
        return failure("unknown event '" + printableExcerpt(kind) + "'");
    }
    // Fields a kind does not use keep their defaults, so a parsed key has x and y of 0.
    return {event, {}, std::nullopt};
}
