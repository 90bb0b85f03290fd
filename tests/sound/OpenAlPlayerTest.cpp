#include "sound/OpenAlPlayer.h"

#include <AL/al.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int bufferDataCalls = 0;
int bufferDataToRefuse = -1; // which call, counting from 0; -1 refuses none
bool refuseSources = false;

} // namespace

// Stands in for OpenAL's own alBufferData in this test program and hands every call on to it, but
// the one to refuse goes on with a size no 16-bit buffer can have: the library itself then refuses
// it and keeps the error, as it would if it ran short of memory.
extern "C" void alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size,
                             ALsizei frequency) {
    using BufferData = void (*)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei);
    static const auto library = reinterpret_cast<BufferData>(dlsym(RTLD_NEXT, "alBufferData"));
    const bool refuse = bufferDataCalls++ == bufferDataToRefuse;
    library(buffer, format, data, refuse ? 1 : size, frequency);
}

// The same for alGenSources: a refused call asks the library for a negative number of sources,
// which it refuses and logs. (A device's own limit cannot stand in: newer openal-soft makes sources
// as they are asked for, whatever its configuration says.)
extern "C" void alGenSources(ALsizei count, ALuint* sources) {
    using GenSources = void (*)(ALsizei, ALuint*);
    static const auto library = reinterpret_cast<GenSources>(dlsym(RTLD_NEXT, "alGenSources"));
    library(refuseSources ? -1 : count, sources);
}

namespace {

// The lines openal-soft logs when it has to delete what a program left behind: sources and
// buffers still there when their context or device goes, a context still there when its device
// closes, a device still open at exit.
bool leftBehind(const std::string& line) {
    for (const char* sign : {"Deleted", "Releasing context", "not closed"}) {
        if (line.find(sign) != std::string::npos) {
            return true;
        }
    }
    return false;
}

struct Opening {
    const char* name;
    int bufferDataToRefuse; // -1: none
    bool refuseSources;
    const char* said; // what the player says, as an extended regular expression
    bool refused;     // by the library itself, which logs it
};

void PrintTo(const Opening& opening, std::ostream* out) {
    *out << opening.name;
}

class OpenAlPlayerSetUp : public ::testing::TestWithParam<Opening> {};

// openal-soft reads its configuration once a process, so each set-up runs in a process of its own
// (a death test's child, which runs this test again from the top with the parent's environment).
// The child says what happened and exits, with the sanitizers' leak check on the way out; the
// parent then reads openal-soft's own log for anything the player left it to clean up.
TEST_P(OpenAlPlayerSetUp, SaysWhatFailedAndLeavesNothingBehind) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Opening& opening = GetParam();
    constexpr const char* kFolder = "SPINTUNNEL_OPENAL_TEST_FOLDER";
    const bool parent = std::getenv(kFolder) == nullptr;
    std::string folder;
    if (parent) {
        std::string pattern = (fs::temp_directory_path() / "spintunnel-openal.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::ofstream(folder + "/alsoft.conf") << "[general]\n";
        ::setenv(kFolder, folder.c_str(), 1);
        ::setenv("ALSOFT_CONF", (folder + "/alsoft.conf").c_str(), 1);
        ::setenv("ALSOFT_LOGFILE", (folder + "/openal.log").c_str(), 1);
        ::setenv("ALSOFT_LOGLEVEL", "2", 1); // errors and warnings
        ::setenv("ALSOFT_DRIVERS", "null", 1);
    }

    EXPECT_EXIT(
        {
            bufferDataToRefuse = opening.bufferDataToRefuse;
            refuseSources = opening.refuseSources;
            std::string error;
            std::unique_ptr<OpenAlPlayer> player = OpenAlPlayer::openDefault(error);
            std::fprintf(stderr, "%s\n", player ? "opened" : error.c_str());
            player.reset();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), opening.said);

    for (const char* name :
         {kFolder, "ALSOFT_CONF", "ALSOFT_LOGFILE", "ALSOFT_LOGLEVEL", "ALSOFT_DRIVERS"}) {
        ::unsetenv(name);
    }
    std::ifstream log(folder + "/openal.log");
    ASSERT_TRUE(log) << "openal-soft wrote no log, so nothing here was seen";
    std::string line;
    std::ostringstream all;
    while (std::getline(log, line)) {
        EXPECT_FALSE(leftBehind(line)) << line;
        all << line << '\n';
    }
    // openal-soft 1.22 (Debian 12) logs a refusal from alSetError, 1.24 (Debian 13) as "Error
    // generated".
    if (opening.refused) {
        EXPECT_TRUE(all.str().find("alSetError") != std::string::npos ||
                    all.str().find("Error generated") != std::string::npos)
            << all.str();
    }
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, OpenAlPlayerSetUp,
    ::testing::Values(
        Opening{"AllGoesWell", -1, false, "^opened\n$", false},
        // The mixer's 8 voices refused, after every effect's samples went in.
        Opening{
            "SourcesRefused", -1, true,
            "^the sound device has no room for 8 voices \\(alGenSources: AL_INVALID_VALUE\\)\n$",
            true},
        // The burst's samples refused, after the shot's went in and with the voices still to make.
        Opening{"BurstRefused", 1, false,
                "^the sound device would not take the burst effect's samples \\(alBufferData: "
                "AL_INVALID_VALUE\\)\n$",
                true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
