#pragma once

#include <cstdio>

// Every sine, cosine and arc tangent the game can ever ask for, one per line:
//   FUNCTION ARGUMENT RESULT
// with both in hex bits (sin, cos and atan of doubles; sinf and cosf of floats). The arguments are
// worked out as the game works them out: the tunnel's ring, the orb's wedges, and every angle the
// random source can give a spawning orb, with the hit test's ratio for it. Builds that print the
// same table do the same maths; tests/scene/maths_correctly_rounded.py holds each line against an
// arbitrary-precision value.
class MathsTable {
public:
    // The game's own functions, or the maths library the program was built against, which shows
    // where that library parts from them.
    enum class Whose { Game, Library };

    // Returns false if the table could not be written whole.
    static bool write(Whose whose, std::FILE* file);
};
