/*
 * Builds, once and on first use, one read-only sphere cut into kWedges wedges about the z axis,
 * and every caller of instance() shares it. Each wedge holds a strip of kSteps point pairs along
 * its two bounding meridians, from the pole at z = 1 to the pole at z = -1. It also holds a unit
 * direction through its middle and one texture coordinate pair. Every sine and cosine goes through
 * GameMaths, so each build gets the same bits.
 */
#include "enemies/OrbGeometry.h"

#include "scene/GameMaths.h"

namespace {
constexpr double kTwoPi = 6.283; // the game's pi is 3.1415 throughout
constexpr double kPi = 3.1415;
constexpr double kQuarterTurn = 1.57075;
constexpr float kRedTexCoordScale = 10.0f;
} // namespace

const OrbGeometry& OrbGeometry::instance() {
    static const OrbGeometry geometry;
    return geometry;
}

OrbGeometry::OrbGeometry() {
    for (int i = 0; i < kWedges; ++i) {
        Wedge& wedge = wedges[i];
        // Half a wedge past its start edge: wedge 0's middle lies 0.5 / kWedges of a turn round.
        const double middle = (i + 0.5) / kWedges * kTwoPi;
        wedge.directionX = static_cast<float>(GameMaths::cos(middle));
        wedge.directionY = static_cast<float>(GameMaths::sin(middle));

        const float phi0 = static_cast<float>(i / static_cast<double>(kWedges) * kTwoPi);
        const float phi1 = static_cast<float>((i + 1) / static_cast<double>(kWedges) * kTwoPi);
        for (int j = 0; j < kSteps; ++j) {
            // theta is 0 at j = 0 (z = 1, ring 0) and kPi at the last step, so both poles are in
            // the strip.
            const double theta = j / static_cast<double>(kSteps - 1) * kPi;
            const double ring = GameMaths::sin(theta);
            const auto z = static_cast<float>(GameMaths::cos(theta));
            // Even slots lie on the start meridian phi0 and odd slots on phi1, so each pair of
            // points spans the wedge at one height.
            wedge.strip[2 * j] = {static_cast<float>(GameMaths::cos(phi0) * ring),
                                  static_cast<float>(GameMaths::sin(phi0) * ring), z};
            wedge.strip[2 * j + 1] = {static_cast<float>(GameMaths::cos(phi1) * ring),
                                      static_cast<float>(GameMaths::sin(phi1) * ring), z};
        }

        // Very nearly (10 sin phi1, -10 cos phi1): the quarter-turn shifted point at the far pole.
        const double lastTheta = static_cast<float>(kPi);
        const double u = GameMaths::sin(lastTheta + kQuarterTurn);
        wedge.texCoordS =
            static_cast<float>(kRedTexCoordScale * u * GameMaths::cos(phi1 + kQuarterTurn));
        wedge.texCoordT =
            static_cast<float>(kRedTexCoordScale * u * GameMaths::sin(phi1 + kQuarterTurn));
    }
}
