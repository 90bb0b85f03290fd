#include "scene/GameMaths.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

double fromBits(std::uint64_t bits) {
    return std::bit_cast<double>(bits);
}
float fromBits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}
std::uint64_t bitsOf(double value) {
    return std::bit_cast<std::uint64_t>(value);
}
std::uint32_t bitsOf(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// How many representable values lie between a and b (same sign, finite).
std::int64_t unitsApart(double a, double b) {
    return std::abs(static_cast<std::int64_t>(bitsOf(a)) - static_cast<std::int64_t>(bitsOf(b)));
}
std::int64_t unitsApart(float a, float b) {
    return std::abs(static_cast<std::int64_t>(bitsOf(a)) - static_cast<std::int64_t>(bitsOf(b)));
}

// Arguments the game meets where a maths library it is built against misses the correctly rounded
// result by one unit; the expected bits were rounded from 200-bit values.
struct DoubleCase {
    const char* function;
    double (*compute)(double);
    std::uint64_t argument;
    std::uint64_t rounded;
    const char* missedBy;
};

struct FloatCase {
    const char* function;
    float (*compute)(float);
    std::uint32_t argument;
    std::uint32_t rounded;
    const char* missedBy;
};

double sinD(double x) {
    return GameMaths::sin(x);
}
double cosD(double x) {
    return GameMaths::cos(x);
}
float sinF(float x) {
    return GameMaths::sin(x);
}
float cosF(float x) {
    return GameMaths::cos(x);
}

const DoubleCase kDoubleCases[] = {
    {"atan", GameMaths::atan, 0x4023d6bfb5e21930, 0x3ff78671fcd70073, "glibc"},
    {"atan", GameMaths::atan, 0x400f9ab4c4855d01, 0x3ff52a7defd6ef30, "glibc"},
    {"atan", GameMaths::atan, 0x4004728b26133ddb, 0x3ff32a6d6960f711, "glibc, with FMA"},
    {"atan", GameMaths::atan, 0x3fe68e814328b078, 0x3fe3a5ebda6983bc, "glibc, with FMA"},
    {"atan", GameMaths::atan, 0x4039ce3cdccc7650, 0x3ff8835603c5be35, "Emscripten"},
    {"sin", sinD, 0x401406ed916872b0, 0xbfee9f9b36579769, "Emscripten"},
    {"cos", cosD, 0x3ff2d95810624dd3, 0x3fd87e6949d9d37b, "Emscripten"},
};

const FloatCase kFloatCases[] = {
    {"sinf", sinF, 0x407b51ec, 0xbf34ff97, "glibc"}, // an orb's wedge edge
    {"sinf", sinF, 0x3d8131b6, 0x3d811bc7, "glibc"}, // a spawn angle
    {"cosf", cosF, 0x3e36fe0c, 0x3f7bec56, "glibc"},
    {"cosf", cosF, 0x3eee435d, 0x3f64c6fa, "glibc"},
    {"sinf", sinF, 0x3f749861, 0x3f510af8, "Emscripten"},
};

TEST(GameMaths, CorrectlyRoundedWhereLibrariesMiss) {
    for (const DoubleCase& c : kDoubleCases) {
        EXPECT_EQ(bitsOf(c.compute(fromBits(c.argument))), c.rounded)
            << std::hex << c.function << "(0x" << c.argument << "), missed by " << c.missedBy;
    }
    for (const FloatCase& c : kFloatCases) {
        EXPECT_EQ(bitsOf(c.compute(fromBits(c.argument))), c.rounded)
            << std::hex << c.function << "(0x" << c.argument << "), missed by " << c.missedBy;
    }
}

// Against the library a sweep over far more arguments than the game meets: never more than one
// unit apart, and mostly not at all (a slip in a series term or a constant shows as many units).
TEST(GameMaths, WithinOneUnitOfTheLibrary) {
    int differing = 0;
    int compared = 0;
    for (double x = -40.0; x <= 40.0; x += 0.000977) {
        ASSERT_LE(unitsApart(GameMaths::sin(x), std::sin(x)), 1) << "sin " << x;
        ASSERT_LE(unitsApart(GameMaths::cos(x), std::cos(x)), 1) << "cos " << x;
        const auto f = static_cast<float>(x);
        ASSERT_LE(unitsApart(GameMaths::sin(f), std::sin(f)), 1) << "sinf " << f;
        ASSERT_LE(unitsApart(GameMaths::cos(f), std::cos(f)), 1) << "cosf " << f;
        differing += GameMaths::sin(x) != std::sin(x);
        compared += 1;
    }
    for (double x = 1e-12; x < 1e12; x *= 1.0007) {
        ASSERT_LE(unitsApart(GameMaths::atan(x), std::atan(x)), 1) << "atan " << x;
        ASSERT_EQ(GameMaths::atan(-x), -GameMaths::atan(x)) << "atan is odd: " << x;
        differing += GameMaths::atan(x) != std::atan(x);
        compared += 1;
    }
    EXPECT_LT(differing, compared / 100) << "of " << compared;
}

TEST(GameMaths, SpecialArguments) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(bitsOf(GameMaths::sin(-0.0)), bitsOf(-0.0));
    EXPECT_EQ(bitsOf(GameMaths::sin(-0.0f)), bitsOf(-0.0f));
    EXPECT_EQ(bitsOf(GameMaths::atan(-0.0)), bitsOf(-0.0));
    EXPECT_EQ(GameMaths::cos(0.0), 1.0);
    EXPECT_EQ(GameMaths::cos(0.0f), 1.0f);
    EXPECT_TRUE(std::isnan(GameMaths::sin(kInfinity)));
    EXPECT_TRUE(std::isnan(GameMaths::cos(-kInfinity)));
    EXPECT_TRUE(std::isnan(GameMaths::sin(static_cast<float>(kNaN))));
    EXPECT_TRUE(std::isnan(GameMaths::atan(kNaN)));
    EXPECT_EQ(GameMaths::atan(kInfinity), std::atan(kInfinity));
    EXPECT_EQ(GameMaths::atan(-kInfinity), std::atan(-kInfinity));
    EXPECT_EQ(GameMaths::atan(0x1p+60), std::atan(0x1p+60));
    EXPECT_EQ(GameMaths::atan(1e-300), 1e-300);
    // Far beyond the game's arguments: no longer accurate, but a sine all the same.
    for (const double x : {1e9, 1e15, -1e300, std::numeric_limits<double>::max()}) {
        EXPECT_LE(std::fabs(GameMaths::sin(x)), 1.0) << x;
        EXPECT_LE(std::fabs(GameMaths::cos(x)), 1.0) << x;
    }
}

} // namespace
