/*
 * Paints the square main menu picture and a mock-up of it with the chrome bar and tori resting on
 * a chosen entry. Positions are mostly fractions of the picture that px turns into pixels, while
 * outlines, blurs, tracking and star sizes are plain pixels and do not follow a change of
 * MENU_SIZE. paintMenu builds the scenery first, from sky to vignette, and then sets title, slots,
 * entries and footer over it. The slots, the entries and the mock-up share one list of heights, so
 * they stay lined up with each other.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "assets.h"
#include "decor.h"
#include "noise.h"

namespace assetgen {

namespace {

// Positions as fractions of the picture, x from the left edge and y from the top edge.
// The chrome bar settles centred at these heights for the four entries.
constexpr float ENTRY_CENTRES[] = {0.335f, 0.500f, 0.660f, 0.821f};
// Matched by position with ENTRY_CENTRES. The count below drives the loop over both lists, so all
// three have to change together.
constexpr const char* ENTRY_NAMES[] = {"PLAY", "HIGH SCORES", "CREDITS", "QUIT"};
constexpr int ENTRY_COUNT = 4;
constexpr float BAR_LEFT = 0.207f;
constexpr float BAR_RIGHT = 0.793f;
// Neighbouring entries are at least 0.16 apart, so slots of 0.09 leave 0.07 or more of scenery
// between them.
constexpr float SLOT_HEIGHT = 0.09f;
constexpr float ENTRY_CAP_HEIGHT = 0.055f;
constexpr float ENTRY_MAX_WIDTH = 0.46f;
constexpr float TORUS_X[] = {0.13f, 0.87f};

constexpr float TITLE_CENTRE_Y = 0.118f;
constexpr float TITLE_CAP_HEIGHT = 0.118f;
constexpr float TITLE_MAX_WIDTH = 0.84f;
constexpr float TAGLINE_Y = 0.212f;
constexpr float TAGLINE_CAP_HEIGHT = 0.02f;
constexpr float FOOTER_Y = 0.944f;
constexpr float FOOTER_CAP_HEIGHT = 0.017f;

// The sky's brightest band, the lower limit for stars and the top of the floor all hang on this
// height. It lies just below the last slot, which ends at 0.866, and above the footer.
constexpr float HORIZON_Y = 0.895f;
constexpr int STAR_COUNT = 420;
constexpr uint64_t STAR_SEED = 1987u;
constexpr uint32_t NEBULA_SEED = 31u;

constexpr float SIZE = static_cast<float>(MENU_SIZE);

constexpr float GLINT_THRESHOLD = 0.93f;

float px(float fraction) {
    return fraction * SIZE;
}

// A box of pixels around a shape, so that a small star need not be tested against the whole
// picture. The extra pixel leaves room for soft edges: x = 10.3 with a reach of 2 gives 7 to 14.
// Nothing is clipped here, so a star near the left or top border yields negative bounds.
PixelBounds boundsAround(float x, float y, float reach) {
    return PixelBounds{
        static_cast<int>(std::floor(x - reach)) - 1, static_cast<int>(std::floor(y - reach)) - 1,
        static_cast<int>(std::ceil(x + reach)) + 1, static_cast<int>(std::ceil(y + reach)) + 1};
}

void paintSky(Canvas& menu) {
    const Paint sky = linearGradient(0, 0, 0, SIZE,
                                     {{0.0f, hexColor(0x0a0630)},
                                      {0.35f, hexColor(0x1a0f5c)},
                                      {0.7f, hexColor(0x2a1470)},
                                      {HORIZON_Y, hexColor(0x5a1a78)},
                                      {1.0f, hexColor(0x12062a)}});
    constexpr float NEBULA_SCALE = 1.0f / 180.0f;
    constexpr int NEBULA_OCTAVES = 5;
    menu.fillAll([&](float x, float y) {
        Rgba c = sky(x, y);
        // Soft violet and teal clouds.
        const float n =
            fractalNoise(x * NEBULA_SCALE, y * NEBULA_SCALE, NEBULA_SEED, NEBULA_OCTAVES);
        // The second field uses another seed, so the teal clouds do not simply follow the violet
        // ones.
        const float m =
            fractalNoise(x * NEBULA_SCALE, y * NEBULA_SCALE, NEBULA_SEED + 7u, NEBULA_OCTAVES);
        // Noise up to 0.5 adds no violet, 0.65 adds half of the 22 %, and 0.8 or more adds all of
        // it. The threshold leaves open sky between the clouds.
        const float violet = smoothStep(0.5f, 0.8f, n) * 0.22f;
        const float teal = smoothStep(0.55f, 0.85f, m) * 0.16f;
        c = mixColor(c, hexColor(0xb040c0), violet);
        c = mixColor(c, hexColor(0x2090c0), teal);
        return c;
    });
}

// The seed is fixed and every star takes its numbers in the same order: x, y, brightness, tint. An
// extra draw or a swapped one changes that star and all those after it.
void paintStars(Canvas& menu) {
    Random random(STAR_SEED);
    for (int i = 0; i < STAR_COUNT; ++i) {
        const float x = random.range(0.0f, SIZE);
        const float y = random.range(0.0f, px(HORIZON_Y));
        const float brightness = random.uniform();
        // Squaring keeps most stars small: a brightness of 0.5 gives a radius of 0.95, not the 1.3
        // a straight line would give, and only values near 1 come close to 2.
        const float radius = 0.6f + 1.4f * brightness * brightness;
        const Rgba tint = mixColor(hexColor(0xa8c8ff), hexColor(0xfff0e0), random.uniform());
        const float halo = radius * 2.5f;
        menu.fillShapeWithin(circleShape(x, y, halo),
                             radialGradient(x, y, halo,
                                            {{0.0f, withAlpha(tint, 0.35f + 0.65f * brightness)},
                                             {0.35f, withAlpha(tint, 0.25f * brightness)},
                                             {1.0f, withAlpha(tint, 0.0f)}}),
                             boundsAround(x, y, halo));
        // The brightest stars get a small cross glint.
        if (brightness > GLINT_THRESHOLD) {
            // The glint fades out at the length of the arm, 23 to 24 pixels for stars this bright.
            // The spare pixel in boundsAround also takes in the rounded ends, which reach 0.7
            // further.
            const float arm = 10.0f + 14.0f * brightness;
            const Paint glint = radialGradient(
                x, y, arm, {{0.0f, withAlpha(tint, 0.8f)}, {1.0f, withAlpha(tint, 0.0f)}});
            menu.fillShapeWithin(capsuleShape(x - arm, y, x + arm, y, 0.7f), glint,
                                 boundsAround(x, y, arm));
            menu.fillShapeWithin(capsuleShape(x, y - arm, x, y + arm, 0.7f), glint,
                                 boundsAround(x, y, arm));
        }
    }
}

// A glowing horizon over a receding grid floor at the foot of the picture.
void paintFloor(Canvas& menu) {
    const float horizon = px(HORIZON_Y);
    constexpr float VANISHING_SPREAD = 14.0f;
    constexpr int FLOOR_COLUMNS = 24;
    constexpr float ROW_DEPTHS[] = {1.0f, 1.6f, 2.5f, 4.0f, 6.5f, 11.0f};
    const Paint floorShade = linearGradient(
        0, horizon, 0, SIZE, {{0.0f, hexColor(0x3a0c58)}, {1.0f, hexColor(0x0c0420)}});
    // The floor covers any star halo hanging below the horizon, so it has to follow the stars. Its
    // lower edge lies one pixel outside the picture, which keeps the last row from being softened.
    menu.fillShape(roundedRectShape(0, horizon, SIZE, SIZE + 1.0f, 0), floorShade);
    const Rgba line = hexColor(0xff4fd0, 0.55f);
    const float centre = SIZE * 0.5f;
    // Twenty-five lines fan out from the centre. The fourth to the right of it starts 4 * 14 = 56
    // pixels off centre and aims at 672, 400 pixels below the picture. They are clear at the
    // horizon, where they would otherwise crowd into a solid band.
    for (int i = -FLOOR_COLUMNS / 2; i <= FLOOR_COLUMNS / 2; ++i) {
        const float spread = static_cast<float>(i) * VANISHING_SPREAD;
        menu.fillShape(
            capsuleShape(centre + spread, horizon, centre + spread * 12.0f, SIZE + 400.0f, 0.8f),
            linearGradient(0, horizon, 0, SIZE, {{0.0f, withAlpha(line, 0.0f)}, {1.0f, line}}));
    }
    for (float depth : ROW_DEPTHS) {
        // Dividing by the depth gives the perspective: depth 1 falls on the bottom edge, 2.5 at 40
        // % of the way down from the horizon and 11 at 9 %. Rows therefore close up with distance.
        const float y = horizon + (SIZE - horizon) / depth;
        // Distant rows fade, so depth 4 keeps 0.4 of the line's alpha. Without the limit of one,
        // the nearest row would come out stronger than the line colour. The ends lie outside the
        // picture, so their round caps are not seen.
        menu.fillShape(capsuleShape(-10.0f, y, SIZE + 10.0f, y, 0.8f),
                       solidPaint(withAlpha(line, line.a * std::min(1.0f, 1.6f / depth))));
    }
    menu.fillShape(capsuleShape(-10.0f, horizon, SIZE + 10.0f, horizon, 1.5f),
                   solidPaint(hexColor(0xffb0f0)));
    // The glow is drawn after the floor and the bright line, so its haze spreads over both the
    // grid and the sky.
    const Mask glow =
        shapeMask(capsuleShape(-10.0f, horizon, SIZE + 10.0f, horizon, 3.0f), MENU_SIZE, MENU_SIZE)
            .blurred(10);
    menu.drawMask(glow, 0, 0, solidPaint(hexColor(0xff60d0, 0.9f)));
}

// The first stop at 0.55 keeps the middle clear out to about 0.43 of the picture's size, and the
// corners darken most. It runs before any lettering, so the text is not dimmed with the scenery.
void paintVignette(Canvas& menu) {
    menu.fillShape(
        roundedRectShape(0, 0, SIZE, SIZE, 0),
        radialGradient(SIZE * 0.5f, SIZE * 0.48f, SIZE * 0.78f,
                       {{0.55f, hexColor(0x05020f, 0.0f)}, {1.0f, hexColor(0x05020f, 0.75f)}}));
}

void paintTitle(Canvas& menu, const Fonts& fonts) {
    TextStyle style;
    style.capHeight = px(TITLE_CAP_HEIGHT);
    style.tracking = 6.0f;
    style.xScale = fonts.bold->xScaleToFit("ZORBLAX", style, px(TITLE_MAX_WIDTH));
    const float capTop = px(TITLE_CENTRE_Y) - style.capHeight * 0.5f;
    // A soft halo of light behind the name.
    menu.fillShape(
        roundedRectShape(0, 0, SIZE, px(0.3f), 0),
        radialGradient(SIZE * 0.5f, px(TITLE_CENTRE_Y), SIZE * 0.45f,
                       {{0.0f, hexColor(0x6a50ff, 0.45f)}, {1.0f, hexColor(0x6a50ff, 0.0f)}}));
    TextLook look;
    look.fill = chromeLetterPaint(capTop, capTop + style.capHeight);
    look.outline = hexColor(0x08041c);
    look.outlineRadius = 6.0f;
    look.glow = hexColor(0xff50d8, 0.7f);
    look.glowRadius = 9.0f;
    look.glowBlur = 7;
    look.shadow = hexColor(0x000000, 0.7f);
    look.shadowDx = 6;
    look.shadowDy = 8;
    look.shadowBlur = 4;
    drawCentredText(menu, *fonts.bold, "ZORBLAX", style, look, SIZE * 0.5f, px(TITLE_CENTRE_Y));
    // A thin bright edge line around each letter gives the chrome its polish.
    const TextMask mask = fonts.bold->render("ZORBLAX", style, look.border());
    // Growing the letters by 1.5 and taking the letters away leaves a thin ring just outside them.
    // A pixel covered 0.3 by the letter and fully by the grown mask keeps 0.7. The ring lies
    // within the 6 pixels of dark outline, where it stands out.
    const Mask rim = mask.mask.dilated(1.5f);
    const int left = mask.leftForCentre(SIZE * 0.5f);
    const int top = mask.topForCapCentre(px(TITLE_CENTRE_Y));
    Mask outerRim(rim.width(), rim.height());
    for (int y = 0; y < rim.height(); ++y) {
        for (int x = 0; x < rim.width(); ++x)
            outerRim.set(x, y, std::max(0.0f, rim.at(x, y) - mask.mask.at(x, y)));
    }
    menu.drawMask(outerRim, left, top, solidPaint(hexColor(0xe8f0ff, 0.85f)));

    TextStyle tagStyle;
    tagStyle.capHeight = px(TAGLINE_CAP_HEIGHT);
    tagStyle.tracking = 9.0f;
    TextLook tagLook;
    tagLook.fill = solidPaint(hexColor(0xc8d8ff));
    tagLook.outline = hexColor(0x08041c);
    tagLook.outlineRadius = 2.0f;
    tagLook.glow = hexColor(0x4ab0ff, 0.4f);
    tagLook.glowRadius = 2.0f;
    tagLook.glowBlur = 4;
    drawCentredText(menu, *fonts.bold, "THE 3D BLOCK PUZZLE", tagStyle, tagLook, SIZE * 0.5f,
                    px(TAGLINE_Y));
}

// Dark recessed slots where the chrome bar comes to rest.
void paintSlots(Canvas& menu) {
    for (float centre : ENTRY_CENTRES) {
        const float y0 = px(centre - SLOT_HEIGHT * 0.5f);
        const float y1 = px(centre + SLOT_HEIGHT * 0.5f);
        // A corner radius of half the height turns the ends into half circles.
        const Shape slot =
            roundedRectShape(px(BAR_LEFT), y0, px(BAR_RIGHT), y1, px(SLOT_HEIGHT) * 0.5f);
        menu.fillShape(slot, linearGradient(0, y0, 0, y1,
                                            {{0.0f, hexColor(0x04020e, 0.65f)},
                                             {1.0f, hexColor(0x1a1050, 0.45f)}}));
        // The border is dark at the top and light at the bottom, as if lit from above into a
        // hollow. Turning it round would make the slot look raised.
        menu.fillShape(strokeShape(slot, 2.0f), linearGradient(0, y0, 0, y1,
                                                               {{0.0f, hexColor(0x000000, 0.6f)},
                                                                {1.0f, hexColor(0x9080ff, 0.6f)}}));
    }
}

void paintEntries(Canvas& menu, const Fonts& fonts) {
    TextStyle style;
    style.capHeight = px(ENTRY_CAP_HEIGHT);
    style.tracking = 4.0f;
    // The tightest fit is used for all four names, so their letters share one width: if HIGH
    // SCORES needs 0.8, PLAY gets 0.8 as well. Starting from one means a short name is never
    // stretched.
    float scale = 1.0f;
    for (const char* name : ENTRY_NAMES)
        scale = std::min(scale, fonts.bold->xScaleToFit(name, style, px(ENTRY_MAX_WIDTH)));
    style.xScale = scale;
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        const float centre = px(ENTRY_CENTRES[i]);
        const float capTop = centre - style.capHeight * 0.5f;
        // The game lays a translucent chrome bar over the chosen entry: 60 % of the picture
        // and 40 % of the bar, which reflects the chrome map's softbox, near white at every
        // entry. Letters as bright as the bar would come out dimmer under it than elsewhere;
        // these, a little darker than the bar, come out brighter, so the chosen entry is lit.
        TextLook look;
        look.fill = linearGradient(
            0, capTop, 0, capTop + style.capHeight,
            {{0.0f, hexColor(0xc4d4ff)}, {0.45f, hexColor(0x9cb4f0)}, {1.0f, hexColor(0x7890e0)}});
        look.outline = hexColor(0x0a0420);
        look.outlineRadius = 4.0f;
        look.shadow = hexColor(0x000000, 0.75f);
        look.shadowDx = 4;
        look.shadowDy = 5;
        look.shadowBlur = 3;
        look.glow = hexColor(0x60a0ff, 0.3f);
        look.glowRadius = 5.0f;
        look.glowBlur = 6;
        drawCentredText(menu, *fonts.bold, ENTRY_NAMES[i], style, look, SIZE * 0.5f, centre);
    }
}

// This line sits on the floor, below the horizon, and its dark outline keeps it readable across
// the pink grid lines.
void paintFooter(Canvas& menu, const Fonts& fonts) {
    TextStyle style;
    style.capHeight = px(FOOTER_CAP_HEIGHT);
    style.tracking = 5.0f;
    TextLook look;
    look.fill = solidPaint(hexColor(0xd8c8ff));
    look.outline = hexColor(0x08041c);
    look.outlineRadius = 2.0f;
    drawCentredText(menu, *fonts.bold, "UP / DOWN TO CHOOSE      RETURN TO START", style, look,
                    SIZE * 0.5f, px(FOOTER_Y));
}

} // namespace

// The entry is used as an index without a check, so it must be 0 to 3. The menu is copied first,
// which leaves the caller's picture as it was.
Canvas paintMenuMockup(const Canvas& menu, int entry) {
    constexpr float BAR_HEIGHT = 0.11f;
    constexpr float TORUS_EXTENT = 0.086f; // the spinning torus seen face-on
    constexpr float CHROME_ALPHA = 0.4f;
    Canvas screen = menu;
    const float centre = px(ENTRY_CENTRES[entry]);
    // The bar is 0.11 high against 0.09 for the slot, so it stands over the slot by 0.01 at the
    // top and at the bottom.
    const float half = px(BAR_HEIGHT) * 0.5f;
    const Paint chrome = linearGradient(0, centre - half, 0, centre + half,
                                        {{0.0f, hexColor(0xeaf4ff, CHROME_ALPHA)},
                                         {0.5f, hexColor(0xdce8ff, CHROME_ALPHA)},
                                         {1.0f, hexColor(0xb8c8e8, CHROME_ALPHA)}});
    screen.fillShape(
        roundedRectShape(px(BAR_LEFT), centre - half, px(BAR_RIGHT), centre + half, 0.0f), chrome);
    for (float tx : TORUS_X)
        screen.fillShape(circleShape(px(tx), centre, px(TORUS_EXTENT)), chrome);
    return screen;
}

// Slots must come before entries, or their dark fill would lie over the letters.
Canvas paintMenu(const Fonts& fonts) {
    Canvas menu(MENU_SIZE, MENU_SIZE);
    paintSky(menu);
    paintStars(menu);
    paintFloor(menu);
    paintVignette(menu);
    paintTitle(menu, fonts);
    paintSlots(menu);
    paintEntries(menu, fonts);
    paintFooter(menu, fonts);
    return menu;
}

} // namespace assetgen
