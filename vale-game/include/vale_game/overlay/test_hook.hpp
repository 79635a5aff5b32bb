#pragma once
// Lets tests find the overlay's widgets without pixels: while a recorder is
// set, every button, switch and text field of the overlay adds its label and
// screen rectangle, in the order they were made, whether it is drawn lit
// by the pointer resting on it, and whether a button was clicked in the pass.

#include <string>
#include <vector>

namespace vale_game::overlay {

struct WidgetRecord {
    std::string label;
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    // Drawn in the look of the pointer resting on it, with no press on it.
    bool lit = false;
    bool clicked = false;
};

// Null stops recording. The recorder must outlive the frames it records.
void set_widget_recorder(std::vector<WidgetRecord>* recorder);
void record_widget(std::string_view label, float min_x, float min_y, float max_x, float max_y, bool lit = false,
                   bool clicked = false);

}  // namespace vale_game::overlay
