/*
 * Checks OptionReader the way a small program would drive it, by handing it argument lists and
 * reading what it kept. The read helper turns a list of words into argc and argv, then walks them
 * with next(). For each word it tries flag, then option, then a word that skips its value, then a
 * positional word, and otherwise reports the word as unknown. Afterwards the tests compare what
 * was kept, and the first error message, against each case. A separate test checks wholeNumber's
 * range and format rules directly.
 */
#include "shell/OptionReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// What a small program makes of its words: its flag, its one option and its positional word, or
// the fault.
struct Read {
    bool verbose = false;
    // "(none)" marks a level never given, so it differs from the empty value that "--level="
    // gives.
    std::string level = "(none)";
    std::vector<std::string> rest;
    std::string error;
};

Read read(std::vector<std::string> words) {
    // The program name goes in as argv[0] before any pointer is taken, since inserting can move
    // the strings.
    words.insert(words.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& word : words) {
        // These pointers reach into the words' own buffers, so the words must outlive the reader.
        argv.push_back(word.data());
    }
    Read result;
    OptionReader reader(static_cast<int>(argv.size()), argv.data());
    while (reader.next()) {
        std::string_view value;
        if (reader.flag("--verbose")) {
            result.verbose = true;
        } else if (reader.option("--level", "a level", value)) {
            result.level = value;
        } else if (reader.word() == "-x") {
            // skipValue takes the next word whatever it is; a lone "-x" faults with "-x needs a
            // value".
            reader.skipValue();
        } else if (!reader.word().starts_with("-")) {
            result.rest.emplace_back(reader.word());
        } else {
            reader.unknown("(prog --help lists the options)");
        }
    }
    // Holds only the first fault, and is empty when there was none.
    result.error = reader.error();
    return result;
}

TEST(OptionReader, ReadsFlagsOptionsAndTheirValues) {
    struct Case {
        std::vector<std::string> words;
        bool verbose;
        std::string level;
        std::vector<std::string> rest;
    };
    const std::vector<Case> cases = {
        {{}, false, "(none)", {}},
        {{"--verbose", "--level", "3"}, true, "3", {}},
        {{"--level=7", "file"}, false, "7", {"file"}},
        {{"--level="}, false, "", {}},
        // A value that looks like an option is still the value.
        {{"--level", "--verbose"}, false, "--verbose", {}},
        {{"--level", "1", "--level", "2"}, false, "2", {}},
        {{"-x", "anything", "file"}, false, "(none)", {"file"}},
    };
    // When an option is given twice the later value wins, as in "--level 1 --level 2" giving "2".
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const Read got = read(c.words);
        EXPECT_EQ(got.error, "");
        EXPECT_EQ(got.verbose, c.verbose);
        EXPECT_EQ(got.level, c.level);
        EXPECT_EQ(got.rest, c.rest);
    }
}

// The first fault is the one told, in one printable line; nothing after it is read.
TEST(OptionReader, KeepsTheFirstFaultAsOneLine) {
    struct Case {
        std::vector<std::string> words;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--level"}, "--level needs a value: a level"},
        {{"--verbose=yes"}, "--verbose takes no value, not 'yes'"},
        {{"--verbose=a\nb"}, "--verbose takes no value, not 'a\\x0ab'"},
        {{"--colour"}, "unknown option '--colour' (prog --help lists the options)"},
        {{"--colour", "--level"}, "unknown option '--colour' (prog --help lists the options)"},
        {{"-x"}, "-x needs a value"},
        {{"--verbosely"}, "unknown option '--verbosely' (prog --help lists the options)"},
    };
    // With "--colour --level" only the unknown option is reported, because reading stops at the
    // first fault.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        EXPECT_EQ(read(c.words).error, c.error);
    }
}

// Both ends of the range count: for 1 to 1000, 1 and 1000 pass while 0 and 1001 do not.
TEST(OptionReader, WholeNumbersWithinTheirRangeOnly) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* text;
        std::int32_t min;
        std::int32_t max;
        std::optional<std::int32_t> value;
    };
    const std::vector<Case> cases = {
        {"60", 1, 1000, 60},
        {"1", 1, 1000, 1},
        {"1000", 1, 1000, 1000},
        {"0", 1, 1000, {}},
        {"1001", 1, 1000, {}},
        {"-5", -10, 10, -5},
        {"-5", 0, 10, {}},
        {"+5", 0, 10, {}},
        {" 5", 0, 10, {}},
        {"5 ", 0, 10, {}},
        {"5.0", 0, 10, {}},
        {"0x10", 0, 100, {}},
        {"", 0, 10, {}},
        {"2147483647", 1, kMax, kMax},
        {"2147483648", 1, kMax, {}},
        {"99999999999", 0, kMax, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A leading '+', a space, a point, hex, empty text or a value past int32 such as
        // 2147483648 each give no value.
        EXPECT_EQ(OptionReader::wholeNumber(c.text, c.min, c.max), c.value);
    }
}

} // namespace
