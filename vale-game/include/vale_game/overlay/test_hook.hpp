#pragma once
// Lets tests find the overlay's widgets without pixels: while a recorder is
// set, every button, switch and text field of the overlay adds its label and
// screen rectangle, in the order they were made.

#include <string>
#include <vector>

namespace vale_game::overlay {

struct WidgetRecord {
    std::string label;
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// Null stops recording. The recorder must outlive the frames it records.
void set_widget_recorder(std::vector<WidgetRecord>* recorder);
void record_widget(std::string_view label, float min_x, float min_y, float max_x, float max_y);

}  // namespace vale_game::overlay
