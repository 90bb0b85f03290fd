// Prints every sine, cosine and arc tangent the game can ever ask for, one per line:
//   FUNCTION ARGUMENT RESULT
// with both in hex bits, so that maths_correctly_rounded.py can hold each against an
// arbitrary-precision value. The arguments are worked out as the game works them out: the tunnel's
// ring, the orb's wedges, and every angle the random source can give a spawning orb with the hit
// test's ratio for it.

#include "scene/GameMaths.h"

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace {

void print(const char* function, double argument, double result) {
    std::printf("%s %016" PRIx64 " %016" PRIx64 "\n", function,
                std::bit_cast<std::uint64_t>(argument), std::bit_cast<std::uint64_t>(result));
}

void print(const char* function, float argument, float result) {
    std::printf("%s %08" PRIx32 " %08" PRIx32 "\n", function,
                std::bit_cast<std::uint32_t>(argument), std::bit_cast<std::uint32_t>(result));
}

void both(double x) {
    print("sin", x, GameMaths::sin(x));
    print("cos", x, GameMaths::cos(x));
}

void both(float x) {
    print("sinf", x, GameMaths::sin(x));
    print("cosf", x, GameMaths::cos(x));
}

// The tunnel's ring: 20 steps of 0.31415 radians.
void tunnel() {
    for (int k = 0; k < 20; ++k) {
        both(static_cast<float>(k) * 0.31415f);
    }
}

// The orb's 32 wedges, 17 steps from pole to pole, in the game's 3.1415 pi.
void orb() {
    constexpr double kTwoPi = 6.283;
    constexpr double kPi = 3.1415;
    constexpr double kQuarterTurn = 1.57075;
    for (int i = 0; i <= 32; ++i) {
        both((i + 0.5) / 32 * kTwoPi);
        const auto phi = static_cast<float>(i / 32.0 * kTwoPi);
        both(phi);
        both(phi + kQuarterTurn);
    }
    for (int j = 0; j < 17; ++j) {
        both(j / 16.0 * kPi);
    }
    both(static_cast<double>(static_cast<float>(kPi)) + kQuarterTurn);
}

// Every spawn angle, where the orb stands, and the arc tangent the hit test takes of it.
void spawns() {
    for (int draw = 0; draw < 32768; ++draw) {
        const auto angle = static_cast<float>(static_cast<double>(draw) / 32768 * (2 * 3.1415));
        both(angle);
        const double x = GameMaths::sin(angle) * 2.1f;
        const double y = GameMaths::cos(angle) * 2.1f;
        if (x != 0 && y != 0) {
            const double ratio = (x > 0) == (y > 0) ? y / x : -x / y;
            print("atan", ratio, GameMaths::atan(ratio));
        }
    }
}

} // namespace

int main() {
    tunnel();
    orb();
    spawns();
    return std::fflush(stdout) == 0 ? 0 : 1;
}
