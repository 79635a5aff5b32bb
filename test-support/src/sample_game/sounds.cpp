// The sample's sounds: short triangle-wave tones. Each sound has a pitch made
// from its id and a length of its own, so that no two are alike and a test (or
// a listener) can tell which one played. Effects are single tones, remarks and
// the advisor's lines a few syllables, songs a run of chirps.

#include <algorithm>
#include <span>

#include "media.hpp"
#include "vale_test/dwd_writer.hpp"
#include "vale_test/sample_game.hpp"

namespace vale_test::sample_game {

namespace {

namespace s = vale_test::sample;

constexpr std::uint16_t RATE = 11025;

// A note of `period` frames a cycle; a period of 0 is a rest.
struct Note {
    std::uint32_t period;
    std::uint32_t frames;
};

std::vector<std::int16_t> render(std::span<const Note> notes, int volume_percent) {
    std::vector<std::int16_t> out;
    std::size_t total = 0;
    for (const Note& n : notes) total += n.frames;
    out.reserve(total);
    for (const Note& n : notes) {
        if (n.period == 0) {
            out.insert(out.end(), n.frames, 0);
            continue;
        }
        const std::vector<std::int16_t> tone = tone_i16(n.frames, 1, n.period);
        // Notes swell in and die away, so they start and end without a click.
        const std::uint32_t fade = std::min<std::uint32_t>(64, n.frames / 2);
        for (std::uint32_t i = 0; i < n.frames; ++i) {
            std::int32_t v = tone[i] * volume_percent / 100;
            const std::uint32_t edge = std::min(i, n.frames - 1 - i);
            if (edge < fade) v = v * static_cast<std::int32_t>(edge) / static_cast<std::int32_t>(fade);
            out.push_back(static_cast<std::int16_t>(v));
        }
    }
    return out;
}

// The edition's 8-bit samples are signed.
Bytes dwd8(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(samples.size());
    for (std::int16_t v : samples) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(v >> 8)));
    return write_dwd(dwd_8bit(bytes, RATE));
}

Bytes dwd16(const std::vector<std::int16_t>& samples) { return write_dwd(dwd_16bit(samples, RATE)); }

// Between 10 and 62 frames a cycle: about 180 to 1100 Hz.
std::uint32_t pitch(std::uint32_t id, std::uint32_t salt = 0) { return 10 + (id * 37 + salt * 11) % 53; }

// Hands out the lengths: every sound gets `ordinal` frames more than the one
// before it, which keeps any two of them apart.
class Bank {
public:
    std::uint32_t next() { return 2 * ordinal_++; }
    void add(std::uint32_t id, const std::vector<Note>& notes, bool wide = false) {
        const auto samples = render(notes, 60);
        out_[id] = wide ? dwd16(samples) : dwd8(samples);
    }
    // Syllables of about 0.06 s with short breaths between them.
    void speech(std::uint32_t id, unsigned syllables, std::uint32_t base_period, bool wide = false) {
        std::vector<Note> notes;
        for (unsigned k = 0; k < syllables; ++k) {
            if (k > 0) notes.push_back({0, 160});
            notes.push_back({base_period + (id + 5 * k) % 9, 650});
        }
        notes.back().frames += next();
        add(id, notes, wide);
    }
    ResourceMap take() { return std::move(out_); }

private:
    std::uint32_t ordinal_ = 0;
    ResourceMap out_;
};

}  // namespace

ResourceMap sounds(const Records& records) {
    Bank bank;
    // Visitors' remarks: four voices, from low to high.
    const std::uint32_t remarks[][2] = {{1000, 36}, {1100, 16}, {1200, 13}, {1300, 9}};
    for (std::uint32_t voice = 0; voice < 4; ++voice)
        for (std::uint32_t k = 0; k < remarks[voice][1]; ++k)
            bank.speech(remarks[voice][0] + k, 2, 44 - 9 * voice);
    // The fire's crackle, looped: low notes that jump about.
    bank.add(2005, {{57, 500}, {41, 300}, {62, 400}, {47, 500 + bank.next()}});
    // Alarms: two tones taking turns.
    for (std::uint32_t id = 4000; id <= 4003; ++id) {
        const std::uint32_t high = 8 + 2 * (id - 4000), low = high + 6;
        bank.add(id, {{high, 600}, {low, 600}, {high, 600}, {low, 600 + bank.next()}});
    }
    // The spoken promotion letters.
    for (std::uint32_t kind : {26u, 27u, 29u, 30u, 31u, 32u, 33u}) bank.speech(16000 + kind, 4, 30);
    for (std::uint32_t id = 20001; id <= 20085; ++id) bank.add(id, {{pitch(id), 1100 + bank.next()}});
    // Bird songs: runs of high chirps; mammal calls: two low notes.
    for (const auto* bird : pda_species(records, 4)) {
        if (bird->id == s::SILENT_BIRD) continue;
        std::vector<Note> notes;
        const unsigned chirps = 3 + bird->id % 3;
        for (unsigned k = 0; k < chirps; ++k) {
            if (k > 0) notes.push_back({0, 120});
            notes.push_back({6u + (bird->id * 7u + k * 5u) % 14u, 450});
        }
        notes.back().frames += bank.next();
        bank.add(21000 + bird->id, notes);
    }
    for (const auto* mammal : pda_species(records, 3))
        bank.add(21000 + mammal->id, {{40u + mammal->id % 30u, 900}, {0, 200}, {48u + mammal->id % 25u, 900 + bank.next()}});
    return bank.take();
}

ResourceMap voices(const Records& records) {
    Bank bank;
    // The lines the program speaks around every appearance, recorded wider.
    auto built_in = [&](std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t id = first; id <= last; ++id) bank.speech(id, 3, 24, true);
    };
    built_in(1000, 1004);  // peek calls
    built_in(1100, 1103);  // greetings
    built_in(1800, 1802);  // exit calls
    built_in(2200, 2203);  // farewells
    built_in(2703, 2703);  // the snack
    built_in(6000, 6013);  // fillers
    for (std::uint32_t line : advice_line_ids()) bank.speech(line, 2 + line % 3, 20);
    // The microphone's reports: the name of what was pointed at, then remarks
    // on its state.
    for (unsigned c = 0; c < 6; ++c)
        for (const auto* species : pda_species(records, c)) bank.speech(28000 + species->id, 2, 18);
    for (std::uint32_t id = 2900; id <= 2916; ++id)
        if (id < 2906 || id > 2908) bank.speech(id, 3, 22);
    for (std::uint32_t id = 3000; id <= 3037; ++id)
        if (id != 3008) bank.speech(id, 3, 26);
    return bank.take();
}

Bytes background_music() {
    constexpr std::uint16_t MUSIC_RATE = 22050;
    // An eighth of a second a note; the harmony a fifth below the tune.
    constexpr std::uint32_t TUNE[] = {84, 75, 67, 63, 67, 75, 84, 100};
    std::vector<Note> tune, harmony;
    for (std::uint32_t period : TUNE) {
        tune.push_back({period, MUSIC_RATE / 8});
        harmony.push_back({period * 3 / 2, MUSIC_RATE / 8});
    }
    const auto left = render(tune, 50), right = render(harmony, 40);
    std::vector<std::int16_t> stereo;
    for (std::size_t i = 0; i < left.size(); ++i) {
        stereo.push_back(left[i]);
        stereo.push_back(right[i]);
    }
    return write_dwd(dwd_16bit(stereo, MUSIC_RATE, 2));
}

}  // namespace vale_test::sample_game
