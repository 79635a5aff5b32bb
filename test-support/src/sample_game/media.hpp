#pragma once
// The texts, sounds and pictures of the sample game directory, and the saved
// park of the earlier edition that lies beside them.

#include <cstdint>
#include <map>
#include <string>

#include "parts.hpp"

namespace vale_test::sample_game {

// Resources of one kind by id, each as its file bytes.
using ResourceMap = std::map<std::uint32_t, Bytes>;

// The kinds that can be bought and found in the park, by PDA category 0..5
// (trees, shrubs, grasses and flowers, mammals, birds, reptiles and amphibians):
// every record of that object category with a card, in id order.
std::vector<const vale_formats::ObjectRecord*> pda_species(const Records& records, unsigned pda_category);

// Call texts: the credits (0), the identification trees (14000 + PDA category)
// and the song hints of the birds (15000 + type).
ResourceMap call_texts(const Records& records);
// Encyclopedia pages 13000 + type of every species.
ResourceMap encyclopedia_pages(const Records& records);
// Letters 16000 + kind for every kind the park's mail can bring.
ResourceMap emails(const Records& records);
// The advice lines the advisor can speak in an appearance.
std::vector<std::uint32_t> advice_line_ids();
// Step scripts of the advisor's spoken lines, by line id.
ResourceMap mouth_scripts();
ResourceMap gesture_scripts();
// VERDALE.INI.
Bytes game_ini();

// Effects, alarms, visitors' remarks, spoken letters and animal songs.
ResourceMap sounds(const Records& records);
// The advisor's spoken lines.
ResourceMap voices(const Records& records);
// BACKGND.DWD: a short stereo tune that loops without a seam.
Bytes background_music();

// The picture the ranger certificate is printed on.
Bytes certificate_picture();

// The start-up videos and the advisor's clips, by their path below the game directory.
std::map<std::string, Bytes> videos();

// A small park of the earlier edition made of the sample's kinds.
Bytes legacy_park();

}  // namespace vale_test::sample_game
