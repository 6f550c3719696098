// Images turned a quarter, mirrored or at any angle: filled as SDL's
// software renderer fills their triangles, straight into the frame, into a
// prepared image or through the scratch layer (see Painter.h).
#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "platform/Painter.h"
#include "platform/PixelBlend.h"
#include "platform/TriangleFill.h"

namespace plat::render {

namespace {

// Texels lo..hi of row c of the picture turned a quarter (its column c, top
// to bottom), made first where they are not yet: its strip is made over the
// texels asked for so far. `shown`: the row's texels that are not clear,
// first to last, once the whole strip is made; {0, INT_MAX} before.
const Uint32* turnedRow(Texture& t, int c, int lo, int hi, std::pair<int, int>& shown) {
    const SDL_Surface& s = *t.surface;
    constexpr int S = Texture::kTurnedStrip;
    if (!t.turned) {
        t.turned.reset(new std::uint32_t[std::size_t(s.w) * std::size_t(s.h)]);
        t.turnedMade.assign(std::size_t((s.w + S - 1) / S), {0, -1});
        t.turnedShown.assign(std::size_t(s.w), {0, INT_MAX});
    }
    const int strip = c / S, c0 = strip * S, n = std::min(S, s.w - c0);
    Uint32* turned = t.turned.get();
    auto make = [&](int r0, int r1) {  // texels r0..r1 of the strip's rows
        for (int r = r0; r <= r1; ++r) {
            const Uint32* from =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + std::ptrdiff_t(r) * s.pitch) + c0;
            Uint32* to = turned + std::size_t(c0) * std::size_t(s.h) + std::size_t(r);
            for (int j = 0; j < n; ++j) to[std::size_t(j) * std::size_t(s.h)] = from[j];
        }
    };
    lo = std::max(lo, 0);
    hi = std::min(hi, s.h - 1);
    std::pair<int, int>& made = t.turnedMade[std::size_t(strip)];
    if (made.first > made.second) {
        make(lo, hi);
        made = {lo, hi};
    } else {
        if (lo < made.first) make(lo, made.first - 1);
        if (hi > made.second) make(made.second + 1, hi);
        made = {std::min(made.first, lo), std::max(made.second, hi)};
    }
    if (made.first == 0 && made.second == s.h - 1 && t.turnedShown[std::size_t(c0)].second == INT_MAX)
        for (int j = 0; j < n; ++j) {
            const Uint32* row = turned + std::size_t(c0 + j) * std::size_t(s.h);
            int first = 0, last = s.h - 1;
            while (first <= last && !(row[first] >> 24)) ++first;
            while (last >= first && !(row[last] >> 24)) --last;
            t.turnedShown[std::size_t(c0 + j)] = {first, last};
        }
    shown = t.turnedShown[std::size_t(c)];
    return turned + std::size_t(c) * std::size_t(s.h);
}

// Whether every texel of columns x0..x1 and rows y0..y1 (inclusive, clamped
// to the picture) is clear, by the picture's wholly clear blocks (made on
// first use). False when not known.
bool allClear(Texture& t, long x0, long y0, long x1, long y1) {
    const SDL_Surface* s = t.surface;
    if (!s) return false;
    constexpr int B = Texture::kClearBlock;
    if (t.clearBlocks.empty()) {
        const int bw = (s->w + B - 1) / B, bh = (s->h + B - 1) / B;
        t.clearBlocksWide = bw;
        t.clearBlocks.assign(std::size_t(bw) * bh, 1);
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                if (row[x] >> 24) t.clearBlocks[std::size_t(y / B) * bw + x / B] = 0;
        }
    }
    x0 = std::max(0L, x0);
    y0 = std::max(0L, y0);
    x1 = std::min(long(s->w) - 1, x1);
    y1 = std::min(long(s->h) - 1, y1);
    if (x0 > x1 || y0 > y1) return false;
    for (long by = y0 / B; by <= y1 / B; ++by)
        for (long bx = x0 / B; bx <= x1 / B; ++bx)
            if (!t.clearBlocks[std::size_t(by) * t.clearBlocksWide + std::size_t(bx)]) return false;
    return true;
}

// The `skip` of the fillers for a picture with see-through parts: runs and
// blocks whose texels are all clear are passed over.
auto skipClear(const Texture& t) {
    Texture& pic = const_cast<Texture&>(t);  // its note of clear blocks
    return [&pic](long x0, long y0, long x1, long y1) { return allClear(pic, x0, y0, x1, y1); };
}

}  // namespace

// The queued quad filling a whole box (its pixels, in the coordinates of
// the quad's corners), turned a quarter or mirrored: along a row of the
// box the filler steps down a column of the texture (or along a row,
// mirrored) and down the box along the other, so a pixel's texel is its
// column's part plus its row's part. The filler itself finds the texels
// of the box's first row and column; every other pixel follows from
// them. The last row and column, found by the filler too, must agree,
// and every edge pixel be filled: else false.
bool Painter::boxTexels(const SDL_Surface& tex, const SDL_Rect& box, BoxTexels& bt) const {
    const Uint32* first = static_cast<const Uint32*>(tex.pixels);
    constexpr Uint32 kUnset = 0xFFFFFFFFu;
    const int w = box.w, h = box.h;
    auto texelsOf = [&](SDL_Rect clip, int length, bool row) {
        std::vector<Uint32> found(std::size_t(length), kUnset);
        const PixelTarget line{found.data(), row ? length : 1, SDL_Point{clip.x, clip.y}, clip};
        fillQueued(tex, line, [first](Uint32& pixel, const Uint32* texel) { pixel = Uint32(texel - first); });
        return found;
    };
    bt.box = box;
    bt.top = texelsOf({box.x, box.y, w, 1}, w, true);
    bt.left = texelsOf({box.x, box.y, 1, h}, h, false);
    const auto bottom = texelsOf({box.x, box.y + h - 1, w, 1}, w, true);
    const auto right = texelsOf({box.x + w - 1, box.y, 1, h}, h, false);
    bt.corner = bt.top[0];
    auto at = [&](int x, int y) {
        return std::ptrdiff_t(bt.top[std::size_t(x)]) + std::ptrdiff_t(bt.left[std::size_t(y)]) - bt.corner;
    };
    for (int x = 0; x < w; ++x)
        if (bt.top[std::size_t(x)] == kUnset || bottom[std::size_t(x)] == kUnset ||
            std::ptrdiff_t(bottom[std::size_t(x)]) != at(x, h - 1))
            return false;
    for (int y = 0; y < h; ++y)
        if (bt.left[std::size_t(y)] == kUnset || right[std::size_t(y)] == kUnset ||
            std::ptrdiff_t(right[std::size_t(y)]) != at(w - 1, y))
            return false;
    return true;
}

// The pixels of `part` (inside the box) from the tables, a block at a
// time, each through `put`; a block whose texels all lie in columns and
// rows that `skip(x0, y0, x1, y1)` passes over is left as it is.
template <class Put, class Skip>
void Painter::fillBox(const SDL_Surface& tex, const BoxTexels& bt, const PixelTarget& out, const SDL_Rect& part,
                      Put put, Skip skip) {
    const Uint32* first = static_cast<const Uint32*>(tex.pixels);
    const long rowStep = tex.pitch / 4;
    constexpr int kRows = 16, kColumns = 64;
    for (int by = part.y; by < part.y + part.h; by += kRows)
        for (int bx = part.x; bx < part.x + part.w; bx += kColumns) {
            // A texel's row follows the pixel's column or row alone, and
            // so does its column: the block's corners bound its texels.
            const int ex = std::min(part.x + part.w, bx + kColumns) - 1, ey = std::min(part.y + part.h, by + kRows) - 1;
            long x0 = LONG_MAX, y0 = LONG_MAX, x1 = LONG_MIN, y1 = LONG_MIN;
            for (int cx : {bx, ex})
                for (int cy : {by, ey}) {
                    const long at =
                        long(bt.top[std::size_t(cx - bt.box.x)]) + bt.left[std::size_t(cy - bt.box.y)] - bt.corner;
                    x0 = std::min(x0, at % rowStep);
                    x1 = std::max(x1, at % rowStep);
                    y0 = std::min(y0, at / rowStep);
                    y1 = std::max(y1, at / rowStep);
                }
            if (skip(x0, y0, x1, y1)) continue;
            for (int y = by; y < std::min(part.y + part.h, by + kRows); ++y) {
                const Uint32* from = first + (std::ptrdiff_t(bt.left[std::size_t(y - bt.box.y)]) - bt.corner);
                Uint32* to = out.pixels + std::ptrdiff_t(y - out.origin.y) * out.pitch - out.origin.x;
                const Uint32* top = bt.top.data() - bt.box.x;
                for (int x = bx; x < std::min(part.x + part.w, bx + kColumns); ++x) put(to[x], from + top[x]);
            }
        }
}

bool Painter::fillTurnedBox(const SDL_Surface& tex, int w, int h, const PixelTarget& out) const {
    BoxTexels bt;
    if (!boxTexels(tex, SDL_Rect{0, 0, w, h}, bt)) return false;
    fillBox(
        tex, bt, out, SDL_Rect{0, 0, w, h}, [](Uint32& pixel, const Uint32* texel) { pixel = *texel; },
        [](long, long, long, long) { return false; });
    return true;
}

// The queued quad, an upright box on screen turned a quarter or
// mirrored, at full colour and strength: drawn straight into the frame,
// each pixel as the prepared image's copy would leave it (the texel when
// opaque, nothing when clear, SDL's blend of the two otherwise). Nothing
// is made or kept, so an image first seen costs what it costs after.
bool Painter::drawBoxDirect(const Texture& t, SDL_Color c, const SDL_Rect& box) {
    if (!target_ || !t.surface || t.surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    if (!copiesInOwnColours(t, c)) return false;
    const Uint32 fade = c.a;  // below 255: the prepared image's copy is a faded one
    SDL_Rect part;
    if (!queuedShows(box, part)) return true;  // nothing of it on screen
    BoxTexels bt;
    if (!boxTexels(*t.surface, box, bt)) return false;
    SDL_RenderFlush(r_);  // what is queued goes below
    if (drawBoxAlongRows(const_cast<Texture&>(t), bt, part, fade)) {
        verts_.clear();
        index_.clear();
        return true;
    }
    const PixelTarget frame{static_cast<Uint32*>(target_->pixels), target_->pitch / 4, {0, 0}, part};
    if (fade != 255) {
        fillBox(
            *t.surface, bt, frame, part,
            [fade](Uint32& pixel, const Uint32* texel) {
                if (*texel >> 24) pixel = overFaded(*texel, pixel, fade);
            },
            skipClear(t));
    } else if (t.opaque) {
        fillBox(
            *t.surface, bt, frame, part, [](Uint32& pixel, const Uint32* texel) { pixel = *texel; },
            [](long, long, long, long) { return false; });
    } else {
        const CopyBlend& blend = copyBlend();
        fillBox(
            *t.surface, bt, frame, part,
            [&blend](Uint32& pixel, const Uint32* texel) { pixel = blend.onto(*texel, pixel); }, skipClear(t));
    }
    verts_.clear();
    index_.clear();
    return true;
}

// The box's texels (bt) drawn into the frame over `part` when a row of
// the screen runs along one row of the picture (mirrored) or down one
// column of it (turned a quarter): then each row of the screen reads one
// row of the picture, or of the picture turned (made once), at the
// columns of the box's first row. False when the texels go otherwise.
bool Painter::drawBoxAlongRows(Texture& t, const BoxTexels& bt, const SDL_Rect& part, Uint32 fade) {
    const SDL_Surface& s = *t.surface;
    const long pitch = s.pitch / 4, r0 = long(bt.corner) / pitch, c0 = long(bt.corner) % pitch;
    const Uint32* top = bt.top.data() + (part.x - bt.box.x);
    const Uint32* left = bt.left.data() + (part.y - bt.box.y);
    bool alongRow = true, downColumn = true;
    for (int i = 0; i < part.w; ++i) {
        alongRow = alongRow && long(top[i]) / pitch == r0;
        downColumn = downColumn && long(top[i]) % pitch == c0;
    }
    for (int j = 0; j < part.h; ++j) {
        alongRow = alongRow && long(left[j]) % pitch == c0;
        downColumn = downColumn && long(left[j]) / pitch == r0;
    }
    if (!alongRow && !downColumn) return false;
    // Where along the row read each pixel of the screen's row finds its texel.
    columns_.resize(std::size_t(part.w));
    for (int i = 0; i < part.w; ++i)
        columns_[std::size_t(i)] = int(alongRow ? long(top[i]) % pitch : long(top[i]) / pitch);
    const CopyBlend& blend = copyBlend();
    const int* at = columns_.data();
    // The columns run one way or the other, so the pixels whose texels
    // lie between two texels of the row are one run.
    const bool rising = at[0] <= at[part.w - 1];
    const int lo = std::min(at[0], at[part.w - 1]), hi = std::max(at[0], at[part.w - 1]);  // texels read
    // Unscaled, the texels of a row lie side by side (+1) or the other
    // way round (-1): then read straight along the row.
    int step = rising ? 1 : -1;
    for (int i = 1; i < part.w && step; ++i)
        if (at[i] - at[i - 1] != step) step = 0;
    auto firstAt = [&](int v) {  // the first pixel whose texel lies at or past v along the row
        return int((rising ? std::lower_bound(at, at + part.w, v)
                           : std::lower_bound(at, at + part.w, v, std::greater<int>())) -
                   at);
    };
    for (int j = 0; j < part.h; ++j) {
        std::pair<int, int> shown{0, INT_MAX};
        const Uint32* from = alongRow ? reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) +
                                                                        std::ptrdiff_t(long(left[j]) / pitch) * s.pitch)
                                      : turnedRow(t, int(long(left[j]) % pitch), lo, hi, shown);
        Uint32* to =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + (part.y + j) * target_->pitch) + part.x;
        if (fade != 255) {
            for (int i = 0; i < part.w; ++i)
                if (from[at[i]] >> 24) to[i] = overFaded(from[at[i]], to[i], fade);
            continue;
        }
        if (t.opaque) {
            if (step == 1)
                std::memcpy(to, from + at[0], std::size_t(part.w) * 4);
            else if (step == -1)
                std::reverse_copy(from + at[part.w - 1], from + at[0] + 1, to);
            else
                for (int i = 0; i < part.w; ++i) to[i] = from[at[i]];
            continue;
        }
        if (shown.first > shown.second) continue;  // a row of clear texels
        // Past the clear texels at either end of the row.
        int i0 = 0, i1 = part.w;
        if (shown.second != INT_MAX) {
            i0 = rising ? firstAt(shown.first) : firstAt(shown.second);
            i1 = rising ? firstAt(shown.second + 1) : firstAt(shown.first - 1);
        }
        if (i0 >= i1) continue;
        const Uint32* run = from + at[i0];
        if (step == 1)
            blendRun(
                to + i0, i1 - i0, [run](int i) { return run[i]; }, blend);
        else if (step == -1)
            blendRun(
                to + i0, i1 - i0, [run](int i) { return run[-i]; }, blend);
        else
            blendRun(
                to + i0, i1 - i0, [from, at, i0](int i) { return from[at[i0 + i]]; }, blend);
    }
    return true;
}

// The queued quad's triangles filled into `out` as SDL's software renderer
// fills them: its corners truncated to whole pixels, its texture
// coordinates to whole texels.
void Painter::fillQueued(const SDL_Surface& tex, const PixelTarget& out) const {
    fillQueued(tex, out, [](Uint32& pixel, const Uint32* texel) { pixel = *texel; });
}

template <class Put>
void Painter::fillQueued(const SDL_Surface& tex, const PixelTarget& out, Put put) const {
    fillQueued(tex, out, put, [](long, long, long, long) { return false; });
}

template <class Put, class Skip>
void Painter::fillQueued(const SDL_Surface& tex, const PixelTarget& out, Put put, Skip skip) const {
    auto corner = [&](int k) {
        const SDL_Vertex& v = verts_[index_[k]];
        return std::pair{SDL_Point{int(v.tex_coord.x * float(tex.w)), int(v.tex_coord.y * float(tex.h))},
                         SDL_Point{2 * int(v.position.x), 2 * int(v.position.y)}};
    };
    for (std::size_t k = 0; k + 2 < index_.size(); k += 3) {
        auto [s0, d0] = corner(k);
        auto [s1, d1] = corner(k + 1);
        auto [s2, d2] = corner(k + 2);
        fillTriangle(tex, s0, s1, s2, d0, d1, d2, out, put, skip);
    }
}

// SDL's software renderer blends a turned image pixel by pixel, with two
// divisions, unpacking and blending arithmetic for every one. Instead the
// image is filled, as SDL fills it but unblended, into a transparent
// scratch layer over the part of the screen it can cover, and that part
// of the layer blended onto the screen as one plain copy, tint and alpha
// with it. Only partly transparent pixels of an untinted image may round
// one step differently. False (the quad still queued) when the layer
// cannot be used.
bool Painter::drawThroughLayer(const Texture& t) {
    if (!t.surface || t.surface->format->format != SDL_PIXELFORMAT_ARGB8888 || verts_.empty()) return false;
    // The pixels the quad can touch: its corners truncated, and a pixel
    // more all round. Pixels of the layer the image does not cover stay
    // transparent and leave the screen as it is.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const SDL_Vertex& v : verts_) {
        int x = static_cast<int>(v.position.x), y = static_cast<int>(v.position.y);
        x0 = std::min(x0, x - 1);
        y0 = std::min(y0, y - 1);
        x1 = std::max(x1, x + 2);
        y1 = std::max(y1, y + 2);
    }
    SDL_Rect box{x0, y0, x1 - x0, y1 - y0}, part;
    if (!queuedShows(box, part)) return true;  // nothing of it on screen
    const SDL_Color tint = verts_.front().color;
    if (target_ && tint.a == 255 && copiesInOwnColours(t, tint)) {
        // At full colour and strength the layer's copy leaves a pixel
        // the image does not cover as it is, gives one it covers the
        // texel when that is opaque, nothing when it is clear, and SDL's
        // blend of the two otherwise: done straight into the frame, each
        // pixel as it is filled.
        SDL_RenderFlush(r_);  // what is queued goes below
        const PixelTarget frame{static_cast<Uint32*>(target_->pixels), target_->pitch / 4, {0, 0}, part};
        if (t.opaque) {
            fillQueued(*t.surface, frame);
        } else {
            const CopyBlend& blend = copyBlend();
            fillQueued(
                *t.surface, frame, [&blend](Uint32& pixel, const Uint32* texel) { pixel = blend.onto(*texel, pixel); },
                skipClear(t));
        }
        verts_.clear();
        index_.clear();
        return true;
    }
    if (state_.layer && (state_.layerW < outW_ || state_.layerH < outH_)) {
        SDL_DestroyTexture(state_.layer);
        state_.layer = nullptr;
    }
    if (!state_.layer) {
        state_.layer = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, outW_, outH_);
        if (!state_.layer) return false;
        state_.layerW = outW_;
        state_.layerH = outH_;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(state_.layer, &part, &pixels, &pitch) != 0) return false;
    PixelTarget out{static_cast<Uint32*>(pixels), pitch / 4, SDL_Point{part.x, part.y}, part};
    for (int y = 0; y < part.h; ++y) std::fill_n(out.pixels + std::ptrdiff_t(y) * out.pitch, part.w, Uint32(0));
    fillQueued(*t.surface, out);
    SDL_UnlockTexture(state_.layer);
    const SDL_Color c = verts_.front().color;
    verts_.clear();
    index_.clear();
    SDL_SetTextureBlendMode(state_.layer, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(state_.layer, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(state_.layer, c.a);
    SDL_RenderCopy(r_, state_.layer, &part, &part);
    return true;
}

}  // namespace plat::render
