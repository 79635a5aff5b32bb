// Animation definitions of the visitor, the animals, the visitor facilities
// and the fires, and the frames they name.

#include "canvas.hpp"
#include "parts.hpp"
#include "vale_test/sample_game.hpp"

namespace vale_test::sample_game {

namespace {

using vale_formats::AnimationDef;
using vale_formats::FrameList;
using vale_formats::ObjectBody;
using vale_formats::ObjectCategory;
using vale_formats::ObjectRecord;
namespace s = vale_test::sample;

// Both ends belong to the range, so 0 and 3 name four frames.
FrameList frames(std::uint32_t first, std::uint32_t last) { return {{first, last}}; }

// Definitions lie 50 ids apart: kind 3 gets 30150. Kind 0 is the visitor, who has no object
// record. Both functions below find a definition through this formula.
std::uint32_t def_id(std::uint32_t kind) { return 30000 + 50 * kind; }

// Records with another body give a null pointer, which has to be ruled out before the bytes are
// read.
bool is_facility(const ObjectRecord& r) {
    const auto* body = r.body.get<ObjectBody::People>();
    return body && body->people_bytes[1] != 0 && r.code != 1;
}

bool is_fire(const ObjectRecord& r) { return r.id >= s::FIRE && r.id < s::FIRE + 3; }

// Frame numbers shared by every animal: two steps towards the viewer, two
// away, and eight for turning (two per quarter).
constexpr std::uint32_t TOWARD = 0, AWAY = 2, TURN = 4, TURN_FRAMES = 8;
// The visitor walks with four frames each way.
constexpr std::uint32_t VISITOR_TOWARD = 0, VISITOR_AWAY = 4, VISITOR_TURN = 8;
// Facilities: someone going in, staying, and coming out.
constexpr std::uint32_t ENTER = 0, STAY = 3, LEAVE = 6;

// A walking figure, front or back, with its legs apart in odd frames.
vale_formats::Sprite visitor(bool front, int step) {
    Canvas c(14, 34, -7, -36);
    // In odd steps each leg moves one pixel outwards, from 4 and 7 to 3 and 8.
    const int spread = step % 2 ? 2 : 0;
    c.rect(4 - spread / 2, 22, 3, 12, colour::TROUSERS_DARK);
    c.rect(7 + spread / 2, 22, 3, 12, colour::TROUSERS);
    c.rect(2, 11, 10, 12, colour::SHIRT);
    c.rect(2, 11, 3, 12, colour::SHIRT_DARK);
    c.rect(9, 11, 3, 12, colour::SHIRT_LIGHT);
    c.ellipse(7, 6, 4, 5, front ? colour::SKIN : colour::BROWN + 2);
    if (front) {
        c.set(5, 6, colour::BLACK);
        c.set(9, 6, colour::BLACK);
        c.set(7, 8, colour::SKIN_DARK);
    }
    c.rect(3, 1, 9, 2, colour::HAT);
    // The hand is drawn two pixels lower in odd steps, in time with the legs.
    c.rect(2, 12 + (step % 2) * 2, 1, 7, colour::SKIN_LIGHT);
    return c.sprite();
}

// The kind's own look with a little movement: legs or wings alternate, and
// the back view is darker.
vale_formats::Sprite animal_frame(const vale_formats::Sprite& look, bool front, int step) {
    vale_formats::Sprite f = look;
    const int w = f.width, h = f.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto at = static_cast<std::size_t>(y * w + x);
            if (!f.mask[at]) continue;
            // Colours 11 to 245 move down by one index; those at either end of the palette keep
            // theirs.
            if (!front && f.pixels[at] > 10 && f.pixels[at] < 246) f.pixels[at] = static_cast<std::uint8_t>(f.pixels[at] - 1);
            // Every other frame lifts the bottom rows by shifting them sideways.
            if (step % 2 && y >= h * 3 / 4 && x + 1 < w) {
                // Going left to right, each pixel takes its right neighbour before that one is
                // changed, so the row moves by one pixel instead of smearing. For a height of 20
                // this concerns rows 15 to 19.
                f.pixels[at] = f.pixels[at + 1];
                f.mask[at] = f.mask[at + 1];
            }
        }
    return f;
}

// A visitor's head and shoulders in the door, in the colours that each
// visitor's variant replaces.
vale_formats::Sprite facility_frame(int phase, int step) {
    // The last argument falls by 2 with each step, from -30 to -34. Phases 2 and 3 look the same;
    // only phase 1 has the lighter shirt.
    Canvas c(16, 16, -8, -30 - 2 * step);
    c.rect(3, 8, 10, 8, phase == 1 ? colour::SHIRT_LIGHT : colour::SHIRT);
    c.rect(3, 8, 3, 8, colour::SHIRT_DARK);
    c.ellipse(8, 4, 4, 4, colour::SKIN);
    c.rect(4, 0, 8, 2, colour::HAT);
    return c.sprite();
}

vale_formats::Sprite flame(int step) {
    Canvas c(40, 44, -20, -56);
    for (int k = 0; k < 4; ++k) {
        // Each tongue sways by at most one pixel and is 20 to 40 high. Step 1 of tongue 2 has its
        // centre at 23 and a height of 40. Over five steps a tongue takes each of the five heights
        // once.
        int cx = 6 + k * 9 + (step + k) % 3 - 1, height = 20 + ((step * 7 + k * 11) % 5) * 5;
        c.triangle(cx, 44 - height, 5, 43, colour::RED + 1);
        c.triangle(cx, 44 - height * 2 / 3, 3, 43, colour::ORANGE + 2);
        c.triangle(cx, 44 - height / 3, 1, 43, colour::FLOWER + 10);
    }
    return c.sprite();
}

}  // namespace

// Gives a definition to the visitor and to records that are animals, facilities or fires; other
// records get none. The frame numbers named here must be the ones that add_animation_frames draws.
std::map<std::uint32_t, AnimationDef> animation_defs(const Records& records) {
    std::map<std::uint32_t, AnimationDef> out;

    AnimationDef walker;
    walker.base_id = frame_base(0);
    walker.speed = 3;
    walker.toward_frames = frames(VISITOR_TOWARD, VISITOR_TOWARD + 3);
    walker.away_frames = frames(VISITOR_AWAY, VISITOR_AWAY + 3);
    walker.turn_frames = frames(VISITOR_TURN, VISITOR_TURN + 7);
    out[def_id(0)] = walker;

    for (const ObjectRecord& r : records) {
        AnimationDef def;
        def.base_id = frame_base(r.id);
        // Counts on the animal categories coming last in the enumeration, from Mammal onwards.
        if (r.category >= ObjectCategory::Mammal) {
            // Birds get 4, other animals with the top category bit 6, and the rest 2 to 4 by id:
            // id 10 gives 3.
            def.speed = r.category == ObjectCategory::Bird ? 4 : (r.category_byte & 0x80) ? 6 : 2 + r.id % 3;
            def.toward_frames = frames(TOWARD, TOWARD + 1);
            // Water birds that only paddle about show no back view.
            if (!(r.category == ObjectCategory::Bird && r.id >= s::BIRD_WITHOUT_AWAY && r.id <= s::BIRD_WITHOUT_AWAY + 1))
                def.away_frames = frames(AWAY, AWAY + 1);
            def.turn_frames = frames(TURN, TURN + TURN_FRAMES - 1);
        } else if (is_facility(r)) {
            def.building = true;
            def.toward_frames = frames(ENTER, ENTER + 2);
            def.loop_frames = frames(STAY, STAY + 2);
            def.away_frames = frames(LEAVE, LEAVE + 2);
            def.llinger = 3;
            def.entry_tile = vale_formats::XyPair{0, 1};
            def.exit_tile = vale_formats::XyPair{0, 1};
        } else if (is_fire(r)) {
            def.building = true;
            // Five frames, 0 to 4, matching the five flames drawn for each fire.
            def.loop_frames = frames(0, 4);
        } else {
            continue;
        }
        out[def_id(r.id)] = std::move(def);
    }
    return out;
}

// Adds the frames that the definitions refer to. The map must already hold the look of each animal
// that has a definition, because at() throws when it is missing.
void add_animation_frames(const Records& records, const std::map<std::uint32_t, AnimationDef>& defs,
                          SpriteMap& out) {
    for (std::uint32_t k = 0; k < 4; ++k) {
        out[frame_base(0) + VISITOR_TOWARD + k] = visitor(true, static_cast<int>(k));
        out[frame_base(0) + VISITOR_AWAY + k] = visitor(false, static_cast<int>(k));
    }
    // Front and back alternate every two frames: 0, 1, 4 and 5 show the front, 2, 3, 6 and 7 the
    // back.
    for (std::uint32_t k = 0; k < 8; ++k) out[frame_base(0) + VISITOR_TURN + k] = visitor(k / 2 % 2 == 0, static_cast<int>(k));

    for (const ObjectRecord& r : records) {
        auto def = defs.find(def_id(r.id));
        if (def == defs.end()) continue;
        const std::uint32_t base = def->second.base_id;
        if (r.category >= ObjectCategory::Mammal) {
            const vale_formats::Sprite& look = out.at(sample::LOOK_BASE + r.id);
            for (std::uint32_t k = 0; k < 2; ++k) {
                out[base + TOWARD + k] = animal_frame(look, true, static_cast<int>(k));
                // Without away frames in the definition none are drawn, so the map holds no back
                // view that nothing names.
                if (def->second.away_frames) out[base + AWAY + k] = animal_frame(look, false, static_cast<int>(k));
            }
            for (std::uint32_t k = 0; k < TURN_FRAMES; ++k)
                out[base + TURN + k] = animal_frame(look, k / 2 % 2 == 0, static_cast<int>(k));
        } else if (is_fire(r)) {
            for (std::uint32_t k = 0; k < 5; ++k) out[base + k] = flame(static_cast<int>(k));
        } else {
            // Definitions exist only for animals, fires and facilities, so what arrives here is a
            // facility, with frames 0 to 2 going in, 3 to 5 staying and 6 to 8 coming out.
            for (std::uint32_t k = 0; k < 3; ++k) {
                out[base + ENTER + k] = facility_frame(1, static_cast<int>(k));
                out[base + STAY + k] = facility_frame(2, static_cast<int>(k));
                out[base + LEAVE + k] = facility_frame(3, static_cast<int>(k));
            }
        }
    }
}

}  // namespace vale_test::sample_game
