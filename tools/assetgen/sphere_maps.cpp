#include <cmath>
#include <functional>
#include <vector>

#include "assets.h"

namespace assetgen {

namespace {

// Colour seen along a unit reflection direction (x right, y up, z towards the viewer).
using Environment = std::function<Rgba(float rx, float ry, float rz)>;

constexpr int SUPERSAMPLES = 4; // per axis, against stair-steps near the rim

struct Direction {
    float x;
    float y;
    float z;
};

Direction normalised(float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    return Direction{x / length, y / length, z / length};
}

// Brightness of a round light seen in the reflection: 1 at its centre, falling off with angle.
float lightLobe(const Direction& light, float rx, float ry, float rz, float sharpness) {
    const float cosine = light.x * rx + light.y * ry + light.z * rz;
    return std::exp((cosine - 1.0f) * sharpness);
}

// The picture a mirrored ball shows, as OpenGL's sphere-map texture generation reads it.
// The texture's t axis points up in the reflection, and the JPEG reader puts the file's
// first row at t = 0, so the file holds the ball upside down: the sky is in the bottom rows.
Canvas paintSphereMap(const Environment& environment, const Rgba& outside) {
    Canvas map(SPHERE_MAP_SIZE, SPHERE_MAP_SIZE);
    const float size = static_cast<float>(SPHERE_MAP_SIZE);
    const float sampleWeight = 1.0f / (SUPERSAMPLES * SUPERSAMPLES);
    for (int row = 0; row < SPHERE_MAP_SIZE; ++row) {
        for (int column = 0; column < SPHERE_MAP_SIZE; ++column) {
            Rgba sum{0.0f, 0.0f, 0.0f, 1.0f};
            for (int sy = 0; sy < SUPERSAMPLES; ++sy) {
                for (int sx = 0; sx < SUPERSAMPLES; ++sx) {
                    const float s = (column + (sx + 0.5f) / SUPERSAMPLES) / size;
                    const float t = (row + (sy + 0.5f) / SUPERSAMPLES) / size;
                    const float nx = 2.0f * s - 1.0f;
                    const float ny = 2.0f * t - 1.0f;
                    const float radial = nx * nx + ny * ny;
                    Rgba c = outside;
                    if (radial < 1.0f) {
                        // Mirror the view ray (0, 0, -1) about the ball's normal.
                        const float nz = std::sqrt(1.0f - radial);
                        c = environment(2.0f * nz * nx, 2.0f * nz * ny, 2.0f * nz * nz - 1.0f);
                    }
                    sum.r += c.r * sampleWeight;
                    sum.g += c.g * sampleWeight;
                    sum.b += c.b * sampleWeight;
                }
            }
            map.setPixel(column, row, sum);
        }
    }
    return map;
}

Rgba addLight(const Rgba& base, const Rgba& light, float amount) {
    return Rgba{base.r + light.r * amount, base.g + light.g * amount, base.b + light.b * amount,
                1.0f};
}

} // namespace

Canvas paintRedBlockMap() {
    const Rgba deep = hexColor(0x3c0408);
    const Rgba body = hexColor(0xb81420);
    const Rgba bright = hexColor(0xff3a3a);
    const Rgba white = hexColor(0xfff4f0);
    const Rgba warm = hexColor(0xff8a70);
    const Direction keyLight = normalised(-0.45f, 0.6f, 0.66f);
    const Direction fillLight = normalised(0.75f, -0.35f, 0.55f);
    const Direction rimLight = normalised(0.2f, 0.95f, -0.25f);
    constexpr float KEY_CORE = 160.0f;
    constexpr float KEY_HALO = 14.0f;
    constexpr float FILL_SHARPNESS = 40.0f;
    constexpr float RIM_SHARPNESS = 9.0f;
    constexpr float FILL_STRENGTH = 0.45f;
    constexpr float HALO_STRENGTH = 0.35f;
    constexpr float RIM_STRENGTH = 0.3f;
    const Environment environment = [=](float rx, float ry, float rz) {
        // Lit from above and in front; directions behind the ball darken towards deep red,
        // but the sideways views that turning cubes show most stay a rich red.
        const float facing = smoothStep(-1.0f, 0.9f, rz);
        const float above = smoothStep(-0.8f, 0.9f, ry);
        Rgba c = mixColor(deep, body, (0.35f + 0.65f * facing) * (0.55f + 0.45f * above));
        c = mixColor(c, bright, 0.45f * facing * above * above);
        c = addLight(c, warm, HALO_STRENGTH * lightLobe(keyLight, rx, ry, rz, KEY_HALO));
        c = addLight(c, white, lightLobe(keyLight, rx, ry, rz, KEY_CORE));
        c = addLight(c, warm, FILL_STRENGTH * lightLobe(fillLight, rx, ry, rz, FILL_SHARPNESS));
        c = addLight(c, bright, RIM_STRENGTH * lightLobe(rimLight, rx, ry, rz, RIM_SHARPNESS));
        return c;
    };
    return paintSphereMap(environment, deep);
}

Canvas paintChromeMap() {
    const Rgba zenith = hexColor(0x123c8c);
    const Rgba skyMid = hexColor(0x4f8fd8);
    const Rgba horizonSky = hexColor(0xeaf4ff);
    const Rgba horizonGround = hexColor(0x1a1714);
    const Rgba groundMid = hexColor(0x4a4038);
    const Rgba nadir = hexColor(0x8a7c6c);
    const Rgba white = hexColor(0xffffff);
    const Rgba sunTint = hexColor(0xfff6e0);
    const Direction sun = normalised(-0.5f, 0.55f, 0.65f);
    const Direction window = normalised(0.7f, 0.35f, 0.1f);
    const Direction back = normalised(-0.3f, 0.25f, -0.9f);
    // A broad light behind the viewer, just below the horizon: what a face turned to the
    // viewer reflects, so the menu's bar shines alike at every entry, not dark at the lower ones.
    const Direction softbox = normalised(0.0f, -0.28f, 1.0f);
    const Rgba softboxTint = hexColor(0xdce8ff);
    constexpr float SOFTBOX_SHARPNESS = 12.0f;
    constexpr float SOFTBOX_STRENGTH = 0.9f;
    constexpr float SUN_CORE = 400.0f;
    constexpr float SUN_HALO = 25.0f;
    constexpr float WINDOW_SHARPNESS = 120.0f;
    constexpr float BACK_SHARPNESS = 30.0f;
    constexpr float HALO_STRENGTH = 0.4f;
    constexpr float WINDOW_STRENGTH = 0.9f;
    constexpr float BACK_STRENGTH = 0.5f;
    constexpr float HORIZON_GLOW_WIDTH = 0.05f;
    constexpr float FLOOR_TILE = 0.5f;
    constexpr float FLOOR_LINE = 0.04f;
    const std::vector<GradientStop> sky = {{0.0f, horizonSky}, {0.5f, skyMid}, {1.0f, zenith}};
    const std::vector<GradientStop> ground = {
        {0.0f, horizonGround}, {0.5f, groundMid}, {1.0f, nadir}};
    const Environment environment = [=](float rx, float ry, float rz) {
        Rgba c;
        if (ry >= 0.0f) {
            c = sampleStops(sky, std::sqrt(ry));
        } else {
            c = sampleStops(ground, std::sqrt(-ry));
            // Faint floor grid, fading towards the horizon.
            const float fx = rx / -ry;
            const float fz = rz / -ry;
            const float gx = std::fabs(fx / FLOOR_TILE - std::round(fx / FLOOR_TILE));
            const float gz = std::fabs(fz / FLOOR_TILE - std::round(fz / FLOOR_TILE));
            const float line = (gx < FLOOR_LINE || gz < FLOOR_LINE) ? 1.0f : 0.0f;
            c = mixColor(c, groundMid, 0.5f * line * smoothStep(0.05f, 0.4f, -ry));
        }
        // A bright band right on the horizon gives chrome its sharp glint.
        c = addLight(c, white,
                     0.6f * std::exp(-std::fabs(ry) / HORIZON_GLOW_WIDTH) *
                         (ry > 0.0f ? 1.0f : 0.3f));
        c = addLight(c, sunTint, HALO_STRENGTH * lightLobe(sun, rx, ry, rz, SUN_HALO));
        c = addLight(c, white, lightLobe(sun, rx, ry, rz, SUN_CORE));
        c = addLight(c, white, WINDOW_STRENGTH * lightLobe(window, rx, ry, rz, WINDOW_SHARPNESS));
        c = addLight(c, skyMid, BACK_STRENGTH * lightLobe(back, rx, ry, rz, BACK_SHARPNESS));
        c = addLight(c, softboxTint,
                     SOFTBOX_STRENGTH * lightLobe(softbox, rx, ry, rz, SOFTBOX_SHARPNESS));
        return c;
    };
    // The rim of the ball reflects the horizon behind it.
    return paintSphereMap(environment, mixColor(horizonGround, horizonSky, 0.5f));
}

} // namespace assetgen
