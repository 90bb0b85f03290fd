#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Reads a command line word by word, the same way for every program of the game: an option's value
// is the next word or follows '=' ("--fps 60", "--fps=60"), a flag takes no value, and the first
// fault is kept as one line naming the option and what it takes. Whatever a program does not know
// is for it to refuse (or pass on, as the desktop does GLUT's own options).
//
//   OptionReader reader(argc, argv);
//   while (reader.next()) {
//       std::string_view value;
//       if (reader.flag("--stats")) { ... }
//       else if (reader.option("--frames", "a whole number from 1 up", value)) { ... }
//       else reader.unknown("(prog --help lists the options)");
//   }
//   if (reader.failed()) ... reader.error() ...
class OptionReader {
public:
    // argv[0], the program, is skipped.
    OptionReader(int argc, char* const* argv) : argc_(argc), argv_(argv) {}

    // Moves on to the next word; false once every word is read or a fault was found.
    bool next();
    // The word being read.
    std::string_view word() const { return argv_[at_]; }

    // True when the word is the flag name. "name=..." is a fault: the flag takes no value.
    bool flag(std::string_view name);
    // True when the word is the option name, with its value, which may be empty. A missing value
    // is a fault: "NAME needs a value: WHAT".
    bool option(std::string_view name, std::string_view what, std::string_view& value);
    // The word takes the next word along with it, whatever it is; false, a fault, when there is
    // none.
    bool skipValue();

    // Keeps message as the fault, unless there is one already.
    void fail(std::string message);
    // The fault for a word no option matched: "unknown option 'WORD' HINT".
    void unknown(std::string_view hint);
    // "NAME takes WHAT, not 'VALUE'", with the value shown printable however it came.
    void badValue(std::string_view name, std::string_view what, std::string_view value);

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // text as a whole number from min to max; nothing for anything else (signs, spaces, fractions,
    // digits beyond the range).
    static std::optional<std::int32_t> wholeNumber(std::string_view text, std::int32_t min,
                                                   std::int32_t max);

private:
    int argc_;
    char* const* argv_; // not owned
    int at_ = 0;
    std::string error_;
};
