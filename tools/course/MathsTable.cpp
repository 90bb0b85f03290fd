/*
 * Prints the maths table through file-scope state: write sets useLibrary and out, then tunnel, orb
 * and spawns feed arguments through both and print. The sine, cosine and arcTangent wrappers pick
 * GameMaths or the std functions by useLibrary. float and double overloads give sinf/cosf lines
 * with 8 hex digits and sin/cos lines with 16. Each argument is worked out with the same mix of
 * float and double as the game uses, so its bits match those the game asks about.
 */
#include "MathsTable.h"

#include "scene/GameMaths.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Shared by every helper below; write sets both before anything prints.
bool useLibrary = false;
std::FILE* out = stdout;

double sine(double x) {
    return useLibrary ? std::sin(x) : GameMaths::sin(x);
}
double cosine(double x) {
    return useLibrary ? std::cos(x) : GameMaths::cos(x);
}
// std::sin on a float picks the float overload, so the float result is never widened.
float sine(float x) {
    return useLibrary ? std::sin(x) : GameMaths::sin(x);
}
float cosine(float x) {
    return useLibrary ? std::cos(x) : GameMaths::cos(x);
}
double arcTangent(double x) {
    return useLibrary ? std::atan(x) : GameMaths::atan(x);
}

// The bits by copying: the browser build's library has no std::bit_cast.
template <typename Bits, typename Value> Bits bitsOf(Value value) {
    static_assert(sizeof(Bits) == sizeof(Value));
    // Copying the bytes between two types of equal size gives the bit pattern without reading one
    // type through a pointer to another.
    Bits bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void print(const char* function, double argument, double result) {
    std::fprintf(out, "%s %016" PRIx64 " %016" PRIx64 "\n", function,
                 bitsOf<std::uint64_t>(argument), bitsOf<std::uint64_t>(result));
}

void print(const char* function, float argument, float result) {
    std::fprintf(out, "%s %08" PRIx32 " %08" PRIx32 "\n", function, bitsOf<std::uint32_t>(argument),
                 bitsOf<std::uint32_t>(result));
}

void both(double x) {
    print("sin", x, sine(x));
    print("cos", x, cosine(x));
}

void both(float x) {
    print("sinf", x, sine(x));
    print("cosf", x, cosine(x));
}

// The tunnel's ring: 20 steps of 0.31415 radians.
void tunnel() {
    for (int k = 0; k < 20; ++k) {
        // A float product, so these go to the float overload and print as sinf and cosf.
        both(static_cast<float>(k) * 0.31415f);
    }
}

// The orb's 32 wedges, 17 steps from pole to pole, in the game's 3.1415 pi.
void orb() {
    constexpr double kTwoPi = 6.283;
    constexpr double kPi = 3.1415;
    constexpr double kQuarterTurn = 1.57075;
    for (int i = 0; i <= 32; ++i) {
        // Wedge centres in double; i runs 0 to 32 inclusive, so 33 values per line kind.
        both((i + 0.5) / 32 * kTwoPi);
        // phi is rounded to float before use; phi plus the double kQuarterTurn is then a double,
        // so the next line prints sin and cos.
        const auto phi = static_cast<float>(i / 32.0 * kTwoPi);
        both(phi);
        both(phi + kQuarterTurn);
    }
    for (int j = 0; j < 17; ++j) {
        both(j / 16.0 * kPi);
    }
    // pi rounded to float and widened back before the quarter turn is added, which is a different
    // double from kPi + kQuarterTurn.
    both(static_cast<double>(static_cast<float>(kPi)) + kQuarterTurn);
}

// Every spawn angle, where the orb stands, and the arc tangent the hit test takes of it.
void spawns() {
    for (int draw = 0; draw < 32768; ++draw) {
        // 32768 draws spread evenly over a full turn, worked out in double and then rounded to
        // float.
        const auto angle = static_cast<float>(static_cast<double>(draw) / 32768 * (2 * 3.1415));
        both(angle);
        // A float result times 2.1f stays in float and is only then widened to double.
        const double x = sine(angle) * 2.1f;
        const double y = cosine(angle) * 2.1f;
        // A zero on either axis would divide by zero, so no atan line is printed then. Same signs
        // give y / x and mixed signs give -x / y: x = 1, y = 2 gives 2; x = -1, y = 2 gives 0.5.
        if (x != 0 && y != 0) {
            const double ratio = (x > 0) == (y > 0) ? y / x : -x / y;
            print("atan", ratio, arcTangent(ratio));
        }
    }
}

} // namespace

bool MathsTable::write(Whose whose, std::FILE* file) {
    useLibrary = whose == Whose::Library;
    out = file;
    tunnel();
    orb();
    spawns();
    // fflush pushes out what is buffered, and ferror catches any earlier fprintf that failed; true
    // only if both pass.
    return std::fflush(file) == 0 && std::ferror(file) == 0;
}
