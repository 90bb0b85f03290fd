/*
 * Reads argv one word at a time from argv[1], matching flags and options by exact name or
 * name=value. Faults go through fail, which keeps only the first, and next stops the loop once one
 * is kept.
 */
#include "shell/OptionReader.h"

#include "shell/PrintableExcerpt.h"

#include <charconv>

// at_ starts on argv[0], so the first call moves to argv[1].
bool OptionReader::next() {
    if (failed() || at_ + 1 >= argc_) {
        return false;
    }
    ++at_;
    return true;
}

bool OptionReader::flag(std::string_view name) {
    const std::string_view current = word();
    if (current == name) {
        return true;
    }
    // "--stats=1" is faulted yet returns false, so the caller may also call unknown; the first
    // fault is the one kept.
    if (current.starts_with(name) && current.substr(name.size()).starts_with('=')) {
        badValue(name, "no value", current.substr(name.size() + 1));
    }
    return false;
}

bool OptionReader::option(std::string_view name, std::string_view what, std::string_view& value) {
    const std::string_view current = word();
    // The name must be followed by '=' or nothing, so "--fpsx" is no match for --fps.
    if (current.starts_with(name) && current.substr(name.size()).starts_with('=')) {
        value = current.substr(name.size() + 1);
        return true;
    }
    if (current != name) {
        return false;
    }
    // True even without a value, so the caller stops trying other names; next then ends on the
    // fault.
    if (at_ + 1 >= argc_) {
        fail(std::string(name) + " needs a value: " + std::string(what));
        value = {};
        return true;
    }
    value = argv_[++at_];
    return true;
}

bool OptionReader::skipValue() {
    if (at_ + 1 >= argc_) {
        fail(printableExcerpt(word()) + " needs a value");
        return false;
    }
    ++at_;
    return true;
}

void OptionReader::fail(std::string message) {
    if (error_.empty()) {
        error_ = std::move(message);
    }
}

void OptionReader::unknown(std::string_view hint) {
    fail("unknown option '" + printableExcerpt(word()) + "' " + std::string(hint));
}

void OptionReader::badValue(std::string_view name, std::string_view what, std::string_view value) {
    fail(std::string(name) + " takes " + std::string(what) + ", not '" + printableExcerpt(value) +
         "'");
}

std::optional<std::int32_t> OptionReader::wholeNumber(std::string_view text, std::int32_t min,
                                                      std::int32_t max) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}
