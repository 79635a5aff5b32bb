// The toolkit's hold of the window the wheel last turned lets go of it where
// the toolkit would: once the pointer is farther off than the drag threshold
// from where the turn was, measured as the toolkit measures, from its pointer
// floored to whole points. A finger lies at fractional points.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "window/wheel_hold.hpp"

namespace {

TEST(WheelHold, ThePointerLetsTheWindowGoAsTheToolkitMeasuresIt) {
    struct Row {
        vale_platform::Point at;
        bool held;
    };
    // The toolkit's threshold is 6 points.
    const Row rows[] = {
        {{106.5f, 100.0f}, true},
        {{107.0f, 100.0f}, false},
        {{100.0f, 94.5f}, true},
        {{100.0f, 93.5f}, false},
    };
    ImGuiContext* context = ImGui::CreateContext();
    {
        ImGuiWindow turned(context, "turned");
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.at.first << "," << row.at.second);
            context->WheelingWindow = &turned;
            context->WheelingWindowRefMousePos = ImVec2(100.0f, 100.0f);
            vale_platform::WheelHold hold(*context);
            hold.pointer_taken(row.at);
            EXPECT_EQ(context->WheelingWindow != nullptr, row.held);
        }
        context->WheelingWindow = nullptr;
    }
    ImGui::DestroyContext(context);
}

}  // namespace
