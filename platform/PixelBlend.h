// How SDL's software renderer blends, worked out from SDL itself once: the
// tables of a blended fill and of a blended copy, and the runs of pixels
// drawn with them straight into a frame, to the pixels SDL would draw.
#pragma once

#include <SDL.h>

#include <array>
#include <cstring>
#include <vector>

namespace plat::render {

// What a blended fill of one colour makes of each value of each channel
// (ARGB8888: blue, green, red, alpha, from the lowest byte up), as SDL's
// software renderer works it out.
struct FillBlend {
    std::array<std::array<Uint8, 256>, 4> channel;
    bool valid = false;  // SDL's fill turned out to work channel by channel
    // Every channel's table a scaling and a shift, v * keep / 255 + add
    // (rounded down), as a blended fill is: then eight values at a time.
    bool scaled = false;
    Uint16 keep = 0;
    std::array<Uint8, 4> add{};
};

// v / 255 rounded down, for v up to 255 * 255, without a division.
constexpr unsigned div255(unsigned v) { return (v + 1 + (v >> 8)) >> 8; }

// A row of n pixels through a scaling fill: four pixels (sixteen values) at a time.
void fillScaledRow(Uint32* row, int n, const FillBlend& f);

// Asks SDL itself: a strip of every value filled as the frame would be,
// read back. A second strip of mixed values checks that each channel's
// value depends on that channel alone; if not, the table is not used.
FillBlend measureFill(SDL_Color c, SDL_BlendMode mode);

// How SDL's software renderer blends a picture's pixel over the frame in a
// blended copy at full colour and alpha: for each alpha, what each value of
// the picture's channel gives, and what each value of the frame's channel
// gives, the two added (less what nothing over nothing gives); the frame's
// alpha likewise. Worked out from SDL itself, once, on every value and
// alpha; then checked on pixels of mixed random values, and not used if SDL
// turns out to blend otherwise.
struct CopyBlend {
    std::vector<Uint8> picture, frame, base, alpha;  // [alpha * 256 + value]; base [alpha]
    bool valid = false;
    // The tables are v * a / 256 for the picture's value and v * (255 - a)
    // / 256 for the frame's (rounded down), the frame's alpha that of 255
    // over it: then worked out, two channels in each multiplication.
    bool scaled = false;
    Uint32 over(Uint32 s, Uint32 d) const {
        if (scaled) {
            const Uint32 a = s >> 24, keep = 255 - a;
            auto lanes = [](Uint32 x) { return (x >> 8) & 0x00FF00FFu; };  // two 16-bit lanes, each / 256
            const Uint32 rb = lanes((s & 0x00FF00FFu) * a) + lanes((d & 0x00FF00FFu) * keep);
            const Uint32 ag = lanes((((s >> 8) & 0xFFu) | 0x00FF0000u) * a) + lanes(((d >> 8) & 0x00FF00FFu) * keep);
            return rb | ag << 8;
        }
        const unsigned a = s >> 24, at = a * 256;
        auto ch = [&](int shift) {
            return Uint32(picture[at + (s >> shift & 255)] + frame[at + (d >> shift & 255)] - base[a]) << shift;
        };
        return ch(0) | ch(8) | ch(16) | Uint32(alpha[at + (d >> 24)]) << 24;
    }
    // The frame's pixel `d` with the picture's texel `s` copied over it: the
    // texel when opaque, the pixel when the texel is clear, else the blend.
    Uint32 onto(Uint32 s, Uint32 d) const {
        const Uint32 a = s >> 24;
        return a == 255 ? s : a == 0 ? d : over(s, d);
    }
};

// Once a process: a property of the SDL in use, the same for every renderer.
const CopyBlend& copyBlend();

// A blended copy at an alpha below full (a picture fading, the faint
// finish line): SDL takes the texel's alpha times the copy's, multiplies the
// texel's colour by it and adds the frame's times the rest, each / 255
// rounded down. Two channels in each multiplication.
inline Uint32 overFaded(Uint32 s, Uint32 d, Uint32 alpha) {
    const Uint32 a = div255((s >> 24) * alpha), keep = 255 - a;
    auto div255x2 = [](Uint32 x) { return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu; };
    const Uint32 rb = div255x2((s & 0x00FF00FFu) * a) + div255x2((d & 0x00FF00FFu) * keep);
    const Uint32 ag = div255x2((((s >> 8) & 0xFFu) | 0x00FF0000u) * a) + div255x2(((d >> 8) & 0x00FF00FFu) * keep);
    return rb | ag << 8;
}

// Whether SDL's faded copy is overFaded (tried once a process).
bool fadedIsKnown();

// n texels, texel(i) the i-th, copied over n pixels as SDL's blended copy
// leaves them: the texel where it is opaque, the pixel where it is clear,
// SDL's blend of the two otherwise. Eight at a time, so that the wholly
// opaque and wholly clear stretches of a picture cost little.
template <class Texel>
void blendRun(Uint32* out, int n, Texel texel, const CopyBlend& b) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Uint32 t[8], all = ~0u, any = 0;
        for (int k = 0; k < 8; ++k) {
            t[k] = texel(i + k);
            all &= t[k];
            any |= t[k];
        }
        if ((all >> 24) == 255) {
            std::memcpy(out + i, t, sizeof t);
        } else if (any >> 24) {
            for (int k = 0; k < 8; ++k) out[i + k] = b.onto(t[k], out[i + k]);
        }
    }
    for (; i < n; ++i) out[i] = b.onto(texel(i), out[i]);
}

}  // namespace plat::render
