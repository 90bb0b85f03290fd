#pragma once

// The game's own sine, cosine and arc tangent. The maths libraries the game is built against do not
// agree in the last bit: glibc's sinf and cosf are not correctly rounded for about one in eighty of
// the angles an orb can spawn at, its atan picks another routine on processors without fused
// multiply-add, and Emscripten's libc is another implementation again. A last bit decides where an
// orb stands and whether a shot hits, so every build uses these instead.
//
// Each is computed in double-double arithmetic (about 104 bits) from the textbook series and then
// rounded once to nearest: the result is the correctly rounded one except where the true value lies
// within about 2^-100 of a rounding boundary, which none of the game's arguments does. Only plain
// IEEE additions, multiplications, divisions and square roots are used, in a fixed order, so every
// processor and compiler that does not fuse them gets the same bits.
//
// The arguments the game gives are small (a few turns at most). Sine and cosine stay accurate up to
// about 10^5 in magnitude; beyond, they are still the same everywhere, only less accurate.
class GameMaths {
public:
    static double sin(double x);
    static double cos(double x);
    static float sin(float x);
    static float cos(float x);
    static double atan(double x);
};
