// The sample's prose: credits, identification trees, song hints, field-guide
// pages, letters, the advisor's step scripts and VERDALE.INI. The texts are made
// from the object table, so they name the sample's own kinds.

#include <algorithm>
#include <cctype>
#include <span>
#include <string>

#include <fmt/format.h>

#include "media.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/text_writers.hpp"

namespace vale_test::sample_game {

namespace {

using vale_formats::ObjectCategory;
using vale_formats::ObjectRecord;
namespace s = vale_test::sample;

// PDA_CATEGORIES, NOUNS and GENERA are parallel tables indexed by the same category number, 0 to
// 5. A category added or moved in one must be added or moved in the other two, and in the loops
// below that count to 6.
constexpr ObjectCategory PDA_CATEGORIES[] = {ObjectCategory::Tree,   ObjectCategory::Shrub, ObjectCategory::Flower,
                                             ObjectCategory::Mammal, ObjectCategory::Bird,  ObjectCategory::Reptile};
constexpr const char* NOUNS[] = {"tree", "shrub", "grass or flower", "mammal", "bird", "reptile or amphibian"};
constexpr const char* GENERA[] = {"Arbor", "Frutex", "Herba", "Mammalis", "Avis", "Reptilis"};

// Type numbers count from one while the records count from zero, so type 111 reads entry 110. Type
// 0 is not valid here: the unsigned subtraction would wrap to a huge index. The result refers into
// `records` and is not a copy.
const std::string& name_of(const Records& records, std::uint16_t type) { return records.at(type - 1u).name; }

// ---- Identification trees: the species in the order of their names; each
// question halves those left by asking where the name stands, and shows the
// small picture of a species from each half.

class TreeBuilder {
public:
    explicit TreeBuilder(unsigned category) : category_(category) {}

    // Writes the subtree for `species` and calls itself for each half. `path` holds one digit per
    // answer given so far, '0' for the first half and '1' for the second, so the root is the empty
    // string and "01" is two answers down. `species` must hold at least one entry and be sorted by
    // name, since the answer texts are ranges of names. `chosen` is the answer text that led here;
    // the root and the leaves do not use it.
    void node(const std::string& path, std::span<const ObjectRecord* const> species, const std::string& chosen) {
        if (species.size() == 1) {
            // A category with a single species makes the root itself a leaf. There is no earlier
            // question then, so the sentence ends after the name.
            const std::string back = path.empty() ? "" : fmt::format(" {} or {}.", tree_mark("Go back", true, depth(path)),
                                                                     tree_mark("start over", false, 1));
            writer_.species(path, fmt::format("It must be the {}.{}", species[0]->name, back), species[0]->name,
                            species[0]->id);
            return;
        }
        // Rounding up gives the odd species to the first half: five split into three and two. From
        // two species upward both halves are non-empty and smaller than the whole, which is what
        // ends the recursion.
        const std::size_t half = (species.size() + 1) / 2;
        const auto left = species.first(half), right = species.subspan(half);
        // Each answer shows the species in the middle of its half: entry 1 of three, and also
        // entry 1 of two. The picture number is that species' id on top of the answer picture
        // base.
        const vale_formats::Answer answers[] = {
            {range(left), s::ANSWER_PICTURE_BASE + left[left.size() / 2]->id},
            {range(right), s::ANSWER_PICTURE_BASE + right[right.size() / 2]->id},
        };
        std::string statement = fmt::format("Look closely at this {}.", NOUNS[category_]);
        // Below the root the opening sentence repeats the answer just taken, which the parent
        // passed down as `chosen`.
        if (!path.empty()) statement = fmt::format("You chose {}.", tree_mark(chosen, true, depth(path)));
        // At one answer deep the parent already is the root, so the separate way to the start
        // appears only from the second answer on.
        if (path.size() >= 2) statement += fmt::format(" {}.", tree_mark("Start over", false, 1));
        // The wording alternates with depth: the root and every even level ask the first question,
        // odd levels the second.
        const char* question =
            path.size() % 2 == 0 ? "Where does its name stand in the field guide?" : "Which part of the guide is it in?";
        writer_.question(path, statement, question, answers[0], answers[1]);
        // A question is written before its children, and the whole first half before the second.
        // The digit appended here must agree with the order of `answers`.
        node(path + '0', left, answers[0].text);
        node(path + '1', right, answers[1].text);
    }

    Bytes bytes() const { return writer_.bytes(); }

private:
    static std::uint32_t depth(const std::string& path) { return static_cast<std::uint32_t>(path.size()); }
    // Labels a half by its first and last names, which is only a true range because call_texts()
    // sorts the species first. A single species is labelled by its name alone.
    static std::string range(std::span<const ObjectRecord* const> species) {
        if (species.size() == 1) return species[0]->name;
        return fmt::format("{} to {}", species.front()->name, species.back()->name);
    }

    unsigned category_;
    TreeWriter writer_;
};

// The two lists have lengths 6 and 5, which share no factor, so a sentence repeats only after 30
// birds. Index 7 takes sound 1 and place 2: "Listen for a rapid, dry trill over the water."
std::string song_hint(std::size_t bird_index) {
    constexpr const char* SOUNDS[] = {"a clear, rising whistle", "a rapid, dry trill",     "a soft, falling coo",
                                      "a loud, ringing call",    "a sweet, bubbling warble", "a harsh, scolding chatter"};
    constexpr const char* PLACES[] = {"at dawn", "from the treetops", "over the water", "from the meadow", "at dusk"};
    return fmt::format("Listen for {} {}.", SOUNDS[bird_index % 6], PLACES[bird_index % 5]);
}

// Reads the lowest three bits of the mask and ignores the rest. A mask of 5 has bits 0 and 2 set
// and gives "on land and in deep water"; a mask with none of the three gives the fallback text.
std::string habitat(std::uint8_t terrain_mask) {
    constexpr const char* PLACES[] = {"on land", "in shallow water", "in deep water"};
    std::string out;
    for (unsigned bit = 0; bit < 3; ++bit)
        if (terrain_mask & (1u << bit)) out += (out.empty() ? "" : " and ") + std::string(PLACES[bit]);
    return out.empty() ? "nowhere in particular" : out;
}

// Makes a mock Latin epithet by dropping all but the letters and lowering their case, so "Red Fox"
// would become "redfoxensis". The casts to unsigned char matter because the cctype functions are
// undefined for negative values.
std::string epithet(const std::string& name) {
    std::string out;
    for (char c : name)
        if (std::isalpha(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out + "ensis";
}

// ---- Letters.

vale_formats::Email mail(std::string sender, std::string subject, std::string body, std::vector<std::string> rest = {}) {
    return {std::move(sender), std::move(subject), std::move(body), std::move(rest), false};
}

// Kinds whose letter asks the ranger a yes-or-no question.
bool asks_question(unsigned kind) {
    // This list is kept apart from the texts in letter(), and emails() sets the question flag from
    // it. A letter reworded to ask something, or to stop asking, needs its kind changed here too.
    return kind <= 8 || kind == 36 || kind == 38 || kind == 39 || kind == 41 || kind == 42 || kind == 44 ||
           kind == 63 || kind == 72;
}

// Picks the text by the first test that matches, so the order of the tests counts: narrow kinds
// stand before the wide ranges that contain them. Kinds no test claims fall through to the
// visitor's note at the end.
vale_formats::Email letter(unsigned kind, const Records& records) {
    const std::string HQ = "Park Service Headquarters";
    if (kind <= 8) {
        // The three tables are indexed by kind, 0 to 8. Kind 4 has an empty group name because its
        // letter is about rabbits; it still takes its count and amount from here, 40 animals for
        // $400.
        constexpr const char* GROUPS[] = {"A scout troop",  "A school",           "A bird-watching club",
                                          "A family",       "",                   "A tour company",
                                          "A college class", "A nature festival", "A photography club"};
        constexpr unsigned COUNT[] = {8, 16, 13, 4, 40, 40, 32, 100, 8};
        constexpr unsigned AMOUNT[] = {200, 500, 300, 300, 400, 800, 500, 2000, 200};
        // This has to come before the general booking letter, which would otherwise start with the
        // empty group name.
        if (kind == 4)
            return mail("Valley Farm", "Rabbits need a home",
                        fmt::format("We have {} {}s and will pay ${} if your park takes them in.", COUNT[kind],
                                    name_of(records, 111), AMOUNT[kind]),
                        {"Shall we bring them to your ranger station?"});
        return mail("Visitor Bookings", "A group would like to visit",
                    fmt::format("{} of {} would like to visit your park and will pay ${}.", GROUPS[kind], COUNT[kind],
                                AMOUNT[kind]),
                    {"Shall we send them to your ranger station?"});
    }
    if (kind >= 16 && kind <= 19)
        return mail("Wildlife Survey", "Species are vanishing",
                    fmt::format("Our count found species that have vanished from your park (report {}).", kind - 15),
                    {"Plant what they eat, and keep their hunters in check."});
    if (kind >= 20 && kind <= 23)
        return mail("Field Guide Club", "Who lives in your park?",
                    fmt::format("Many species in your park are not identified yet (reminder {}).", kind - 19),
                    {"The identification game on your computer will help."});
    if (kind >= 24 && kind <= 33) {
        // Both tables are indexed by kind - 24. An empty class means a plain cash award, any other
        // a promotion with a bonus: kind 24 is an award of $1000, kind 26 a promotion to Duck
        // ranger with $2500.
        constexpr unsigned AWARD[] = {1000, 1000, 2500, 2500, 5000, 5000, 10000, 10000, 25000, 25000};
        constexpr const char* CLASS[] = {"", "", "Duck", "Duck", "", "Owl", "Wolf", "Wolf", "Elk", "Elk"};
        const unsigned award = AWARD[kind - 24];
        if (CLASS[kind - 24][0] == '\0')
            return mail("Conservation Society", "An award for your park",
                        fmt::format("Your park has earned an award of ${}.", award), {"Congratulations!"});
        return mail(HQ, fmt::format("You are now a {} ranger", CLASS[kind - 24]),
                    fmt::format("Well done! You have been promoted to {} ranger, with a bonus of ${}.",
                                CLASS[kind - 24], award),
                    {"Keep up the good work."});
    }
    if (kind == 36 || kind == 38 || kind == 39 || kind == 41 || kind == 44) {
        // Maps each offer to the plant given away. The last branch catches whatever is left, here
        // kind 44, so a kind added to the condition above would silently offer type 96 unless it
        // gets its own branch.
        const std::uint16_t type = kind == 36 ? 48 : kind == 38 ? 115 : kind == 39 ? 6 : kind == 41 ? 39 : 96;
        return mail("Greenleaf Nursery", fmt::format("Free {}", name_of(records, type)),
                    fmt::format("We can give your park 40 {} for free.", name_of(records, type)),
                    {"Would you like them?"});
    }
    if (kind == 42)
        return mail("Friends of the Park", "Our newsletter", "Would you like to receive our monthly newsletter?");
    if (kind == 53)
        return mail("Park Visitors", "Too crowded", "The trails were so crowded we could hardly see any animals.");
    if (kind == 54)
        return mail("Botanical Garden", "Plants that suit your climate",
                    "Many of your plants do not suit the park's climate. Choose kinds that like it there.");
    if (kind == 55 || kind == 58)
        return mail("Park Visitors", "Nowhere to sit", "Please put up more benches along the trails.");
    if (kind == 57)
        return mail("Park Visitors", "Litter everywhere", "There is litter everywhere. Please put up more bins.");
    // Takes what the tests above left of this range, such as 37, 40 and 43. Moved higher, it would
    // replace the offers, the newsletter and the complaints with tips. Kind 37 becomes tip 2.
    if (kind >= 36 && kind <= 58)
        return mail("Ranger Academy", fmt::format("Ranger tip {}", kind - 35),
                    "A park with many different plants and animals draws the most visitors.");
    if (kind == 59 || kind == 61 || kind == 62)
        return mail("Fire Department", "About the fire",
                    "The fire is out. Fire lookouts help us find fires before they spread.");
    if (kind == 63)
        return mail("Greenleaf Nursery", fmt::format("No more free {}", name_of(records, 95)),
                    fmt::format("Shall we stop sending your park free {}?", name_of(records, 95)));
    if (kind == 65 || kind == 66)
        return mail("Agricultural Office", "Kudzu", "Kudzu grows fast and smothers everything. Clear it early.");
    if (kind == 67 || kind == 68)
        return mail("Sanitation Department", "The garbage dump",
                    "Someone dumped garbage in your park. Animals that eat it fall ill.");
    if (kind == 72)
        return mail("Film Studio", "Filming in your park", "May we film in your park? We would pay $80.");
    if (kind >= 85 && kind <= 87)
        return mail("Valley Bird Club", "Thank you for the birds",
                    fmt::format("Our members loved the birds of your park. Please accept a gift (note {}).", kind - 84));
    // The number is unsigned, so it is only sensible from kind 69 on, which becomes note 1.
    // Smaller kinds without a text of their own, such as 60 and 64, are held back by mail_kind().
    return mail("Park Visitors", fmt::format("A note from a visitor ({})", kind - 68),
                fmt::format("We enjoyed our walk very much and saw {}.", kind % 2 == 0 ? "many birds" : "deer and foxes"),
                {"We will come again."});
}

bool mail_kind(unsigned kind) {
    // The kinds that have a letter at all. The gaps are 9 to 15, 34, 35, 60 and 64; emails()
    // writes no entry for them.
    return kind <= 8 || (kind >= 16 && kind <= 33) || (kind >= 36 && kind <= 59) || (kind >= 61 && kind <= 63) ||
           (kind >= 65 && kind <= 102);
}

// ---- Step scripts.

void add_range(std::vector<std::uint32_t>& out, std::uint32_t first, std::uint32_t last) {
    // Both ends are included, and a `first` above `last` adds nothing.
    for (std::uint32_t id = first; id <= last; ++id) out.push_back(id);
}

// The lines the program also carries for its fillers; the data holds the same.
constexpr const char* FILLER_MOUTH_SCRIPTS[] = {
    "R0,R3,R4,R0,W1,R4,R1,R3,R4,R3,R4,R3,R1,R4,E",
    "R3,R0,R4,R1,R4,R0,R4,R3,R4,E",
    "R0,R1,R4,R0,W2,R4,E",
    "R4,R0,R3,R4,R1,R3,R4,R0,R3,W1,R4,E",
    "R0,W1,R4,R0,W1,R3,R4,R3,R0,W1,R4,E",
    "R1,W1,R0,R4,R3,W3,R0,W1,R4,W2,R0,W1,R1,R4,E",
    "R0,W1,R4,R3,R4,R3,W2,R4,E",
    "R1,R0,R4,W1,R1,R4,R3,R0,R4,E",
    "R0,R3,W4,R0,R1,R4,E",
    "R0,W1,R4,R3,R0,R1,R4,R1,R0,R4,R3,R4,R1,W1,R4,E",
    "R1,W1,R4,R0,R4,W1,R1,W1,R4,R1,R4,R3,W1,R4,E",
    "R6,W2,R9,W1,R0,R3,R4,R0,R4,R1,R4,R1,R4,R1,R0,R4,E",
    "R0,R4,W1,R0,R4,R1,R4,R1,R4,R3,R4,W1,R1,W1,R4,E",
    "R1,W3,R4,W1,R0,R4,W1,R3,R4,R0,R4,R1,R4,W1,R3,R4,R3,W1,R4,E",
};
// Filler k gets the id 6000 + k, so the fourteen scripts take 6000 to 6013. Advice line ids must
// stay out of that span, or the fillers, which are stored later, would overwrite them.
constexpr std::uint32_t FIRST_FILLER = 6000;
constexpr const char* FILLER_GESTURE_SCRIPT = "R1,W99,R1,W99,R1,W99,R1,W99,E";

// A few mouth shapes a step, about as long as the line's voice.
std::string mouth_script(std::uint32_t line) {
    constexpr int SHAPES[] = {0, 3, 4, 1, 4, 3, 0, 2};
    std::string out;
    const unsigned steps = 2 + line % 3;
    for (unsigned k = 0; k < steps; ++k) {
        out += fmt::format("R{},", SHAPES[(line + 3 * k) % 8]);
        if (k % 2 == 1) out += "W1,";
    }
    return out + "E";
}

std::string gesture_script(std::uint32_t line) {
    // Five scripts are dealt out in turn, so lines whose ids differ by a multiple of five share
    // one.
    constexpr const char* SCRIPTS[] = {"S0,W1,E", "R1,W2,S3,E", "S4,E", "S2,W3,S5,E", "R0,W1,S1,W2,E"};
    return SCRIPTS[line % 5];
}

}  // namespace

// Lists the kinds of one category that have a card, in table order and not by name. The pointers
// lead into `records`, which must outlive the result and not be changed meanwhile. `pda_category`
// must be below 6.
std::vector<const ObjectRecord*> pda_species(const Records& records, unsigned pda_category) {
    std::vector<const ObjectRecord*> out;
    for (const ObjectRecord& r : records)
        if (r.category == PDA_CATEGORIES[pda_category] && has_card(r)) out.push_back(&r);
    return out;
}

// Credits go under id 0, the identification tree of category c under 14000 + c, and a bird's song
// hint under 15000 plus its object id.
ResourceMap call_texts(const Records& records) {
    ResourceMap out;
    out[0] = write_credits({{
        "Verdale",
        "A park-building game",
        "",
        "Made by",
        "The Verdale team",
        "",
        "Sample data",
        "Every picture, sound and text of this sample",
        "was generated for testing.",
        "",
        "",
        "Thanks for playing!",
    }});
    for (unsigned c = 0; c < 6; ++c) {
        auto species = pda_species(records, c);
        // TreeBuilder needs this order for its name ranges. The comparison looks at the names
        // behind the pointers, and kinds with equal names keep their table order.
        std::stable_sort(species.begin(), species.end(),
                         [](const ObjectRecord* a, const ObjectRecord* b) { return a->name < b->name; });
        // A new builder for each category keeps the nodes of one tree out of the next, as the
        // writer gathers whatever it is given.
        TreeBuilder tree(c);
        tree.node("", species, "");
        out[14000 + c] = tree.bytes();
    }
    // Category 4 is the birds. The hint depends on a bird's position in this list, so a bird
    // inserted into the table changes the hints of those after it. The silent bird still uses up
    // its position.
    const auto birds = pda_species(records, 4);
    for (std::size_t i = 0; i < birds.size(); ++i) {
        const std::string hint =
            birds[i]->id == s::SILENT_BIRD ? "It has no song; it only hisses and grunts." : song_hint(i);
        out[15000 + birds[i]->id] = write_call_text({hint});
    }
    return out;
}

ResourceMap encyclopedia_pages(const Records& records) {
    ResourceMap out;
    for (unsigned c = 0; c < 6; ++c)
        for (const ObjectRecord* r : pda_species(records, c)) {
            // Null for kinds that have no plant part; the notes below then give 0 degrees.
            const auto* plant = r->body.plant_part();
            vale_formats::EncyclopediaPage page;
            page.name = r->name;
            page.scientific_name = fmt::format("{} {}", GENERA[c], epithet(r->name));
            page.description = fmt::format("The {} is sold for ${} a card.\n\nIt lives {}.", r->name, r->price,
                                           habitat(r->terrain_mask));
            page.notes = fmt::format("It needs warmth of at least {} degrees and lives for about {} periods.",
                                     plant ? plant->min_temperature : 0, r->lifespan);
            page.list = {fmt::format("Category: {}", NOUNS[c]),
                         {fmt::format("Price: ${}", r->price), fmt::format("Health: {}", r->max_health)}};
            out[13000 + r->id] = write_encyclopedia_page(page);
        }
    return out;
}

ResourceMap emails(const Records& records) {
    ResourceMap out;
    for (unsigned kind = 0; kind <= 102; ++kind) {
        if (!mail_kind(kind)) continue;
        vale_formats::Email e = letter(kind, records);
        // letter() leaves this flag false in every case, so it has to be set before the letter is
        // written.
        e.question = asks_question(kind);
        out[16000 + kind] = write_email(e);
    }
    return out;
}

// The one list behind both mouth_scripts() and gesture_scripts(), so that every advice line has a
// script of each sort. Numbers skipped between the ranges, such as 1403, 2403 and 8015, get
// neither.
std::vector<std::uint32_t> advice_line_ids() {
    std::vector<std::uint32_t> out;
    add_range(out, 1400, 1402);
    add_range(out, 1404, 1406);
    add_range(out, 2000, 2004);
    add_range(out, 2100, 2111);
    add_range(out, 2114, 2116);
    add_range(out, 2400, 2402);
    add_range(out, 2404, 2408);
    out.push_back(2500);
    add_range(out, 2605, 2607);
    add_range(out, 2700, 2702);
    add_range(out, 2704, 2705);
    add_range(out, 5000, 5004);
    add_range(out, 7000, 7005);
    add_range(out, 8000, 8014);
    add_range(out, 8016, 8034);
    return out;
}

ResourceMap mouth_scripts() {
    ResourceMap out;
    for (std::uint32_t line : advice_line_ids()) out[line] = text_file({mouth_script(line)});
    for (std::uint32_t k = 0; k < std::size(FILLER_MOUTH_SCRIPTS); ++k)
        out[FIRST_FILLER + k] = text_file({FILLER_MOUTH_SCRIPTS[k]});
    return out;
}

ResourceMap gesture_scripts() {
    ResourceMap out;
    for (std::uint32_t line : advice_line_ids()) out[line] = text_file({gesture_script(line)});
    // Counts over the mouth scripts on purpose: each filler needs a gesture entry under the same
    // id, though all of them share one text.
    for (std::uint32_t k = 0; k < std::size(FILLER_MOUTH_SCRIPTS); ++k)
        out[FIRST_FILLER + k] = text_file({FILLER_GESTURE_SCRIPT});
    return out;
}

Bytes game_ini() {
    // Both sections use the key `path`, so only the section a pair follows tells the two apart;
    // keep each pair directly after its own section.
    IniWriter ini;
    ini.line("; Verdale game settings")
        .section("smacker")
        .pair("path", fmt::format("\"{}\"", s::VIDEO_DIR))
        .line("")
        .section("TUTORIAL")
        .pair("path", s::TUTORIAL_PATH);
    return ini.bytes();
}

}  // namespace vale_test::sample_game
