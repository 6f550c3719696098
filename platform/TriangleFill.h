// Filling a textured triangle as SDL's software renderer fills it, each
// pixel through a caller's `put`: a template, so that the caller's pixel
// rule is inlined in the filler's inner loop.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace plat::render {

// Pixels to fill: row by row from `pixels`, the pixel at (origin.x, origin.y)
// first, `pitch` pixels a row; only those inside `clip` (same coordinates).
struct PixelTarget {
    Uint32* pixels;
    int pitch;
    SDL_Point origin;
    SDL_Rect clip;
};

// A textured triangle, unblended and unmodulated, filled as SDL's software
// renderer fills it (SDL_SW_BlitTriangle, its plain copying case): corners
// `d` in half pixels (whole pixels doubled), texel corners `s`; pixel centres
// inside by the top-left rule; each pixel the texel its barycentric weights
// pick, rounded down, with the largest texel row and column of the corners
// pulled in by one. SDL divides twice a pixel for that; here the quotients
// and remainders are stepped along each row, which gives the same texels.
// The texture is ARGB8888. `put(pixel, texel)` sets each pixel, `texel`
// pointing into the texture; `skip(x0, y0, x1, y1)` true passes over a run
// of pixels whose texels all lie in those columns and rows (put would leave
// them as they are).
constexpr int kBandRows = 16;  // rows of the screen filled together

template <class Put, class Skip>
void fillTriangle(const SDL_Surface& tex, SDL_Point s0, SDL_Point s1, SDL_Point s2, SDL_Point d0, SDL_Point d1,
                  SDL_Point d2, const PixelTarget& out, Put put, Skip skip) {
    using i64 = long long;
    auto cross = [](SDL_Point a, SDL_Point b, i64 cx, i64 cy) {
        return i64(b.x - a.x) * (cy - a.y) - i64(b.y - a.y) * (cx - a.x);
    };
    i64 area = cross(d0, d1, d2.x, d2.y);
    if (area == 0) return;
    const int minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
    const int minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
    SDL_Rect box{minX >> 1, minY >> 1, (maxX - minX) >> 1, (maxY - minY) >> 1};
    if (!SDL_IntersectRect(&box, &out.clip, &box)) return;

    const int sMaxX = std::max({s0.x, s1.x, s2.x}), sMaxY = std::max({s0.y, s1.y, s2.y});
    if (sMaxX > std::min({s0.x, s1.x, s2.x}))
        for (SDL_Point* p : {&s0, &s1, &s2})
            if (p->x == sMaxX) --p->x;
    if (sMaxY > std::min({s0.y, s1.y, s2.y}))
        for (SDL_Point* p : {&s0, &s1, &s2})
            if (p->y == sMaxY) --p->y;

    const bool clockwise = area > 0;
    const i64 sign = clockwise ? 1 : -1;
    area *= sign;
    // Edge weights at the first pixel centre, and their steps a pixel right and down.
    const i64 px = 2 * i64(box.x) + 1, py = 2 * i64(box.y) + 1;
    i64 w0Row = sign * cross(d1, d2, px, py), w1Row = sign * cross(d2, d0, px, py),
        w2Row = sign * cross(d0, d1, px, py);
    const i64 w0Dx = sign * 2 * (d1.y - d2.y), w1Dx = sign * 2 * (d2.y - d0.y), w2Dx = sign * 2 * (d0.y - d1.y);
    const i64 w0Dy = sign * 2 * (d2.x - d1.x), w1Dy = sign * 2 * (d0.x - d2.x), w2Dy = sign * 2 * (d1.x - d0.x);
    auto topLeft = [clockwise](SDL_Point a, SDL_Point b) {
        return clockwise ? (a.y == b.y && a.x < b.x) || b.y < a.y : (a.y == b.y && b.x < a.x) || a.y < b.y;
    };
    const i64 bias0 = topLeft(d1, d2) ? 0 : -1, bias1 = topLeft(d2, d0) ? 0 : -1, bias2 = topLeft(d0, d1) ? 0 : -1;
    // Texel numerators: n = w0 * (s0 - s2) + w1 * (s1 - s2) + s2 * area, texel n / area.
    const i64 ux0 = s0.x - s2.x, ux1 = s1.x - s2.x, uy0 = s0.y - s2.y, uy1 = s1.y - s2.y;
    const i64 nxDx = w0Dx * ux0 + w1Dx * ux1, nyDx = w0Dx * uy0 + w1Dx * uy1;
    auto floorDiv = [](i64 a, i64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    const i64 qxDx = floorDiv(nxDx, area), rxDx = nxDx - qxDx * area;
    const i64 qyDx = floorDiv(nyDx, area), ryDx = nyDx - qyDx * area;
    const auto* texels = static_cast<const Uint8*>(tex.pixels);
    const int texW = tex.w, texH = tex.h;

    // Along a row an edge weight w + x * dx stays inside (w + bias >= 0) for
    // x from `from` on (dx > 0) or up to `to` (dx < 0).
    auto ceilDiv = [&](i64 a, i64 b) { return -floorDiv(-a, b); };
    auto limit = [&](i64 w, i64 dx, i64 bias, i64& from, i64& to) {
        if (dx > 0)
            from = std::max(from, ceilDiv(-bias - w, dx));
        else if (dx < 0)
            to = std::min(to, floorDiv(w + bias, -dx));
        else if (w + bias < 0)
            to = -1;
    };
    const i64 stepX = qyDx * tex.pitch / 4 + qxDx;  // texels a pixel right, before carries
    const i64 rowStep = tex.pitch / 4;
    const Uint32* first = reinterpret_cast<const Uint32*>(texels);
    // Roughly where the texel of the pixel a band further down lies: asked
    // for while this band is filled, so that a picture turned at an angle
    // (its texels met in no order the memory would guess) is at hand then.
    const i64 nxDy = w0Dy * ux0 + w1Dy * ux1, nyDy = w0Dy * uy0 + w1Dy * uy1;
    const std::intptr_t bandAhead =
        std::intptr_t(std::llround(double(kBandRows) * double(nyDy) / double(area)) * rowStep +
                      std::llround(double(kBandRows) * double(nxDy) / double(area))) *
        std::intptr_t(sizeof(Uint32));
    // Each row is stepped pixel by pixel from its span's first pixel, the
    // texel's row and column each a quotient and a remainder. The rows go in
    // bands and each band in blocks of columns, so that the texels of a
    // block (a turned patch of the texture) are still at hand for the next
    // row; a pixel's texel is worked out from the row's start just as the
    // stepping would reach it.
    struct Span {
        i64 from, to, qx, rx, qy, ry;
        Uint32* row;
    };
    constexpr int kBand = kBandRows;
    constexpr i64 kBlock = 64;
    Span spans[kBand];
    for (int y0 = 0; y0 < box.h; y0 += kBand) {
        int rows = 0;
        i64 left = box.w, right = -1;
        for (int y = y0; y < std::min(box.h, y0 + kBand); ++y, w0Row += w0Dy, w1Row += w1Dy, w2Row += w2Dy) {
            // The row's span: the pixels inside all three edges.
            i64 from = 0, to = box.w - 1;
            limit(w0Row, w0Dx, bias0, from, to);
            limit(w1Row, w1Dx, bias1, from, to);
            limit(w2Row, w2Dx, bias2, from, to);
            if (from > to) continue;
            const i64 w0 = w0Row + from * w0Dx, w1 = w1Row + from * w1Dx;
            const i64 nx = w0 * ux0 + w1 * ux1 + i64(s2.x) * area, ny = w0 * uy0 + w1 * uy1 + i64(s2.y) * area;
            const i64 qx = nx / area, qy = ny / area;
            // The texels of the span's ends: inside the texture both, every one between is.
            const i64 n = to - from;
            const i64 lastX = (nx + n * nxDx) / area, lastY = (ny + n * nyDx) / area;
            if (std::min(qx, lastX) < 0 || std::max(qx, lastX) >= texW || std::min(qy, lastY) < 0 ||
                std::max(qy, lastY) >= texH)
                continue;  // not reached with texture coordinates within the texture
            Uint32* row = out.pixels + i64(box.y + y - out.origin.y) * out.pitch - out.origin.x + box.x;
            spans[rows++] = Span{from, to, qx, nx % area, qy, ny % area, row};
            left = std::min(left, from);
            right = std::max(right, to);
        }
        for (i64 bx = left; bx <= right; bx += kBlock) {
            const i64 bEnd = std::min(bx + kBlock - 1, right);
            for (int k = 0; k < rows; ++k) {
                const Span& sp = spans[k];
                const i64 start = std::max(sp.from, bx), end = std::min(sp.to, bEnd);
                if (start > end) continue;
                // Where stepping from the span's first pixel would be: a
                // carry each time the remainder reaches `area`.
                const i64 steps = start - sp.from;
                const i64 tx = sp.rx + steps * rxDx, ty = sp.ry + steps * ryDx;
                const i64 cx = tx >= 0 ? tx / area : 0, cy = ty >= 0 ? ty / area : 0;
                i64 rx = tx - cx * area, ry = ty - cy * area;
                const i64 qx = sp.qx + steps * qxDx + cx, qy = sp.qy + steps * qyDx + cy;
                {
                    // The run's last texel the same way; every texel between
                    // lies within a texel of the two.
                    const i64 last = end - sp.from;
                    const i64 ex = sp.rx + last * rxDx, ey = sp.ry + last * ryDx;
                    const i64 qxEnd = sp.qx + last * qxDx + (ex >= 0 ? ex / area : 0);
                    const i64 qyEnd = sp.qy + last * qyDx + (ey >= 0 ? ey / area : 0);
                    if (skip(std::min(qx, qxEnd) - 1, std::min(qy, qyEnd) - 1, std::max(qx, qxEnd) + 1,
                             std::max(qy, qyEnd) + 1))
                        continue;
                }
                const Uint32* texel = first + qy * rowStep + qx;
                Uint32* row = sp.row;
                for (i64 x = start; x <= end; ++x) {
                    __builtin_prefetch(
                        reinterpret_cast<const void*>(reinterpret_cast<std::intptr_t>(texel) + bandAhead));
                    put(row[x], texel);
                    rx += rxDx;
                    ry += ryDx;
                    const bool carryX = rx >= area, carryY = ry >= area;
                    rx -= carryX ? area : 0;
                    ry -= carryY ? area : 0;
                    texel += stepX + (carryX ? 1 : 0) + (carryY ? rowStep : 0);
                }
            }
        }
    }
}

}  // namespace plat::render
