/*
 * Paints the 640 x 480 overlay that surrounds the game's well and next-brick preview, and a
 * mock-up that shows it with a scene, a score and a brick in place. Everything lands on one canvas
 * in absolute pixels, mostly taken from the rectangles and heights below, so those constants have
 * to agree with each other. paintHud runs the painters from back to front, each covering what came
 * before, and cuts the two windows for the 3D scene only at the end. paintHudMockup lays that
 * finished canvas over cubes projected through the game's camera, which shows whether the windows
 * are in the right place.
 */
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets.h"
#include "decor.h"
#include "noise.h"

namespace assetgen {

namespace {

// Overlay units equal pixels here: the game stretches this picture over its 640 x 480 overlay.
struct Rect {
    float x0;
    float y0;
    float x1;
    float y1;
    float centreX() const { return (x0 + x1) * 0.5f; }
    float centreY() const { return (y0 + y1) * 0.5f; }
};

// Where the playfield's cubes (walls included, spinning corners too) land, with a small margin.
constexpr Rect WELL_HOLE{188.0f, 74.0f, 452.0f, 412.0f};
// The frame lies outside the hole: it spans x 177 to 463, which leaves 9 pixels to the cards
// ending at 168 and starting at 472. A thicker frame eats into that gap.
constexpr float WELL_FRAME = 11.0f;
constexpr float WELL_FRAME_RADIUS = 8.0f;
// Where the spinning next-brick preview appears.
constexpr Rect PREVIEW_HOLE{495.0f, 145.0f, 600.0f, 222.0f};
// With its frame the preview covers x 488 to 607 and y 138 to 229, inside the right card. The NEXT
// label above it and the KEYS label below it are placed around those edges.
constexpr float PREVIEW_FRAME = 7.0f;
constexpr float PREVIEW_FRAME_RADIUS = 6.0f;

// The two cards are mirror images about x = 320, the middle of the picture and of the well. Both
// are 152 wide, with centres at 92 and 548.
constexpr Rect LEFT_CARD{16.0f, 12.0f, 168.0f, 468.0f};
constexpr Rect RIGHT_CARD{472.0f, 12.0f, 624.0f, 468.0f};
constexpr float CARD_RADIUS = 10.0f;

// Text heights here name the middle of the capitals, not the baseline: the title's capitals run
// from 29 to 59. The width limit leaves 9 pixels of card on each side.
constexpr float TITLE_CAP_CENTRE_Y = 44.0f;
constexpr float TITLE_CAP_HEIGHT = 30.0f;
constexpr float TITLE_MAX_WIDTH = 134.0f;

// The game prints the score at (50, 118), 16 x 20 per digit, 11 units apart.
constexpr Rect SCORE_BOX{36.0f, 110.0f, 148.0f, 148.0f};
constexpr float SCORE_LABEL_Y = 100.0f;
// The label's capitals end at 136.5, just 1.5 pixels above the preview frame, so neither this nor
// the frame's thickness can grow much alone.
constexpr float NEXT_LABEL_Y = 131.0f;
constexpr float LABEL_CAP_HEIGHT = 11.0f;

constexpr Rect POINTS_BOX{26.0f, 176.0f, 158.0f, 286.0f};
constexpr float POINTS_TITLE_Y = 166.0f;
// Four rows at 195, 219, 243 and 267 leave 19 pixels both above the first centre and below the
// last one in the box.
constexpr float POINTS_FIRST_ROW_Y = 195.0f;
constexpr float POINTS_ROW_STEP = 24.0f;
constexpr float SMALL_CAP_HEIGHT = 9.0f;

// The keys' panel fills the right card below the preview, one row per key the game knows.
constexpr Rect CONTROLS_BOX{482.0f, 258.0f, 614.0f, 460.0f};
constexpr float CONTROLS_TITLE_Y = 248.0f;
// Nine rows end at 270 + 8 * 22 = 446, inside the box that ends at 460. A tenth would be centred
// at 468, outside it, so another key needs a smaller step or a taller box.
constexpr float CONTROLS_FIRST_ROW_Y = 270.0f;
constexpr float CONTROLS_ROW_STEP = 22.0f;
constexpr float CONTROLS_INSET = 8.0f;
constexpr float KEY_CAP_HEIGHT = 15.0f;
constexpr float KEY_TEXT_CAP_HEIGHT = 7.0f;
// Added once to the width of the text, so 4 pixels on each side of it.
constexpr float KEY_PADDING = 8.0f;
constexpr float KEY_GAP = 3.0f;

// Eight columns of 15 make 120 pixels, from x = 32 to 152, which centres the stack in the left
// card with 16 pixels on either side.
constexpr float STACK_BLOCK = 15.0f;
constexpr float STACK_LEFT = 32.0f;
constexpr float STACK_BOTTOM = 452.0f;

// The badge spans y 28 to 108, clear of the NEXT label whose capitals start at 125.5.
constexpr float BADGE_CENTRE_Y = 68.0f;
constexpr float BADGE_RADIUS = 40.0f;
constexpr float MONOGRAM_CAP_HEIGHT = 38.0f;

// Slightly below one, so a trace of the 3D scene shows through the overlay even outside the
// windows.
constexpr float BACKGROUND_ALPHA = 0.94f;
constexpr float CARD_ALPHA = 0.96f;
constexpr float EDGE_BAND = 2.0f; // plain rim, so the texture's wrap-around filtering adds nothing

constexpr uint32_t TEXTURE_SEED = 7u;

const Rgba DARK_EDGE = hexColor(0x04050b);
// paintStackEmblem picks from these by index, so reordering them recolours the emblem, and the
// indexes in its grid must stay within the list.
const Rgba BRICK_COLOURS[] = {hexColor(0xd02828), hexColor(0x2868e0), hexColor(0x28b048),
                              hexColor(0xe0a020), hexColor(0x9838d0), hexColor(0x20b8c8),
                              hexColor(0xe86820)};

// The gradient is fixed in canvas coordinates, not relative to the text, so the caller must pass
// the very cap top and baseline at which the label will be drawn. With other heights the letters
// would show only part of the light-to-blue ramp.
TextLook labelLook(float capTop, float baseline) {
    TextLook look;
    look.fill = linearGradient(0.0f, capTop, 0.0f, baseline,
                               {{0.0f, hexColor(0xf2faff)}, {1.0f, hexColor(0x7fb4ff)}});
    look.outline = hexColor(0x02030a);
    look.outlineRadius = 1.3f;
    look.shadow = hexColor(0x000000, 0.6f);
    look.shadowDx = 1;
    look.shadowDy = 1;
    look.shadowBlur = 1;
    return look;
}

// For text of about 8 pixels: a flat colour and a hard one-pixel shadow. No outline is set here,
// since one as wide as a label's would crowd strokes this thin.
TextLook smallLook(const Rgba& colour) {
    TextLook look;
    look.fill = solidPaint(colour);
    look.shadow = hexColor(0x000000, 0.8f);
    look.shadowDx = 1;
    look.shadowDy = 1;
    return look;
}

// Fills the whole canvas, the future windows included. cutWindow removes the paint there later, so
// nothing here has to avoid the holes.
void paintBackground(Canvas& hud) {
    const Paint base = linearGradient(0.0f, 0.0f, 0.0f, HUD_HEIGHT,
                                      {{0.0f, hexColor(0x182050, BACKGROUND_ALPHA)},
                                       {0.5f, hexColor(0x0e1436, BACKGROUND_ALPHA)},
                                       {1.0f, hexColor(0x080a1c, BACKGROUND_ALPHA)}});
    // One diagonal in seven is lightened: x + y = 14 leaves remainder 0 and gets the stripe, 15 to
    // 20 do not, 21 does again.
    constexpr float STRIPE_PERIOD = 7.0f;
    constexpr float NOISE_SCALE = 1.0f / 24.0f;
    constexpr int NOISE_OCTAVES = 4;
    hud.fillAll([&](float x, float y) {
        Rgba c = base(x, y);
        // Fine diagonal brushing and a cloudy tint keep the panels from looking flat.
        const float stripe = std::fmod(x + y, STRIPE_PERIOD) < 1.0f ? 0.035f : 0.0f;
        // Taking away a half lets noise above 0.5 lighten the ground and noise below it darken it,
        // so the clouds vary the tone around the gradient. Blue has the largest weight, which
        // makes them read as a tint instead of grey. Alpha is left alone, so the overlay stays
        // evenly translucent.
        const float cloud =
            fractalNoise(x * NOISE_SCALE, y * NOISE_SCALE, TEXTURE_SEED, NOISE_OCTAVES) - 0.5f;
        c.r += stripe + cloud * 0.04f;
        c.g += stripe + cloud * 0.05f;
        c.b += stripe + cloud * 0.09f;
        return c;
    });
    // A cool glow behind the well draws the eye to the board.
    hud.fillShape(
        roundedRectShape(0, 0, HUD_WIDTH, HUD_HEIGHT, 0),
        radialGradient(WELL_HOLE.centreX(), WELL_HOLE.centreY(), 260.0f,
                       {{0.0f, hexColor(0x3a6ad8, 0.45f)}, {1.0f, hexColor(0x3a6ad8, 0.0f)}}));
}

// Each shadow goes down before its own panel, which then covers all but the part sticking out to
// the lower right. The mask is as large as the canvas, so the blur has room on every side and the
// offset 3, 4 is the only shift.
void paintCards(Canvas& hud) {
    PanelStyle card;
    card.top = hexColor(0x1d2758, CARD_ALPHA);
    card.bottom = hexColor(0x0b0f26, CARD_ALPHA);
    card.border = hexColor(0x5a7cc8, 0.9f);
    card.radius = CARD_RADIUS;
    for (const Rect& r : {LEFT_CARD, RIGHT_CARD}) {
        const Mask shadow =
            shapeMask(roundedRectShape(r.x0, r.y0, r.x1, r.y1, CARD_RADIUS), HUD_WIDTH, HUD_HEIGHT)
                .blurred(4);
        hud.drawMask(shadow, 3, 4, solidPaint(hexColor(0x000000, 0.6f)));
        drawPanel(hud, r.x0, r.y0, r.x1, r.y1, card);
    }
}

void paintTitle(Canvas& hud, const Fonts& fonts) {
    TextStyle style;
    style.capHeight = TITLE_CAP_HEIGHT;
    style.tracking = 1.0f;
    // Cap height and tracking both affect the width, so they have to be in the style before the
    // fit is asked for. Setting either one later would let the name outgrow its limit.
    style.xScale = fonts.condensedBold->xScaleToFit("ZORBLAX", style, TITLE_MAX_WIDTH);
    const float capTop = TITLE_CAP_CENTRE_Y - TITLE_CAP_HEIGHT * 0.5f;
    TextLook look;
    look.fill = chromeLetterPaint(capTop, capTop + TITLE_CAP_HEIGHT);
    look.outline = hexColor(0x03040c);
    look.outlineRadius = 2.0f;
    look.glow = hexColor(0x4aa8ff, 0.55f);
    look.glowRadius = 3.0f;
    look.glowBlur = 3;
    look.shadow = hexColor(0x000000, 0.7f);
    look.shadowDx = 2;
    look.shadowDy = 2;
    look.shadowBlur = 1;
    drawCentredText(hud, *fonts.condensedBold, "ZORBLAX", style, look, LEFT_CARD.centreX(),
                    TITLE_CAP_CENTRE_Y);
    // A thin rule under the name.
    const float ruleY = TITLE_CAP_CENTRE_Y + TITLE_CAP_HEIGHT * 0.5f + 10.0f;
    // The rule runs from x = 34 to 150 while its gradient spans the whole card, 16 to 168. Its
    // ends are therefore faint but not fully clear.
    hud.fillShape(capsuleShape(LEFT_CARD.x0 + 18.0f, ruleY, LEFT_CARD.x1 - 18.0f, ruleY, 0.8f),
                  linearGradient(LEFT_CARD.x0, 0, LEFT_CARD.x1, 0,
                                 {{0.0f, hexColor(0x6fb8ff, 0.0f)},
                                  {0.5f, hexColor(0x9fd0ff, 0.9f)},
                                  {1.0f, hexColor(0x6fb8ff, 0.0f)}}));
}

// The height cy is the middle of the capitals. The look gets the same span, half a cap height
// either way, so that the gradient fits the letters exactly.
void paintLabel(Canvas& hud, const Fonts& fonts, const std::string& text, float cx, float cy) {
    TextStyle style;
    style.capHeight = LABEL_CAP_HEIGHT;
    style.tracking = 2.0f;
    drawCentredText(hud, *fonts.bold, text, style,
                    labelLook(cy - LABEL_CAP_HEIGHT * 0.5f, cy + LABEL_CAP_HEIGHT * 0.5f), cx, cy);
}

// The box stays empty because the game prints the digits itself. Seven of them reach from x = 50
// to 50 + 6 * 11 + 16 = 132 and from y = 118 to 138, inside a box of 36 to 148 by 110 to 148.
void paintScore(Canvas& hud, const Fonts& fonts) {
    paintLabel(hud, fonts, "SCORE", SCORE_BOX.centreX(), SCORE_LABEL_Y);
    drawInsetBox(hud, SCORE_BOX.x0, SCORE_BOX.y0, SCORE_BOX.x1, SCORE_BOX.y1, 5.0f,
                 hexColor(0x03040a));
}

// The points are painted text, not computed: three rows read 100 + 200 + 300 = 600. If the game's
// scoring changes, this table has to be changed by hand.
void paintPointsTable(Canvas& hud, const Fonts& fonts) {
    paintLabel(hud, fonts, "ROWS", POINTS_BOX.centreX(), POINTS_TITLE_Y);
    drawInsetBox(hud, POINTS_BOX.x0, POINTS_BOX.y0, POINTS_BOX.x1, POINTS_BOX.y1, 5.0f,
                 hexColor(0x070a1a, 0.95f));
    TextStyle style;
    style.capHeight = SMALL_CAP_HEIGHT - 0.5f;
    style.hinted = true;
    // Each further row of one landing is worth another hundred.
    const char* const rows[][2] = {
        {"1 ROW", "100"}, {"2 ROWS", "300"}, {"3 ROWS", "600"}, {"4 ROWS", "1000"}};
    const TextLook name = smallLook(hexColor(0xa8bce8));
    const TextLook points = smallLook(hexColor(0xffd870));
    for (int i = 0; i < 4; ++i) {
        const float y = POINTS_FIRST_ROW_Y + POINTS_ROW_STEP * i;
        drawLeftText(hud, *fonts.bold, rows[i][0], style, name, POINTS_BOX.x0 + 12.0f, y);
        drawRightText(hud, *fonts.bold, rows[i][1], style, points, POINTS_BOX.x1 - 12.0f, y);
        // The rule sits half a step above its row, for example at 219 - 12 = 207 for the second.
        // The first row has no row above it to be parted from.
        if (i > 0) {
            const float ruleY = y - POINTS_ROW_STEP * 0.5f;
            hud.fillShape(
                capsuleShape(POINTS_BOX.x0 + 10.0f, ruleY, POINTS_BOX.x1 - 10.0f, ruleY, 0.5f),
                solidPaint(hexColor(0x5a7cc8, 0.35f)));
        }
    }
}

// One key cap with its left edge at left; gives its width.
float paintKeyCap(Canvas& hud, const Fonts& fonts, const std::string& key, float left, float cy) {
    TextStyle style;
    style.capHeight = KEY_TEXT_CAP_HEIGHT;
    style.hinted = true;
    // The cap is sized from its text with the same font and style used to draw it below, so short
    // keys such as P get narrow caps. The returned width leaves out the gap to the next cap, which
    // the caller adds.
    const float width = fonts.condensedBold->inkWidth(key, style) + KEY_PADDING;
    const float half = KEY_CAP_HEIGHT * 0.5f;
    const Shape cap = roundedRectShape(left, cy - half, left + width, cy + half, 3.0f);
    // The dark copy two pixels lower must come first: the face then covers it except for a lower
    // lip, which makes the key look raised. The border and the text follow on top.
    hud.fillShape(roundedRectShape(left, cy - half + 2.0f, left + width, cy + half + 2.0f, 3.0f),
                  solidPaint(hexColor(0x000000, 0.8f)));
    hud.fillShape(cap, linearGradient(0, cy - half, 0, cy + half,
                                      {{0.0f, hexColor(0xe8eefa)}, {1.0f, hexColor(0x9aa8c8)}}));
    hud.fillShape(strokeShape(cap, 1.0f), solidPaint(hexColor(0x2a3350)));
    TextLook look;
    look.fill = solidPaint(hexColor(0x10162c));
    drawCentredText(hud, *fonts.condensedBold, key, style, look, left + width * 0.5f, cy);
    return width;
}

// Every key of a game, as `zorblax --help` and the README's controls table give them.
void paintControls(Canvas& hud, const Fonts& fonts) {
    paintLabel(hud, fonts, "KEYS", CONTROLS_BOX.centreX(), CONTROLS_TITLE_Y);
    drawInsetBox(hud, CONTROLS_BOX.x0, CONTROLS_BOX.y0, CONTROLS_BOX.x1, CONTROLS_BOX.y1, 5.0f,
                 hexColor(0x070a1a, 0.95f));
    // The keys are drawn as separate caps from left to right, and the one action is set against
    // the right edge of the same row.
    struct Control {
        std::vector<std::string> keys;
        const char* action;
    };
    const Control controls[] = {{{"LEFT", "RIGHT"}, "MOVE"},
                                {{"DOWN"}, "ONE ROW"},
                                {{"ALT"}, "ROTATE"},
                                {{"SPACE"}, "COLOUR"},
                                {{"RETURN"}, "LOOK"},
                                {{"P"}, "PAUSE"},
                                {{"M"}, "MUSIC"},
                                {{"F11"}, "FULL SCREEN"},
                                {{"ESC"}, "END GAME"}};
    TextStyle style;
    style.capHeight = SMALL_CAP_HEIGHT - 0.5f;
    style.hinted = true;
    const TextLook action = smallLook(hexColor(0xa8bce8));
    float y = CONTROLS_FIRST_ROW_Y;
    for (const Control& control : controls) {
        float left = CONTROLS_BOX.x0 + CONTROLS_INSET;
        // Each cap moves left on by its width and a gap, so after the loop left is where the free
        // space of the row begins. The check below measures the action against it.
        for (const std::string& key : control.keys)
            left += paintKeyCap(hud, fonts, key, left, y) + KEY_GAP;
        const float right = CONTROLS_BOX.x1 - CONTROLS_INSET;
        // A longer word would run over its key caps unseen; better no picture than that.
        if (right - fonts.bold->inkWidth(control.action, style) < left)
            throw std::runtime_error(std::string("the keys panel has no room for ") +
                                     control.action);
        drawRightText(hud, *fonts.bold, control.action, style, action, right, y);
        y += CONTROLS_ROW_STEP;
    }
}

// A little settled stack at the foot of the left card, in the colours of the bricks.
void paintStackEmblem(Canvas& hud) {
    // Both grids count rows upwards from the floor and columns from the left. The bottom row has a
    // gap in column 6, so the stack shows no finished row.
    const Rgba* colours = BRICK_COLOURS;
    // Rows from the bottom; -1 leaves a gap.
    const int stack[][8] = {{0, 0, 1, 1, 1, 2, -1, 3},
                            {4, 0, -1, 1, 2, 2, 3, 3},
                            {4, 4, -1, -1, -1, 2, 5, 3},
                            {-1, 4, -1, -1, -1, -1, 5, -1}};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 8; ++column) {
            const int kind = stack[row][column];
            if (kind < 0)
                continue;
            // A block is placed by its top left corner, hence row + 1: row 0 has its top at 452 -
            // 15 = 437 and rests on 452.
            drawBlock(hud, STACK_LEFT + column * STACK_BLOCK,
                      STACK_BOTTOM - (row + 1) * STACK_BLOCK, STACK_BLOCK, colours[kind]);
        }
    }
    // The falling piece above, an upright S.
    const int falling[][2] = {{2, 7}, {2, 6}, {3, 6}, {3, 5}};
    // Each cell is a column and a row. The lowest, row 5 in column 3, hangs three empty rows above
    // the stack, which is filled up to row 1 there.
    for (const auto& cell : falling) {
        drawBlock(hud, STACK_LEFT + cell[0] * STACK_BLOCK,
                  STACK_BOTTOM - (cell[1] + 1) * STACK_BLOCK, STACK_BLOCK, colours[5]);
    }
}

// A round chrome badge with the game's initial, crowning the right card. It holds a letter,
// not a brick, so that it is never taken for the next brick's preview below it.
void paintBadge(Canvas& hud, const Fonts& fonts) {
    const float cx = RIGHT_CARD.centreX();
    const float cy = BADGE_CENTRE_Y;
    // The shadow's offset is already in the circle's centre, so the mask itself is drawn at 0, 0.
    // Adding an offset there as well would shift it twice.
    const Mask shadow =
        shapeMask(circleShape(cx + 2.0f, cy + 3.0f, BADGE_RADIUS), HUD_WIDTH, HUD_HEIGHT)
            .blurred(3);
    hud.drawMask(shadow, 0, 0, solidPaint(hexColor(0x000000, 0.6f)));
    hud.fillShape(circleShape(cx, cy, BADGE_RADIUS),
                  chromeLetterPaint(cy - BADGE_RADIUS, cy + BADGE_RADIUS));
    hud.fillShape(strokeShape(circleShape(cx, cy, BADGE_RADIUS), 1.2f),
                  solidPaint(hexColor(0x05070f)));
    // The inner disc leaves a chrome ring 6 pixels wide. Its gradient starts 13.6 above the centre
    // and has a radius of 47.6, which is exactly the distance to the disc's lowest point, so the
    // darkest tone falls at the bottom.
    const float inner = BADGE_RADIUS - 6.0f;
    hud.fillShape(circleShape(cx, cy, inner),
                  radialGradient(cx, cy - inner * 0.4f, inner * 1.4f,
                                 {{0.0f, hexColor(0x2a3a80)}, {1.0f, hexColor(0x070a1c)}}));
    hud.fillShape(strokeShape(circleShape(cx, cy, inner), 1.5f), solidPaint(hexColor(0x05070f)));
    TextStyle style;
    style.capHeight = MONOGRAM_CAP_HEIGHT;
    const float capTop = cy - MONOGRAM_CAP_HEIGHT * 0.5f;
    TextLook look;
    look.fill = chromeLetterPaint(capTop, capTop + MONOGRAM_CAP_HEIGHT);
    look.outline = hexColor(0x03040c);
    look.outlineRadius = 2.0f;
    look.glow = hexColor(0x4aa8ff, 0.6f);
    look.glowRadius = 3.0f;
    look.glowBlur = 3;
    // The letter goes on before the highlight, so the glass seems to lie over it. At the middle
    // the highlight ends about 10 pixels above the centre, while the Z starts 19 above it, so only
    // its top is lightened.
    drawCentredText(hud, *fonts.bold, "Z", style, look, cx, cy);
    // Glass highlight across the upper half.
    hud.fillShape(
        subtractShape(circleShape(cx, cy, inner), circleShape(cx, cy + inner * 1.6f, inner * 1.9f)),
        solidPaint(hexColor(0xffffff, 0.14f)));
}

void paintBands(Canvas& hud) {
    // Slim light strips above and below the well tie the two cards together.
    for (float y : {WELL_HOLE.y0 - WELL_FRAME - 20.0f, WELL_HOLE.y1 + WELL_FRAME + 20.0f}) {
        // The strips lie at y = 43 and 443, 20 pixels clear of the well's frame, and run from x =
        // 192 to 448. The gradient spans the full gap between the cards, so they fade towards both
        // ends.
        hud.fillShape(capsuleShape(LEFT_CARD.x1 + 24.0f, y, RIGHT_CARD.x0 - 24.0f, y, 1.0f),
                      linearGradient(LEFT_CARD.x1, 0, RIGHT_CARD.x0, 0,
                                     {{0.0f, hexColor(0x4aa8ff, 0.0f)},
                                      {0.5f, hexColor(0x8fd0ff, 0.8f)},
                                      {1.0f, hexColor(0x4aa8ff, 0.0f)}}));
    }
}

// Texture filtering mixes in the colour of clear texels too. Giving the hole the dark edge colour
// keeps the blue ground painted there from showing as a fringe along the window's border.
void cutWindow(Canvas& hud, const Rect& hole) {
    const Shape shape = roundedRectShape(hole.x0, hole.y0, hole.x1, hole.y1, 0.0f);
    hud.setRgbInside(shape, DARK_EDGE);
    hud.eraseShape(shape);
}

// Screen position of a point of the 3D scene: 65 degree field of view, aspect 1, stretched to 640 x
// 480.
struct ScreenPoint {
    float x;
    float y;
};

// The camera sits at the origin and looks along negative z, so z must be below zero; at zero the
// division has no meaning. The extent is half the visible width at that depth, about 3.19 for z =
// -5. There x = 0 lands on 320 and x = 3.19 on 640. The sign of y is turned because scene y points
// up and picture y down.
ScreenPoint project(float x, float y, float z) {
    constexpr float HALF_FIELD_OF_VIEW_RADIANS = 32.5f * 3.14159265f / 180.0f;
    const float extent = -z * std::tan(HALF_FIELD_OF_VIEW_RADIANS);
    return ScreenPoint{HUD_WIDTH * 0.5f * (1.0f + x / extent),
                       HUD_HEIGHT * 0.5f * (1.0f - y / extent)};
}

void paintMockCube(Canvas& screen, float x, float y, float z, const Rgba& colour, float alpha) {
    constexpr float HALF_EDGE = 0.1f;
    // Only the front face is drawn, so both corners use the depth nearer to the camera. The first
    // is the upper left on screen and the second the lower right, as the rectangle needs them.
    const ScreenPoint a = project(x - HALF_EDGE, y + HALF_EDGE, z + HALF_EDGE);
    const ScreenPoint b = project(x + HALF_EDGE, y - HALF_EDGE, z + HALF_EDGE);
    const Shape face = roundedRectShape(a.x, a.y, b.x, b.y, 1.5f);
    screen.fillShape(
        face, linearGradient(a.x, a.y, b.x, b.y,
                             {{0.0f, withAlpha(mixColor(colour, hexColor(0xffffff), 0.5f), alpha)},
                              {0.5f, withAlpha(colour, alpha)},
                              {1.0f, withAlpha(scaleRgb(colour, 0.35f), alpha)}}));
}

} // namespace

// Layers go in the order the game shows them: cubes, overlay, then the score and the preview brick
// on top. At depth -5 the walls and floor should land at about x 196 to 442 and y 82 to 405,
// within the well's hole of 188 to 452 by 74 to 412. The overlay is drawn at 0, 0 without scaling,
// so it must have the size paintHud gives it.
Canvas paintHudMockup(const Fonts& fonts, const Canvas& hud) {
    constexpr int COLUMNS = 12;
    constexpr int ROWS = 21;
    constexpr float ORIGIN_X = -1.11f;
    constexpr float ORIGIN_Y = 1.95f;
    constexpr float DEPTH = -5.0f;
    constexpr float PITCH = 0.2f;
    Canvas screen(HUD_WIDTH, HUD_HEIGHT, hexColor(0x000000));
    const Rgba red = hexColor(0xc01818);
    // Walls, a settled heap and a falling T.
    const char* const heap[] = {"..........", "....#.....", "..###..#..",
                                ".####.###.", "########.#", "#.########"};
    for (int row = 0; row < ROWS; ++row) {
        for (int column = 0; column < COLUMNS; ++column) {
            bool filled = column == 0 || column == COLUMNS - 1 || row == ROWS - 1;
            // Rows 14 to 19 map to the six heap strings and row 20 is the floor. Walls are ruled
            // out first, which keeps column - 1 within the ten characters of a string.
            const int heapRow = row - (ROWS - 1 - 6);
            if (!filled && heapRow >= 0 && heapRow < 6)
                filled = heap[heapRow][column - 1] == '#';
            filled =
                filled || (row == 3 && column == 6) || (row == 4 && column >= 5 && column <= 7);
            if (filled)
                paintMockCube(screen, ORIGIN_X + column * PITCH, ORIGIN_Y - row * PITCH, DEPTH, red,
                              0.9f);
        }
    }
    screen.drawCanvas(hud, 0, 0);
    // The score as the game prints it: 16 x 20 glyphs, 11 units apart, from (50, 118).
    const std::string score = "1234560";
    for (size_t i = 0; i < score.size(); ++i) {
        screen.drawCanvas(paintGlyphTile(fonts, score[i]).downscaled(16, 20),
                          50 + 11 * static_cast<int>(i), 118);
    }
    // An I brick in the preview, where the game draws it.
    for (float dx : {2.4f, 2.6f, 2.8f, 3.0f})
        paintMockCube(screen, -0.45f + dx, 1.9f - 1.2f, DEPTH, red, 0.4f);
    return screen;
}

// The order of the calls is the order of the layers: text and boxes need their cards beneath them,
// and both frames go over the finished cards.
Canvas paintHud(const Fonts& fonts) {
    Canvas hud(HUD_WIDTH, HUD_HEIGHT);
    paintBackground(hud);
    paintBands(hud);
    paintCards(hud);
    paintTitle(hud, fonts);
    paintScore(hud, fonts);
    paintPointsTable(hud, fonts);
    paintStackEmblem(hud);
    paintLabel(hud, fonts, "NEXT", PREVIEW_HOLE.centreX(), NEXT_LABEL_Y);
    paintControls(hud, fonts);
    paintBadge(hud, fonts);
    drawBevelFrame(hud, PREVIEW_HOLE.x0, PREVIEW_HOLE.y0, PREVIEW_HOLE.x1, PREVIEW_HOLE.y1,
                   PREVIEW_FRAME, PREVIEW_FRAME_RADIUS);
    drawBevelFrame(hud, WELL_HOLE.x0, WELL_HOLE.y0, WELL_HOLE.x1, WELL_HOLE.y1, WELL_FRAME,
                   WELL_FRAME_RADIUS);
    // The rim comes after all the painting, so its two pixels have one plain colour on all four
    // sides whatever lies beneath.
    hud.fillShape(subtractShape(roundedRectShape(0, 0, HUD_WIDTH, HUD_HEIGHT, 0),
                                roundedRectShape(EDGE_BAND, EDGE_BAND, HUD_WIDTH - EDGE_BAND,
                                                 HUD_HEIGHT - EDGE_BAND, 0)),
                  solidPaint(DARK_EDGE));
    // Cutting comes last because any painter run afterwards could put colour back into a window
    // and hide the scene behind it.
    cutWindow(hud, WELL_HOLE);
    cutWindow(hud, PREVIEW_HOLE);
    return hud;
}

} // namespace assetgen
