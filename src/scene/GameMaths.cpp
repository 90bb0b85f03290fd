#include "scene/GameMaths.h"

#include <array>
#include <cmath>
#include <cstddef>

// Double-double arithmetic after Dekker and Knuth: a value is the unevaluated sum hi + lo, with lo
// no more than half a unit in the last place of hi, so hi alone is the value rounded to nearest.
// Every step is an error-free transformation or a plain IEEE operation; none may be fused, which
// the build guarantees for all of the game's code.
namespace {

struct DoubleDouble {
    double hi;
    double lo;
};

// a + b as its rounded sum and the exact error; needs |a| >= |b| or a == 0.
DoubleDouble quickTwoSum(double a, double b) {
    const double sum = a + b;
    return {sum, b - (sum - a)};
}

DoubleDouble twoSum(double a, double b) {
    const double sum = a + b;
    const double bPart = sum - a;
    return {sum, (a - (sum - bPart)) + (b - bPart)};
}

// Veltkamp's split into two halves of at most 26 bits each, whose products are exact. The game's
// values are far below the magnitude (about 10^300) where the scaling would overflow.
DoubleDouble split(double a) {
    constexpr double kSplitter = 134217729.0; // 2^27 + 1
    const double scaled = kSplitter * a;
    const double hi = scaled - (scaled - a);
    return {hi, a - hi};
}

// a * b exactly.
DoubleDouble twoProduct(double a, double b) {
    const double product = a * b;
    const DoubleDouble x = split(a);
    const DoubleDouble y = split(b);
    const double error = ((x.hi * y.hi - product) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
    return {product, error};
}

DoubleDouble operator-(DoubleDouble a) {
    return {-a.hi, -a.lo};
}

DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
    DoubleDouble sum = twoSum(a.hi, b.hi);
    const DoubleDouble low = twoSum(a.lo, b.lo);
    sum.lo += low.hi;
    sum = quickTwoSum(sum.hi, sum.lo);
    sum.lo += low.lo;
    return quickTwoSum(sum.hi, sum.lo);
}

DoubleDouble operator-(DoubleDouble a, DoubleDouble b) {
    return a + -b;
}

DoubleDouble operator*(DoubleDouble a, DoubleDouble b) {
    DoubleDouble product = twoProduct(a.hi, b.hi);
    product.lo += a.hi * b.lo + a.lo * b.hi;
    return quickTwoSum(product.hi, product.lo);
}

DoubleDouble operator*(DoubleDouble a, double b) {
    DoubleDouble product = twoProduct(a.hi, b);
    product.lo += a.lo * b;
    return quickTwoSum(product.hi, product.lo);
}

// Long division, one double's worth of quotient at a time.
DoubleDouble operator/(DoubleDouble a, DoubleDouble b) {
    const double q1 = a.hi / b.hi;
    DoubleDouble remainder = a - b * q1;
    const double q2 = remainder.hi / b.hi;
    remainder = remainder - b * q2;
    const double q3 = remainder.hi / b.hi;
    return quickTwoSum(q1, q2) + DoubleDouble{q3, 0.0};
}

constexpr DoubleDouble kOne{1.0, 0.0};

// pi/2 to 106 bits, and in three parts of 33, 33 and 53 bits for reducing an argument: a whole
// number of quarter turns below 2^20 times either of the first two parts is exact.
constexpr DoubleDouble kHalfPi{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr double kHalfPiPart1 = 0x1.921fb544p+0;
constexpr double kHalfPiPart2 = 0x1.0b4611a6p-34;
constexpr double kHalfPiPart3 = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// Beyond this the reduction is no longer exact; such arguments are first brought down by whole
// (rounded) turns, which keeps them deterministic, not accurate.
constexpr double kLargestReduced = 0x1p+30;

// atan(k/8) for k = 0..8, each to 106 bits.
constexpr std::array<DoubleDouble, 9> kAtanOfEighths = {{
    {0x0.0p+0, 0.0},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
}};

// Enough terms that the first one left out is below 2^-106 of the sum: |r| <= pi/4 for the sine
// and cosine, |u| <= 1/16 for the arc tangent.
constexpr std::size_t kSineTerms = 16;
constexpr std::size_t kArcTangentTerms = 15;

struct Reduced {
    DoubleDouble r; // the argument less a whole number of quarter turns, in [-pi/4, pi/4]
    int quadrant;   // that number of quarter turns, modulo 4
};

// Cody and Waite's reduction with pi/2 in three parts.
Reduced reduce(double x) {
    if (std::fabs(x) > kLargestReduced) {
        x = std::fmod(x, 4.0 * kHalfPiPart1);
    }
    const double turns = std::round(x * kTwoOverPi);
    const double r1 = x - turns * kHalfPiPart1; // exact: both products are, and Sterbenz
    const DoubleDouble r2 = twoSum(r1, -(turns * kHalfPiPart2));
    const DoubleDouble r = r2 - twoProduct(turns, kHalfPiPart3);
    const int quadrant = static_cast<int>(std::fmod(turns, 4.0)); // -3 to 3, exactly
    return {r, (quadrant + 4) % 4};
}

// 1/n for every n the series divide by, worked out once: the hit test takes an arc tangent for
// every orb in every frame, and a division costs several multiplications.
const std::array<DoubleDouble, 2 * kSineTerms + 2>& reciprocals() {
    static const std::array<DoubleDouble, 2 * kSineTerms + 2> table = [] {
        std::array<DoubleDouble, 2 * kSineTerms + 2> values{};
        for (std::size_t n = 1; n < values.size(); ++n) {
            values[n] = kOne / DoubleDouble{static_cast<double>(n), 0.0};
        }
        return values;
    }();
    return table;
}

// sin r = r (1 - r^2/2/3 (1 - r^2/4/5 (1 - ...)))
DoubleDouble sineSeries(DoubleDouble r) {
    const auto& inverse = reciprocals();
    const DoubleDouble r2 = r * r;
    DoubleDouble sum = kOne;
    for (std::size_t n = kSineTerms; n >= 1; --n) {
        sum = kOne - r2 * inverse[2 * n] * inverse[2 * n + 1] * sum;
    }
    return r * sum;
}

// cos r = 1 - r^2/1/2 (1 - r^2/3/4 (1 - ...))
DoubleDouble cosineSeries(DoubleDouble r) {
    const auto& inverse = reciprocals();
    const DoubleDouble r2 = r * r;
    DoubleDouble sum = kOne;
    for (std::size_t n = kSineTerms; n >= 1; --n) {
        sum = kOne - r2 * inverse[2 * n - 1] * inverse[2 * n] * sum;
    }
    return sum;
}

// atan u = u (1 - u^2/3 + u^4/5 - ...), for small u.
DoubleDouble arcTangentSeries(DoubleDouble u) {
    const auto& inverse = reciprocals();
    const DoubleDouble u2 = u * u;
    DoubleDouble sum = inverse[2 * kArcTangentTerms + 1];
    for (std::size_t j = kArcTangentTerms; j-- > 0;) {
        sum = inverse[2 * j + 1] - u2 * sum;
    }
    return u * sum;
}

// sin x, or cos x as the sine a quarter turn on: cos x = sin(x + pi/2).
DoubleDouble onCircle(double x, int quarterTurns) {
    const Reduced reduced = reduce(x);
    switch ((reduced.quadrant + quarterTurns) % 4) {
    case 0:
        return sineSeries(reduced.r);
    case 1:
        return cosineSeries(reduced.r);
    case 2:
        return -sineSeries(reduced.r);
    default:
        return -cosineSeries(reduced.r);
    }
}

DoubleDouble sine(double x) {
    return onCircle(x, 0);
}

DoubleDouble cosine(double x) {
    return onCircle(x, 1);
}

// The float nearest to hi + lo. Converting hi alone rounds twice, which goes wrong only when hi
// falls exactly halfway between two floats: then lo says which side the value is on.
float nearestFloat(DoubleDouble value) {
    const auto nearest = static_cast<float>(value.hi);
    const double gap = value.hi - static_cast<double>(nearest); // exact
    if (gap == 0.0 || value.lo == 0.0 || (gap > 0.0) != (value.lo > 0.0)) {
        return nearest;
    }
    const float beyond = std::nextafter(nearest, gap > 0.0 ? HUGE_VALF : -HUGE_VALF);
    const double halfway = static_cast<double>(nearest) / 2 + static_cast<double>(beyond) / 2;
    return value.hi == halfway ? beyond : nearest;
}

} // namespace

// A zero keeps its sign and anything not finite gives NaN, as from the library.
double GameMaths::sin(double x) {
    return x == 0.0 || !std::isfinite(x) ? x * 0.0 + x : sine(x).hi;
}

double GameMaths::cos(double x) {
    return std::isfinite(x) ? cosine(x).hi : x - x;
}

float GameMaths::sin(float x) {
    return x == 0.0f || !std::isfinite(x) ? x * 0.0f + x : nearestFloat(sine(x));
}

float GameMaths::cos(float x) {
    return std::isfinite(x) ? nearestFloat(cosine(x)) : x - x;
}

double GameMaths::atan(double x) {
    if (std::isnan(x) || x == 0.0) {
        return x; // keeps the sign of zero
    }
    if (x < 0.0) {
        return -atan(-x);
    }
    // Past 2^54 the answer is pi/2 - 1/x to the last bit; taking it early keeps the division below
    // clear of the split's overflow.
    if (x > 0x1p+54) {
        return (kHalfPi - DoubleDouble{1.0 / x, 0.0}).hi;
    }
    // atan x = pi/2 - atan(1/x) brings the argument into [0, 1], and
    // atan y = atan c + atan((y - c) / (1 + y c)) with c the nearest eighth brings it below 1/16.
    const bool inverted = x > 1.0;
    const DoubleDouble y = inverted ? kOne / DoubleDouble{x, 0.0} : DoubleDouble{x, 0.0};
    const auto eighths = static_cast<int>(std::round(y.hi * 8.0));
    const double c = eighths / 8.0;
    const DoubleDouble u = (y - DoubleDouble{c, 0.0}) / (kOne + y * c);
    const DoubleDouble angle =
        kAtanOfEighths[static_cast<std::size_t>(eighths)] + arcTangentSeries(u);
    return (inverted ? kHalfPi - angle : angle).hi;
}
