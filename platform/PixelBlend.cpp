// Asking SDL's software renderer how it blends (see PixelBlend.h).
#include "platform/PixelBlend.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace plat::render {

namespace {

// Whether the tables are v * keep / 255 + add for some keep (tried: 255
// less the fill's alpha), each channel its own add.
void findScaling(FillBlend& f, Uint8 alpha) {
    f.keep = Uint16(255 - alpha);
    // At v = 0 the scaled part is nothing, so the first entry of each table is its `add`. The loop
    // below then holds all 256 entries of each channel to the formula.
    for (int k = 0; k < 4; ++k) f.add[std::size_t(k)] = f.channel[std::size_t(k)][0];
    f.scaled = true;
    for (int k = 0; k < 4 && f.scaled; ++k)
        for (unsigned v = 0; v < 256; ++v)
            if (f.channel[std::size_t(k)][v] != div255(v * f.keep) + f.add[std::size_t(k)]) {
                // `keep` and `add` stay filled in after a mismatch, so they mean something only
                // while `scaled` is true.
                f.scaled = false;
                break;
            }
}

}  // namespace

// Needs a fill whose `scaled` is true: whole groups of four use `keep` and `add`, the last one to
// three pixels the tables. Both give the same bytes, because findScaling has compared every entry.
void fillScaledRow(Uint32* row, int n, const FillBlend& f) {
    using Bytes = Uint8 __attribute__((vector_size(16)));
    using Wide = Uint16 __attribute__((vector_size(32)));
    Wide add, keep;
    for (int i = 0; i < 16; ++i) {
        // Lane i is byte i of four pixels in memory, so i % 4 is the channel, counted from the
        // lowest byte up as in `channel`.
        add[i] = f.add[std::size_t(i % 4)];
        keep[i] = f.keep;
    }
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        Bytes b;
        // Copied in and out because a row is aligned for single pixels only, not for a 16-byte
        // vector.
        std::memcpy(&b, row + x, sizeof b);
        Wide v = __builtin_convertvector(b, Wide) * keep;
        // div255 in 16-bit lanes. The largest product, 65025, grows to 65025 + 1 + 254 = 65280 and
        // still fits. With v = 200 and keep = 127: 25400 + 1 + 99 = 25500, shifted down to 99.
        // Adding `add` cannot pass 255, since each sum equals a byte of the table.
        v = ((v + 1 + (v >> 8)) >> 8) + add;
        b = __builtin_convertvector(v, Bytes);
        std::memcpy(row + x, &b, sizeof b);
    }
    const auto& [cb, cg, cr, ca] = f.channel;
    for (; x < n; ++x) {
        const Uint32 p = row[x];
        row[x] = Uint32(cb[p & 255]) | Uint32(cg[p >> 8 & 255]) << 8 | Uint32(cr[p >> 16 & 255]) << 16 |
                 Uint32(ca[p >> 24]) << 24;
    }
}

// When the surface or the renderer cannot be made, the result comes back with `valid` false and
// its tables unfilled, so look at `valid` before `channel`.
FillBlend measureFill(SDL_Color c, SDL_BlendMode mode) {
    FillBlend f;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return f;
    auto px = [&](int x, int y) -> Uint32& {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
    };
    // The multipliers are odd, so each channel still runs through all 256 values, each beside
    // different neighbours: x = 1 gives alpha 7, red 254, green 13, blue 29.
    auto mixed = [](Uint32 x) { return (x * 7 & 255) << 24 | (255 - x) << 16 | (x * 13 & 255) << 8 | (x * 29 & 255); };
    for (Uint32 x = 0; x < 256; ++x) {
        px(int(x), 0) = x << 24 | x << 16 | x << 8 | x;
        px(int(x), 1) = mixed(x);
    }
    if (SDL_Renderer* r = SDL_CreateSoftwareRenderer(s)) {
        SDL_SetRenderDrawBlendMode(r, mode);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(r, nullptr);
        // SDL may queue drawing, so the fill has to be carried out before the renderer goes and
        // the pixels are read.
        SDL_RenderFlush(r);
        SDL_DestroyRenderer(r);
        // In row 0 all four bytes of column x went in as x, so what comes out is each channel's
        // entry for x.
        for (int x = 0; x < 256; ++x)
            for (int k = 0; k < 4; ++k) f.channel[k][x] = Uint8(px(x, 0) >> (8 * k));
        f.valid = true;
        for (Uint32 x = 0; x < 256 && f.valid; ++x) {
            const Uint32 in = mixed(x), out = px(int(x), 1);
            for (int k = 0; k < 4; ++k)
                if (f.channel[k][in >> (8 * k) & 255] != Uint8(out >> (8 * k))) f.valid = false;
        }
        if (f.valid) findScaling(f, c.a);
    }
    SDL_FreeSurface(s);
    return f;
}

namespace {

// SDL's blended copy of `src` over `dst` (both 256 × 256 here), as the
// layer of drawThroughLayer is copied: a streaming texture, full colour and alpha.
bool sdlCopyOver(SDL_Surface* src, SDL_Surface* dst, Uint8 alpha = 255) {
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(dst);
    if (!r) return false;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, src->w, src->h);
    bool ok = t && SDL_UpdateTexture(t, nullptr, src->pixels, src->pitch) == 0 &&
              SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND) == 0 && SDL_SetTextureAlphaMod(t, alpha) == 0 &&
              SDL_RenderCopy(r, t, nullptr, nullptr) == 0;
    // The queued copy still refers to the texture, so it is flushed before the texture is
    // destroyed.
    SDL_RenderFlush(r);
    if (t) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    return ok;
}

// Three copies through the same two surfaces: the first fills `picture`, the second `frame`,
// `alpha` and `base`, the third tests them together. A failure in any of them leaves `valid` and
// `scaled` false.
CopyBlend measureCopyBlend() {
    CopyBlend b;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!src || !dst) {
        if (src) SDL_FreeSurface(src);
        if (dst) SDL_FreeSurface(dst);
        return b;
    }
    auto px = [](SDL_Surface* s, int x, int y) -> Uint32& {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
    };
    auto grey = [](Uint32 v) { return v << 16 | v << 8 | v; };
    b.picture.resize(65536);
    b.frame.resize(65536);
    b.alpha.resize(65536);
    b.base.resize(256);
    // Row a, column v: the picture's value v at alpha a over a black, clear frame ...
    for (Uint32 a = 0; a < 256; ++a)
        for (Uint32 v = 0; v < 256; ++v) {
            px(src, int(v), int(a)) = a << 24 | grey(v);
            px(dst, int(v), int(a)) = 0;
        }
    bool ok = sdlCopyOver(src, dst);
    // Only the lowest byte is read, since the pixels are grey. That red and green behave like blue
    // is left to the mixed check further down.
    for (int a = 0; ok && a < 256; ++a)
        for (int v = 0; v < 256; ++v) b.picture[std::size_t(a * 256 + v)] = Uint8(px(dst, v, a));
    // ... and black at alpha a over the frame's value v (its alpha v too).
    for (Uint32 a = 0; a < 256; ++a)
        for (Uint32 v = 0; v < 256; ++v) {
            px(src, int(v), int(a)) = a << 24;
            px(dst, int(v), int(a)) = v << 24 | grey(v);
        }
    ok = ok && sdlCopyOver(src, dst);
    for (int a = 0; ok && a < 256; ++a) {
        for (int v = 0; v < 256; ++v) {
            b.frame[std::size_t(a * 256 + v)] = Uint8(px(dst, v, a));
            b.alpha[std::size_t(a * 256 + v)] = Uint8(px(dst, v, a) >> 24);
        }
        b.base[std::size_t(a)] = b.frame[std::size_t(a * 256)];
        // Column 0 of both passes is the same case, black at alpha a over a clear black pixel, so
        // the tables must agree there. over() counts that value twice and takes `base` off once.
        if (b.picture[std::size_t(a * 256)] != b.base[std::size_t(a)]) ok = false;
    }
    // The check: mixed values, every channel its own.
    Uint32 seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<Uint32> before(65536), pics(65536);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            px(src, x, y) = pics[std::size_t(y * 256 + x)] = next();
            // The copy overwrites dst, so the pixels it started from are kept aside for the
            // comparison.
            px(dst, x, y) = before[std::size_t(y * 256 + x)] = next();
        }
    ok = ok && sdlCopyOver(src, dst);
    for (int i = 0; ok && i < 65536; ++i) {
        const Uint32 s = pics[std::size_t(i)], d = before[std::size_t(i)], a = s >> 24;
        // The same choice as onto(). `scaled` is still false here, so over() goes through the
        // tables and it is they that are tested; setting `scaled` earlier would leave them
        // unchecked.
        const Uint32 mine = a == 0 ? d : a == 255 ? s : b.over(s, d);
        if (mine != px(dst, i % 256, i / 256)) ok = false;
    }
    b.valid = ok;
    b.scaled = ok;
    // Clear and opaque texels never come to be blended.
    for (unsigned a = 1; a < 255 && b.scaled; ++a)
        for (unsigned v = 0; v < 256; ++v) {
            const std::size_t at = a * 256 + v;
            // For a = 128 and v = 200 the entries must be 100 for the picture, 99 for the frame
            // and 127 + 99 = 226 for the alpha. `base` must be 0 because the worked-out form in
            // over() subtracts nothing.
            if (b.picture[at] != (v * a) >> 8 || b.frame[at] != (v * (255 - a)) >> 8 ||
                b.alpha[at] != ((255 * a) >> 8) + ((v * (255 - a)) >> 8) || b.base[a] != 0) {
                b.scaled = false;
                break;
            }
        }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    return b;
}

}  // namespace

// Measured on the first call and kept for the rest of the process, a failed measurement included,
// so callers can hold the reference but must look at `valid`.
const CopyBlend& copyBlend() {
    static const CopyBlend b = measureCopyBlend();
    return b;
}

namespace {

// Whether SDL's faded copy is overFaded: tried once, on random pixels at a
// few alphas.
bool checkFaded() {
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = src && dst;
    Uint32 seed = 977;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<Uint32> before(64 * 64);
    for (Uint8 alpha : {Uint8(3), Uint8(140), Uint8(254)}) {
        if (!ok) break;
        auto* s = static_cast<Uint32*>(src->pixels);
        auto* d = static_cast<Uint32*>(dst->pixels);
        for (int i = 0; i < 64 * 64; ++i) {
            // Opaque and clear texels among them.
            s[i] = i % 7 == 0 ? next() | 0xFF000000u : i % 11 == 0 ? next() & 0x00FFFFFFu : next();
            d[i] = before[std::size_t(i)] = next();
        }
        // A pitch of 256 bytes is 64 pixels with no padding, which indexing each surface as one
        // run of 64 * 64 relies on.
        ok = src->pitch == 256 && dst->pitch == 256 && sdlCopyOver(src, dst, alpha);
        // Clear texels need no case of their own: their alpha works out to 0, `keep` to 255, and
        // div255(v * 255) gives back v exactly.
        for (int i = 0; ok && i < 64 * 64; ++i)
            if (overFaded(s[i], before[std::size_t(i)], alpha) != d[i]) ok = false;
    }
    if (src) SDL_FreeSurface(src);
    if (dst) SDL_FreeSurface(dst);
    return ok;
}

}  // namespace

// False also when the surfaces or the copy failed, so a caller cannot tell "blends otherwise" from
// "could not be tried".
bool fadedIsKnown() {
    static const bool known = checkFaded();
    return known;
}

}  // namespace plat::render
