// The looks of every kind (green, autumn, winter and dead for plants) and the
// cards of the kinds that can be bought. The map draws no ground under a land
// cell that an object covers, so a look that leaves part of its tile bare
// stands on the grass of that tile.

#include <string_view>

#include "canvas.hpp"
#include "parts.hpp"
#include "vale_test/sample_game.hpp"

namespace vale_test::sample_game {

namespace {

using vale_formats::ObjectBody;
using vale_formats::ObjectCategory;
using vale_formats::ObjectRecord;
namespace s = vale_test::sample;

// Draws a picture for every object record and files it in a sprite map under a base number plus
// the record's id. look() picks a drawing routine by category, id and code; each routine paints a
// Canvas whose offsets place it relative to the drawing position, and derives shapes and shades
// from the record's fields, so the same record gives the same picture. add_object_sprites() lays
// the result over grass where the look asks for it, adds autumn, winter and dead looks for plants,
// and makes cards from the bare green picture.
enum class Season { Green, Autumn, Winter, Dead };

// Finds the word anywhere in the name, with case respected, so "Scots Pine" would match by its
// second word. The answer decides three things: a pointed crown, snow instead of bare branches in
// winter, and no separate autumn look.
bool conifer(std::string_view name) {
    for (std::string_view n : {"Pine", "Fir", "Spruce", "Hemlock", "Redwood", "Juniper"})
        if (name.find(n) != std::string_view::npos) return true;
    return false;
}

// Trees stand with their trunk's foot at the middle of their tile.
vale_formats::Sprite tree(const ObjectRecord& r, Season season) {
    // std::get throws if the record holds another kind of body, so a record in the Tree category
    // must carry a Tree body.
    const auto& body = std::get<ObjectBody::Tree>(r.body.value);
    const int stage = body.tree_byte;  // 0 sapling, 1 young, 2 grown
    // Stage 0 gives 24 by 36 pixels, stage 1 gives 42 by 66 and stage 2 gives 60 by 96. The other
    // measures are fractions of these, so all stages share one shape.
    const int w = 24 + 18 * stage, h = 36 + 30 * stage;
    Canvas c(w, h, -w / 2, -h - 17);
    const int trunk_w = 2 + 2 * stage, trunk_h = h / 3;
    const std::uint8_t bark = season == Season::Dead ? colour::GREY + 3 : colour::BROWN + 1 + (r.id % 3);
    c.rect(w / 2 - trunk_w / 2, h - trunk_h, trunk_w, trunk_h, bark);
    if (season == Season::Dead) {
        // Bare grey branches, some broken off.
        c.rect(w / 2 - trunk_w / 2, h / 4, trunk_w, h - h / 4 - trunk_h, bark);
        // On a grown tree this branch runs from (30, 48) to (10, 32), and the next from (30, 36)
        // to (45, 19).
        c.line(w / 2, h / 2, w / 2 - w / 3, h / 3, bark);
        c.line(w / 2, h / 3 + 4, w / 2 + w / 4, h / 5, bark);
        return c.sprite();
    }
    const bool needles = conifer(r.name);
    // Autumn crowns are orange for odd ids and red for even ones. In green and winter the ramp
    // starts up to three shades higher by id, so neighbouring kinds differ.
    const std::uint8_t crown_ramp = season == Season::Autumn ? (r.id % 2 ? colour::ORANGE : colour::RED) : colour::GREEN + static_cast<std::uint8_t>(r.id % 4);
    // Broadleaf trees return from here with bare branches, so the snow further down falls on
    // conifers alone.
    if (season == Season::Winter && !needles) {
        c.rect(w / 2 - trunk_w / 2, h / 4, trunk_w, h - h / 4 - trunk_h, bark);
        for (int k = 0; k < 4; ++k) {
            int y = h / 4 + k * h / 10;
            c.line(w / 2, y + 6, w / 2 - w / 3 + k, y, bark);
            c.line(w / 2, y + 8, w / 2 + w / 3 - k, y + 2, bark);
        }
        return c.sprite();
    }
    if (needles) {
        // The crown reaches two pixels below the trunk's top, so no gap shows between them. The
        // second, narrower triangle is two shades further up the ramp and leaves the first visible
        // as a rim.
        c.triangle(w / 2, 0, w / 2 - 1, h - trunk_h + 2, crown_ramp + 1);
        c.triangle(w / 2 - 1, 2, w / 3, h - trunk_h - 2, crown_ramp + 3);
    } else {
        c.ball(w / 2, (h - trunk_h) / 2 + 1, w / 2 - 1, (h - trunk_h) / 2, crown_ramp, season == Season::Autumn ? 3 : 5);
    }
    // A crown pixel turns to snow when the one three rows above it is empty, which gives a cap up
    // to three pixels deep along the upper edge. opaque() is false above the canvas, so the top
    // rows count as open. Painting in place is fine because set() changes only the colour of
    // pixels that are already opaque.
    if (season == Season::Winter) {
        // Snow on the upper side of the crown.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (c.opaque(x, y) && !c.opaque(x, y - 3) && c.at(x, y) != bark) c.set(x, y, colour::SNOW + 2);
    }
    return c.sprite();
}

// Also draws flower records with code 4, which look() sends here. They return from the dead,
// winter or kudzu branch, before the Plant body is read.
vale_formats::Sprite shrub(const ObjectRecord& r, Season season) {
    const bool kudzu = r.code == 4;
    const int w = kudzu ? 70 : 36 + (r.id % 3) * 4, h = kudzu ? 36 : 26;
    Canvas c(w, h, -w / 2, -h - 12);
    if (season == Season::Dead || season == Season::Winter) {
        const std::uint8_t twig = season == Season::Dead ? colour::GREY + 2 : colour::BROWN + 2;
        // Seven twigs fan out from the middle of the bottom row. Their tips spread from x = 2 to x
        // = w - 2 and step through heights 4, 7 and 10.
        for (int k = 0; k < 7; ++k) c.line(w / 2, h - 1, 2 + k * (w - 4) / 6, 4 + (k % 3) * 3, twig);
        return c.sprite();
    }
    const std::uint8_t ramp = season == Season::Autumn ? colour::ORANGE : colour::GREEN + static_cast<std::uint8_t>(r.id % 3);
    if (kudzu) {
        // Uses the plain green ramp, not `ramp`, so kudzu looks the same in autumn as in its green
        // season. The outer balls run past the canvas and are clipped by set().
        for (int k = 0; k < 6; ++k) c.ball(8 + k * 11, h / 2 + (k % 2) * 4, 9, h / 2 - 3, colour::GREEN, 4);
        for (int k = 0; k < 9; ++k) c.ellipse(6 + k * 7, 6 + (k * 5) % (h - 10), 1, 1, colour::FLOWER + 5);
        return c.sprite();
    }
    c.ball(w / 2, h / 2 + 1, w / 2 - 1, h / 2 - 1, ramp, 4);
    const auto& part = std::get<ObjectBody::Plant>(r.body.value).plant;
    // Bit 8 of the food mask adds berries, and only to the green look. The multiply-and-modulo
    // steps scatter them without random numbers, at least five pixels in from each edge.
    if (season == Season::Green && (part.food_mask & (1u << 8))) {
        for (int k = 0; k < 8; ++k) c.set(5 + (k * 7) % (w - 10), 5 + (k * 5) % (h - 10), r.id % 2 ? colour::RED + 2 : colour::FEATHER + 1);
    }
    return c.sprite();
}

vale_formats::Sprite flower(const ObjectRecord& r, Season season) {
    const int w = 30, h = 22;
    Canvas c(w, h, -w / 2, -h - 14);
    const bool water_form = r.code == 6;
    const std::uint8_t stem = season == Season::Dead ? colour::GREY + 3 : season == Season::Winter ? colour::BROWN + 5 : colour::GREEN + 6;
    // The heads below repeat this formula for the stem tips, one row higher. Change both together,
    // or the petals come off their stems.
    for (int k = 0; k < 7; ++k) c.line(3 + 4 * k, h - 1, 2 + 4 * k + (k % 3) - 1, 6 + (k * 3) % 7, stem);
    // The other seasons show stems alone; autumn keeps the green stem colour.
    if (season == Season::Green) {
        for (int k = 0; k < 7; ++k) {
            const std::uint8_t petal = water_form || r.id == s::VARIANT_PLANT ? colour::BROWN + 1 : colour::FLOWER + static_cast<std::uint8_t>((r.id % 3) * 4 + 1);
            c.ellipse(2 + 4 * k + (k % 3) - 1, 5 + (k * 3) % 7, 2, water_form || r.id == s::VARIANT_PLANT ? 3 : 2, petal);
        }
    }
    // Drawn last, so the water covers the bottom three rows of the stems.
    if (water_form) c.rect(0, h - 3, w, 3, colour::WATER + 10);
    return c.sprite();
}

// A four-legged body; bigger eaters are bigger.
vale_formats::Sprite mammal(const ObjectRecord& r) {
    // A food need of 4 gives a body canvas of 32 by 20 pixels.
    const int w = 20 + r.food_need * 3, h = 12 + r.food_need * 2;
    Canvas c(w, h, -w / 2, -h - 14);
    const std::uint8_t fur = colour::FUR + static_cast<std::uint8_t>((r.id % 3) * 7 + 2);
    // The product is taken before the division by 3 to spread the legs evenly: with w = 32 they
    // stand at x = 6, 12, 18 and 25. The body is painted afterwards and hides their tops.
    for (int k = 0; k < 4; ++k) c.rect(w / 5 + k * (w * 3 / 5) / 3, h * 2 / 3, 2, h / 3, fur - 1);
    c.ball(w / 2 - 2, h / 2, w / 3, h / 4 + 1, fur - 1, 3);
    c.ball(w - w / 6 - 1, h / 3, w / 7 + 1, h / 5 + 1, fur, 3);
    c.set(w - w / 6 + 1, h / 3 - 1, colour::BLACK);
    return c.sprite();
}

vale_formats::Sprite bird(const ObjectRecord& r) {
    const int w = 18 + r.food_need * 2, h = 14 + r.food_need;
    Canvas c(w, h, -w / 2, -h - 20);
    // Odd ids start 1 or 3 shades above FEATHER, even ids 9, 11, 13 or 15 above it, which keeps
    // the two groups apart.
    const std::uint8_t feather = r.id % 2 ? colour::FEATHER + static_cast<std::uint8_t>(r.id % 4) : colour::FEATHER + 9 + static_cast<std::uint8_t>(r.id % 8);
    c.ball(w / 2, h / 2 + 1, w / 3, h / 3, feather, 3);
    c.ellipse(w - w / 4, h / 3, w / 7 + 1, w / 7 + 1, feather);
    c.set(w - w / 4 + 1, h / 3 - 1, colour::BLACK);
    c.line(w - 3, h / 3, w - 1, h / 3 + 1, colour::ORANGE + 2);
    // Comes after the body so that the wing lies over it, one shade further up.
    c.triangle(w / 2 - 2, 1, w / 4, h / 2, feather + 1);  // raised wing
    c.rect(w / 2 - 1, h - h / 5, 1, h / 5, colour::ORANGE);
    return c.sprite();
}

vale_formats::Sprite reptile(const ObjectRecord& r) {
    const int w = 28 + r.food_need * 3, h = 10 + r.food_need;
    Canvas c(w, h, -w / 2, -h - 12);
    const std::uint8_t skin = r.id % 2 ? colour::GREEN + 1 : colour::BROWN + 3;
    c.ball(w / 2, h / 2 + 1, w / 3, h / 3 + 1, skin, 3);
    // The body begins at about w / 6, so the part of this line to the left of it shows as the
    // tail.
    c.line(2, h / 2 + 2, w / 4, h / 2 + 1, skin);
    c.ellipse(w - w / 7 - 1, h / 2, w / 8, h / 4 + 1, skin + 1);
    c.set(w - w / 8, h / 2 - 1, colour::BLACK);
    return c.sprite();
}

// Buildings cover their whole footprint: the drawing position is the front
// corner of the footprint.
vale_formats::Sprite building(const ObjectRecord& r) {
    const auto& body = std::get<ObjectBody::People>(r.body.value);
    // The first people byte is the footprint's side in tiles. Zero counts as one, since a side of
    // 0 would give a canvas with no width.
    const int side = std::max<int>(body.people_bytes[0], 1);
    const int fw = 80 * side, fh = 42 * side;
    const bool open_ground = r.id == 200 || r.id == s::PATH || r.id == s::BRIDGE || r.id == s::DIGGER;
    // Each tile of side adds 80 by 42 pixels of ground. With side 2 the ground is 160 by 84, the
    // wall 34 and the roof 26, so the canvas is 160 by 144. Open ground has neither wall nor roof
    // and its canvas ends at the diamond.
    const int wall = open_ground ? 0 : 14 + 10 * side, roof = open_ground ? 0 : 10 + 8 * side;
    Canvas c(fw, fh + wall + roof, -fw / 2, -(fh + wall + roof));
    const int top = wall + roof;
    // Footprint ground.
    c.diamond(fw / 2, top, fw / 2, fh / 2, [&](int u, int v) {
        if (r.code == 1) return colour::BROWN + 6;
        // Ground for kinds that may not stand on land: stripes along u - v. That difference can be
        // negative, and so can its remainder, so adding 2 and taking the remainder again folds it
        // to 0 or 1; -150 gives -1, then 1.
        if (r.terrain_mask & 2 && !(r.terrain_mask & 1)) return colour::BROWN + 4 + ((u - v) / 150 % 2 + 2) % 2;
        return colour::SAND + 3 + ((u + v + 2000) / 250) % 2;
    });
    if (open_ground) {
        if (r.id == s::DIGGER) c.ellipse(fw / 2, top + fh / 2, fw / 4, fh / 4, colour::WATER + 7);
        return c.sprite();
    }
    // A box of a little more than half the footprint, with a pitched roof.
    const int bw = fw * 5 / 8, bx = (fw - bw) / 2, by = top + fh / 2 - wall;
    const std::uint8_t wall_c = colour::WALL + static_cast<std::uint8_t>(r.id % 3);
    // The two halves of the front take neighbouring shades, so they read as two walls meeting at a
    // corner.
    c.rect(bx, by, bw / 2, wall + fh / 6, wall_c);
    c.rect(bx + bw / 2, by, bw - bw / 2, wall + fh / 6, wall_c + 1);
    c.rect(fw / 2 - 4, by + wall + fh / 6 - 12, 8, 12, colour::BROWN + 1);  // door
    for (int k = 0; k < 2; ++k) c.rect(bx + 6 + k * (bw - 18), by + 6, 6, 5, colour::WATER + 10);
    const std::uint8_t roof_c = r.code == 9 ? colour::GREEN + 2 : colour::ROOF + static_cast<std::uint8_t>(r.id % 5);
    // The roof overhangs the walls by four pixels on each side.
    c.triangle(fw / 2, by - roof, bw / 2 + 4, by, roof_c);
    // The mast fills the space between the canvas top and the roof's tip. by - roof works out to
    // fh / 2, which is 21 pixels for one tile.
    if (r.id == s::FIRE_TOWER) c.rect(fw / 2 - 2, 0, 4, by - roof, colour::RED + 1);
    return c.sprite();
}

vale_formats::Sprite small_object(const ObjectRecord& r) {
    Canvas c(34, 26, -17, -34);
    // Ids without a case end in the default, where 201 is the fire ring and everything else
    // becomes a table.
    switch (r.id) {
        case 173:  // bench
            c.rect(4, 12, 26, 4, colour::BROWN + 4);
            c.rect(4, 6, 26, 3, colour::BROWN + 3);
            c.rect(6, 16, 2, 6, colour::GREY + 1);
            c.rect(26, 16, 2, 6, colour::GREY + 1);
            break;
        case s::LITTER_BIN:
            c.rect(11, 6, 12, 18, colour::GREEN + 1);
            c.rect(10, 4, 14, 3, colour::GREY + 2);
            break;
        case 187:  // sign
            c.rect(16, 12, 2, 14, colour::BROWN + 1);
            c.rect(5, 2, 24, 11, colour::BROWN + 5);
            c.rect(8, 5, 18, 2, colour::WHITE);
            c.rect(8, 9, 12, 2, colour::WHITE);
            break;
        default:  // a picnic table or a campfire ring: a tabletop or stones around embers
            if (r.id == 201) {
                c.ellipse(17, 18, 14, 6, colour::GREY + 4);
                c.ellipse(17, 18, 9, 4, colour::BROWN);
                c.triangle(17, 6, 5, 18, colour::ORANGE + 2);
            } else {
                c.rect(3, 10, 28, 5, colour::BROWN + 5);
                c.rect(6, 15, 2, 8, colour::BROWN + 2);
                c.rect(26, 15, 2, 8, colour::BROWN + 2);
            }
            break;
    }
    return c.sprite();
}

// Disasters: litter, the dump, scorched ground under a fire, burnt ground and
// the aliens' pods.
vale_formats::Sprite hazard(const ObjectRecord& r) {
    if (r.id == s::DUMP) {
        const int fw = 320, fh = 168, heap = 50;
        Canvas c(fw, fh + heap, -fw / 2, -(fh + heap));
        c.diamond(fw / 2, heap, fw / 2, fh / 2, [](int u, int v) { return colour::BROWN + ((u * 7 + v * 13 + 4000) / 230) % 3; });
        c.ball(fw / 2, heap + fh / 2 - 20, fw / 3, fh / 3, colour::BROWN + 1, 4);
        // Steps of 37 and 23, wrapped to the heap's area, spread the scraps in a fixed pattern:
        // scrap 5 lands at (105, 91). The colour changes with every scrap and the shade after
        // every third.
        for (int k = 0; k < 40; ++k) {
            const auto scrap = static_cast<std::uint8_t>(colour::FLOWER + (k % 3) * 4 + 1 + 2 * (k / 3 % 2));
            c.rect(fw / 4 + (k * 37) % (fw / 2), heap + 10 + (k * 23) % (fh / 2), 4, 3, scrap);
        }
        return c.sprite();
    }
    // One tile of 80 by 42 with 30 rows of headroom, which the pod needs because it rises above
    // the tile.
    Canvas c(80, 42 + 30, -40, -72);
    switch (r.id) {
        case s::LITTER:
            for (int k = 0; k < 9; ++k) c.rect(22 + (k * 13) % 36, 44 + (k * 7) % 18, 3, 2, k % 3 ? colour::WHITE : colour::RED + 2);
            break;
        case s::ALIENS:
            c.ellipse(40, 56, 24, 9, colour::ALIEN);
            c.ball(40, 44, 14, 16, colour::ALIEN + 1, 5);
            c.ellipse(34, 38, 3, 3, colour::WHITE);
            break;
        default: {  // the fires' ground and burnt ground
            const bool burnt = r.id == s::BURNT_GROUND;
            // The explicit int lets -1 get through to diamond(), which skips negative colours; the
            // rim beyond 850 stays bare and the grass from look() shows there. Adding 1000 keeps x
            // and y from going negative, so the remainder is never negative either. About a fifth
            // of the pixels turn black: the centre gives 10000 % 97 = 9, which is below 20.
            c.diamond(40, 30, 40, 21, [&](int u, int v) -> int {
                if (std::abs(u) + std::abs(v) > 850) return -1;
                int x = u + 1000, y = v + 1000;
                return (x * 7 + y * 3) % 97 < 20 ? colour::BLACK : burnt ? colour::GREY + 1 : colour::BROWN;
            });
            break;
        }
    }
    return c.sprite();
}

// A kind's picture, and whether it needs the grass of its tile beneath it.
struct Look {
    vale_formats::Sprite picture;
    // Stays false when a look is built from a picture alone, as for animals and buildings.
    bool on_grass = false;
};

constexpr std::uint8_t LAND = 1;

Look look(const ObjectRecord& r, Season season) {
    // A plant of the shallows shows the water of its own tile, shore and all.
    const bool plant_on_land = (r.terrain_mask & LAND) != 0;
    // Each plant and animal category returns from the switch. Only People goes on to the tests
    // below, where the id range of the hazards is checked before any size.
    switch (r.category) {
        case ObjectCategory::Tree: return {tree(r, season), plant_on_land};
        case ObjectCategory::Shrub: return {shrub(r, season), plant_on_land};
        case ObjectCategory::Flower: return {r.code == 4 ? shrub(r, season) : flower(r, season), plant_on_land};
        // Animals are drawn over whatever ground they stand on.
        case ObjectCategory::Mammal: return {mammal(r)};
        case ObjectCategory::Bird: return {bird(r)};
        case ObjectCategory::Reptile: return {reptile(r)};
        case ObjectCategory::People: break;
    }
    // The dump covers its whole footprint. Alien pods get grass too: one look
    // serves every tile, and on land a bare tile would show black.
    if (r.id >= s::LITTER && r.id <= s::ALIENS) return {hazard(r), r.id != s::DUMP};
    const auto& body = std::get<ObjectBody::People>(r.body.value);
    // Small objects have a footprint byte of at most 1, a zero second byte and a code other than 1
    // and 7. Ids 172 and 201 are drawn small whatever those fields say.
    if (body.people_bytes[0] <= 1 && !body.people_bytes[1] && r.code != 1 && r.code != 7) return {small_object(r), true};
    if (r.id == 172 || r.id == 201) return {small_object(r), true};
    return {building(r)};
}

std::uint8_t card_colour(ObjectCategory c) {
    switch (c) {
        case ObjectCategory::Tree: return colour::GREEN;
        case ObjectCategory::Shrub: return colour::GREEN + 3;
        case ObjectCategory::Flower: return colour::FLOWER + 1;
        case ObjectCategory::People: return colour::BROWN + 2;
        case ObjectCategory::Mammal: return colour::FUR + 3;
        case ObjectCategory::Bird: return colour::FEATHER;
        case ObjectCategory::Reptile: return colour::RED;
    }
    // Reached only by a value outside the listed categories.
    return colour::GREY;
}

// A framed card in the category's colour with the kind's picture inside,
// upright as the card tray's slots are.
vale_formats::Sprite card(const ObjectRecord& r, const vale_formats::Sprite& picture) {
    constexpr int W = s::CARD_WIDTH, H = s::CARD_HEIGHT;
    Canvas c(W, H, 0, 0);
    c.rect(0, 0, W, H, colour::SAND + 7);
    c.border(3, card_colour(r.category));
    c.rect(3, H - 11, W - 6, 8, card_colour(r.category) + 2);
    // Leaves five pixels at the left, right and top and thirteen at the bottom, where the coloured
    // strip and the frame lie.
    const int room_w = W - 10, room_h = H - 18;
    // The picture shrinks by whole divisors until both sides fit: in a room 60 wide, a width of
    // 160 goes to 80 and then 53, so den ends at 3. Doubling applies only if twice the size fits,
    // and then den is still 1.
    int num = 1, den = 1;
    while (picture.width * num / den > room_w || picture.height * num / den > room_h) den += 1;
    if (picture.width * 2 <= room_w && picture.height * 2 <= room_h) num = 2;
    c.paste_scaled(picture, (W - picture.width * num / den) / 2, 5 + (room_h - picture.height * num / den) / 2, num, den);
    return c.sprite();
}

// Names the categories whose drawing routines take a season; other kinds get a single look.
bool seasonal(const ObjectRecord& r) { return r.category == ObjectCategory::Tree || r.category == ObjectCategory::Shrub || r.category == ObjectCategory::Flower; }

}  // namespace

void add_object_sprites(const Records& records, SpriteMap& out) {
    const vale_formats::Sprite grass = land_ground(0);
    // Takes the look by value so that its picture can be moved out when no grass is needed.
    // stacked() spans both pictures, so a tall tree is not cut to the tile.
    const auto placed = [&](Look l) { return l.on_grass ? stacked(grass, l.picture) : std::move(l.picture); };
    for (const ObjectRecord& r : records) {
        Look green = look(r, Season::Green);
        if (seasonal(r)) {
            // Conifers get no entry under AUTUMN_BASE at all, while their winter and dead looks
            // are still stored.
            const bool evergreen = r.category == ObjectCategory::Tree && conifer(r.name);
            // Evergreens keep their green look through the autumn.
            if (!evergreen) out[s::AUTUMN_BASE + r.id] = placed(look(r, Season::Autumn));
            out[s::WINTER_BASE + r.id] = placed(look(r, Season::Winter));
            out[s::DEAD_BASE + r.id] = placed(look(r, Season::Dead));
        }
        // Cards show the kind alone.
        if (has_card(r)) out[s::CARD_BASE + r.id] = card(r, green.picture);
        // Has to follow the card, because the move empties `green` and the card is drawn from its
        // picture.
        out[s::LOOK_BASE + r.id] = placed(std::move(green));
    }
}

}  // namespace vale_test::sample_game
