// stb_truetype is compiled here, with the glyph bake that shares its private helpers (the winding
// test and the cubic solver), so that the faster bake does the very same arithmetic as stb's.
#define STB_TRUETYPE_IMPLEMENTATION
#include "engine/gfx/FontSdf.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>

namespace engine::gfx {
namespace {

// stb's square root: through double, rounded back.
float root(float x) {
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}

// Where the ray of stb's winding test (from the pixel towards -x, along one row) may cross one
// curve or line of the outline: all of stb's arithmetic that does not depend on the pixel's x.
struct Crossing {
    float left = 0.f;   // only a pixel right of this can see the crossing (the piece's box)
    float left2 = 0.f;  // a second such bound (a degenerate curve tested as its chord)
    bool line = false;  // a line crossing at `at`; else up to two curve hits
    float at = 0.f;     // the line's crossing
    int hits = 0;       // the curve's: hit k is left of x when ((q0x - x) + a[k]) + b[k] < 0
    float q0x = 0.f;
    float a[2] = {0.f, 0.f}, b[2] = {0.f, 0.f};
    int turn[2] = {0, 0};  // +1 or -1 to the winding
};

// stbtt__compute_crossings_x with the pixel's x taken out: the crossings of the row at y (glyph
// space), in the order stb visits them.
void rowCrossings(float y, int n, const stbtt_vertex* verts, std::vector<Crossing>& out) {
    out.clear();
    const float frac = static_cast<float>(std::fmod(y, 1.0f));
    if (frac < 0.01f)
        y += 0.01f;
    else if (frac > 0.99f)
        y -= 0.01f;
    auto lineAt = [&](int x0, int y0, int x1, int y1, Crossing& c) {
        if (!(y > std::min(y0, y1) && y < std::max(y0, y1))) return false;
        c.line = true;
        c.left2 = static_cast<float>(std::min(x0, x1));
        c.at = (y - y0) / (y1 - y0) * (x1 - x0) + x0;
        c.turn[0] = (y0 < y1) ? 1 : -1;
        return true;
    };
    for (int i = 0; i < n; ++i) {
        Crossing c;
        if (verts[i].type == STBTT_vline) {
            const int x0 = verts[i - 1].x, y0 = verts[i - 1].y;
            const int x1 = verts[i].x, y1 = verts[i].y;
            if (!lineAt(x0, y0, x1, y1, c)) continue;
            c.left = c.left2;
            out.push_back(c);
        }
        if (verts[i].type == STBTT_vcurve) {
            const int x0 = verts[i - 1].x, y0 = verts[i - 1].y;
            const int x1 = verts[i].cx, y1 = verts[i].cy;
            const int x2 = verts[i].x, y2 = verts[i].y;
            const int ax = std::min(x0, std::min(x1, x2)), ay = std::min(y0, std::min(y1, y2));
            const int by = std::max(y0, std::max(y1, y2));
            if (!(y > ay && y < by)) continue;
            c.left = static_cast<float>(ax);
            const float q0[2] = {static_cast<float>(x0), static_cast<float>(y0)};
            const float q1[2] = {static_cast<float>(x1), static_cast<float>(y1)};
            const float q2[2] = {static_cast<float>(x2), static_cast<float>(y2)};
            if ((q0[0] == q1[0] && q0[1] == q1[1]) || (q1[0] == q2[0] && q1[1] == q2[1])) {
                if (!lineAt(verts[i - 1].x, verts[i - 1].y, verts[i].x, verts[i].y, c)) continue;
                out.push_back(c);
                continue;
            }
            // stbtt__ray_intersect_bezier for the ray (1, 0): its normalised ray is (1, 0), so
            // the pixel's x enters only as q0x - x.
            const float q0perp = q0[1] * 1.f - q0[0] * 0.f;
            const float q1perp = q1[1] * 1.f - q1[0] * 0.f;
            const float q2perp = q2[1] * 1.f - q2[0] * 0.f;
            const float a = q0perp - 2 * q1perp + q2perp;
            const float b = q1perp - q0perp;
            // orig[1]*ray[0] - orig[0]*ray[1] is y for every x stb passes (finite)
            const float cc = q0perp - y;
            float s0 = 0., s1 = 0.;
            int num = 0;
            if (a != 0.0) {
                const float discr = b * b - a * cc;
                if (discr > 0.0) {
                    const float rcpna = -1 / a;
                    const float d = root(discr);
                    s0 = (b + d) * rcpna;
                    s1 = (b - d) * rcpna;
                    if (s0 >= 0.0 && s0 <= 1.0) num = 1;
                    if (d > 0.0 && s1 >= 0.0 && s1 <= 1.0) {
                        if (num == 0) s0 = s1;
                        ++num;
                    }
                }
            } else {
                s0 = cc / (-2 * b);
                if (s0 >= 0.0 && s0 <= 1.0) num = 1;
            }
            if (num == 0) continue;
            const float q0d = q0[0] * 1.f + q0[1] * 0.f;
            const float q1d = q1[0] * 1.f + q1[1] * 0.f;
            const float q2d = q2[0] * 1.f + q2[1] * 0.f;
            const float q10d = q1d - q0d, q20d = q2d - q0d;
            c.hits = num;
            c.q0x = q0d;
            const float s[2] = {s0, s1};
            for (int k = 0; k < num; ++k) {
                c.a[k] = s[k] * (2.0f - 2.0f * s[k]) * q10d;
                c.b[k] = s[k] * s[k] * q20d;
                c.turn[k] = (a * s[k] + b) < 0 ? -1 : 1;
            }
            out.push_back(c);
        }
    }
}

int windingAt(float x, const std::vector<Crossing>& row) {
    int winding = 0;
    for (const Crossing& c : row) {
        if (!(x > c.left)) continue;
        if (c.line) {
            if (x > c.left2 && c.at < x) winding += c.turn[0];
            continue;
        }
        const float q0rd = c.q0x - x;
        for (int k = 0; k < c.hits; ++k)
            if (q0rd + c.a[k] + c.b[k] < 0) winding += c.turn[k];
    }
    return winding;
}

}  // namespace
// Every step below is stb's own (stbtt_GetGlyphSDF), in the same order and in the same types,
// except that a pixel's nearest distance starts at the distance past which its value is 0 or 255
// anyway, not at "infinity". The curves and lines whose box lies farther than that are then
// skipped, and so are the costly cubic solves for them. A pixel whose true distance is shorter
// gets it exactly as before (the nearest is the least of the same candidates); one whose true
// distance is longer saturates either way.
bool glyphDistanceField(const stbtt_fontinfo& info, float scale, int glyph, int padding,
                        unsigned char onEdgeValue, float pixelDistanceScale, GlyphField& out) {
    out.pixels.clear();
    out.width = out.height = out.xoff = out.yoff = 0;
    if (scale == 0) return false;
    const float scaleX = scale, scaleY = -scale;  // y down in the bitmap
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&info, glyph, scale, scale, 0.0f, 0.0f, &ix0, &iy0, &ix1, &iy1);
    if (ix0 == ix1 || iy0 == iy1) return false;
    ix0 -= padding;
    iy0 -= padding;
    ix1 += padding;
    iy1 += padding;
    const int w = ix1 - ix0, h = iy1 - iy0;
    out.width = w;
    out.height = h;
    out.xoff = ix0;
    out.yoff = iy0;
    out.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);

    stbtt_vertex* verts = nullptr;
    const int n = stbtt_GetGlyphShape(&info, glyph, &verts);
    std::vector<float> precompute(static_cast<std::size_t>(std::max(n, 0)), 0.f);
    for (int i = 0, j = n - 1; i < n; j = i++) {
        if (verts[i].type == STBTT_vline) {
            const float x0 = verts[i].x * scaleX, y0 = verts[i].y * scaleY;
            const float x1 = verts[j].x * scaleX, y1 = verts[j].y * scaleY;
            const float dist = root((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
            precompute[i] = (dist == 0) ? 0.0f : 1.0f / dist;
        } else if (verts[i].type == STBTT_vcurve) {
            const float x2 = verts[j].x * scaleX, y2 = verts[j].y * scaleY;
            const float x1 = verts[i].cx * scaleX, y1 = verts[i].cy * scaleY;
            const float x0 = verts[i].x * scaleX, y0 = verts[i].y * scaleY;
            const float bx = x0 - 2 * x1 + x2, by = y0 - 2 * y1 + y2;
            const float len2 = bx * bx + by * by;
            precompute[i] = len2 != 0.0f ? 1.0f / (bx * bx + by * by) : 0.0f;
        }
    }

    // Past this distance a pixel is 0 outside and 255 inside, with a level to spare.
    const float saturated =
        pixelDistanceScale > 0.f
            ? (static_cast<float>(std::max<int>(onEdgeValue, 255 - onEdgeValue)) + 1.f) /
                  pixelDistanceScale
            : 999999.0f;

    std::vector<Crossing> crossings;
    std::vector<int> near;  // the pieces of the outline within reach of the row
    for (int y = iy0; y < iy1; ++y) {
        const float sy = static_cast<float>(y) + 0.5f;
        rowCrossings(sy / scaleY, n, verts, crossings);
        near.clear();
        for (int i = 0; i < n; ++i) {
            float lo = 0.f, hi = 0.f;
            if (verts[i].type == STBTT_vline && precompute[i] != 0.0f) {
                lo = std::min(verts[i].y * scaleY, verts[i - 1].y * scaleY);
                hi = std::max(verts[i].y * scaleY, verts[i - 1].y * scaleY);
            } else if (verts[i].type == STBTT_vcurve) {
                lo = std::min(std::min(verts[i].y * scaleY, verts[i].cy * scaleY),
                              verts[i - 1].y * scaleY);
                hi = std::max(std::max(verts[i].y * scaleY, verts[i].cy * scaleY),
                              verts[i - 1].y * scaleY);
            } else {
                continue;
            }
            if (sy > lo - saturated && sy < hi + saturated) near.push_back(i);
        }
        for (int x = ix0; x < ix1; ++x) {
            float minDist = saturated;
            const float sx = static_cast<float>(x) + 0.5f;
            const int winding = windingAt(sx / scaleX, crossings);

            for (const int i : near) {
                const float x0 = verts[i].x * scaleX, y0 = verts[i].y * scaleY;
                if (verts[i].type == STBTT_vline && precompute[i] != 0.0f) {
                    const float x1 = verts[i - 1].x * scaleX, y1 = verts[i - 1].y * scaleY;
                    // No point of the line is nearer than its box.
                    if (!(sx > std::min(x0, x1) - minDist && sx < std::max(x0, x1) + minDist &&
                          sy > std::min(y0, y1) - minDist && sy < std::max(y0, y1) + minDist))
                        continue;
                    const float dist2 = (x0 - sx) * (x0 - sx) + (y0 - sy) * (y0 - sy);
                    if (dist2 < minDist * minDist) minDist = root(dist2);
                    const float dist = static_cast<float>(std::fabs(static_cast<double>(
                                           (x1 - x0) * (y0 - sy) - (y1 - y0) * (x0 - sx)))) *
                                       precompute[i];
                    if (dist < minDist) {
                        const float dx = x1 - x0, dy = y1 - y0;
                        const float px = x0 - sx, py = y0 - sy;
                        const float t = -(px * dx + py * dy) / (dx * dx + dy * dy);
                        if (t >= 0.0f && t <= 1.0f) minDist = dist;
                    }
                } else if (verts[i].type == STBTT_vcurve) {
                    const float x2 = verts[i - 1].x * scaleX, y2 = verts[i - 1].y * scaleY;
                    const float x1 = verts[i].cx * scaleX, y1 = verts[i].cy * scaleY;
                    const float boxX0 = std::min(std::min(x0, x1), x2);
                    const float boxY0 = std::min(std::min(y0, y1), y2);
                    const float boxX1 = std::max(std::max(x0, x1), x2);
                    const float boxY1 = std::max(std::max(y0, y1), y2);
                    if (!(sx > boxX0 - minDist && sx < boxX1 + minDist && sy > boxY0 - minDist &&
                          sy < boxY1 + minDist))
                        continue;
                    int num = 0;
                    const float ax = x1 - x0, ay = y1 - y0;
                    const float bx = x0 - 2 * x1 + x2, by = y0 - 2 * y1 + y2;
                    const float mx = x0 - sx, my = y0 - sy;
                    float res[3] = {0.f, 0.f, 0.f};
                    const float aInv = precompute[i];
                    if (aInv == 0.0) {  // a second-degree curve: the quadratic formula
                        const float a = 3 * (ax * bx + ay * by);
                        const float b = 2 * (ax * ax + ay * ay) + (mx * bx + my * by);
                        const float c = mx * ax + my * ay;
                        if (a == 0.0) {  // linear
                            if (b != 0.0) res[num++] = -c / b;
                        } else {
                            const float discriminant = b * b - 4 * a * c;
                            if (discriminant >= 0) {
                                const float r = root(discriminant);
                                res[0] = (-b - r) / (2 * a);
                                res[1] = (-b + r) / (2 * a);
                                num = 2;
                            }
                        }
                    } else {
                        const float b = 3 * (ax * bx + ay * by) * aInv;
                        const float c = (2 * (ax * ax + ay * ay) + (mx * bx + my * by)) * aInv;
                        const float d = (mx * ax + my * ay) * aInv;
                        num = stbtt__solve_cubic(b, c, d, res);
                    }
                    float dist2 = (x0 - sx) * (x0 - sx) + (y0 - sy) * (y0 - sy);
                    if (dist2 < minDist * minDist) minDist = root(dist2);
                    for (int k = 0; k < num && k < 3; ++k) {
                        if (!(res[k] >= 0.0f && res[k] <= 1.0f)) continue;
                        const float t = res[k], it = 1.0f - t;
                        const float px = it * it * x0 + 2 * t * it * x1 + t * t * x2;
                        const float py = it * it * y0 + 2 * t * it * y1 + t * t * y2;
                        dist2 = (px - sx) * (px - sx) + (py - sy) * (py - sy);
                        if (dist2 < minDist * minDist) minDist = root(dist2);
                    }
                }
            }
            if (winding == 0) minDist = -minDist;  // outside the shape
            float val = onEdgeValue + pixelDistanceScale * minDist;
            if (val < 0)
                val = 0;
            else if (val > 255)
                val = 255;
            out.pixels[static_cast<std::size_t>((y - iy0) * w + (x - ix0))] =
                static_cast<unsigned char>(val);
        }
    }
    stbtt_FreeShape(&info, verts);
    return true;
}

}  // namespace engine::gfx
