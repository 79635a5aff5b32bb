#pragma once
// Small pictures shared by the park's tool bars, the Park Map's tabs and the
// PDA's category tabs: one icon per object category and per tool.

#include "canvas.hpp"

namespace vale_test::sample_game::ui {

enum class Icon { Tree, Shrub, Flower, Mammal, Bird, Reptile, People, Net, Bulldozer, Microphone, Map, Computer };

// The icon centred on (cx, cy), about 30 pixels across.
void icon(Canvas& c, Icon which, int cx, int cy);
// Every opaque pixel of the box turned to the grey of its brightness.
void grey_out(Canvas& c, int x, int y, int w, int h);

}  // namespace vale_test::sample_game::ui
