/*
 * Breaks an overlay drawing into shapes, each handed to `OverlayShapes::add` as the bytes that
 * decide its look and the target pixels it may touch, and narrows a drawing to one region of the
 * target. `overlay_shapes` only reads the drawing, whereas `HeldDrawing` rewrites the clip
 * rectangles inside it, working from copies taken when it was made. Where a place cannot be worked
 * out, both err towards more pixels: the whole target, or clips left as they are.
 */
#include "window/overlay_shapes.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace vale_platform {

namespace {

// Bytes of one shape's content, in order.
class Content {
public:
    // Nothing checks the room: one shape's puts must fit `bytes_`. Values need to be free of
    // padding, or equal ones could differ in their bytes.
    template <class T>
    void put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(bytes_.data() + size_, &value, sizeof value);
        size_ += sizeof value;
    }
    std::span<const std::byte> bytes() const { return std::span(bytes_).first(size_); }

private:
    // Room for a triangle, the largest shape: its clip rectangle, texture
    // and three vertices.
    std::array<std::byte, sizeof(ImVec4) + sizeof(ImTextureID) + 3 * sizeof(ImDrawVert)> bytes_{};
    std::size_t size_ = 0;
};

// The target pixels that a box in target pixels meets.
PixelRect pixels_met(float left, float top, float right, float bottom, std::uint32_t target_width,
                     std::uint32_t target_height) {
    // A NaN would pass through the clamp below, and casting it to an integer is undefined.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
        return {0, 0, static_cast<std::int32_t>(target_width), static_cast<std::int32_t>(target_height)};
    const auto within = [](double v, std::uint32_t side) {
        return static_cast<std::int32_t>(std::clamp(v, 0.0, static_cast<double>(side)));
    };
    // Rounds outwards, so that pixels partly covered count: 10.2 to 12.1 gives x0 = 10, x1 = 13, a
    // width of 3.
    const std::int32_t x0 = within(std::floor(left), target_width), x1 = within(std::ceil(right), target_width);
    const std::int32_t y0 = within(std::floor(top), target_height), y1 = within(std::ceil(bottom), target_height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The target pixels a triangle may touch: those met by the box around its
// corners within its clip rectangle; all of them when a corner lies nowhere.
PixelRect bounds_of(const std::array<ImVec2, 3>& corners, const ImVec4& clip, ImVec2 origin, ImVec2 scale,
                    std::uint32_t target_width, std::uint32_t target_height) {
    // Tested ahead of the minima and maxima, whose comparisons could silently pass over a NaN
    // corner.
    if (!std::ranges::all_of(corners, [](ImVec2 c) { return std::isfinite(c.x) && std::isfinite(c.y); }))
        return {0, 0, static_cast<std::int32_t>(target_width), static_cast<std::int32_t>(target_height)};
    // With a clip from 0 to 100 and corners at 90, 105 and 120, the box runs from 90 to 100. A
    // triangle wholly outside its clip ends with its sides crossed, which `pixels_met` turns into
    // an empty rectangle.
    float left = clip.x, top = clip.y, right = clip.z, bottom = clip.w;
    // The clip rectangle first: a side that is not a number stays so.
    left = std::max(left, std::min({corners[0].x, corners[1].x, corners[2].x}));
    top = std::max(top, std::min({corners[0].y, corners[1].y, corners[2].y}));
    right = std::min(right, std::max({corners[0].x, corners[1].x, corners[2].x}));
    bottom = std::min(bottom, std::max({corners[0].y, corners[1].y, corners[2].y}));
    return pixels_met((left - origin.x) * scale.x, (top - origin.y) * scale.y, (right - origin.x) * scale.x,
                      (bottom - origin.y) * scale.y, target_width, target_height);
}

}  // namespace

OverlayShapes overlay_shapes(const ImDrawData* drawing, std::uint32_t target_width, std::uint32_t target_height) {
    OverlayShapes shapes;
    if (!drawing || drawing->TotalVtxCount == 0) return shapes;
    const PixelRect whole{0, 0, static_cast<std::int32_t>(target_width), static_cast<std::int32_t>(target_height)};
    const ImVec2 origin = drawing->DisplayPos, scale = drawing->FramebufferScale;
    Content display;
    display.put(origin);
    display.put(drawing->DisplaySize);
    display.put(scale);
    // Position, size and scale bear on where everything lands, so this shape spans the whole
    // target.
    shapes.add(display.bytes(), whole);
    const bool placed = scale.x > 0.0f && scale.y > 0.0f;
    for (int l = 0; l < drawing->CmdListsCount; ++l) {
        const ImDrawList& list = *drawing->CmdLists[l];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            // A callback may paint anywhere. Only its two pointers are recorded, not what the data
            // points at.
            if (cmd.UserCallback) {
                Content call;
                call.put(cmd.UserCallback);
                call.put(cmd.UserCallbackData);
                shapes.add(call.bytes(), whole);
                continue;
            }
            const ImVec4 clip = cmd.ClipRect;
            // Indices short of a full triangle are left out: 7 of them give two triangles.
            for (unsigned int t = 0; t + 3 <= cmd.ElemCount; t += 3) {
                Content triangle;
                triangle.put(clip);
                triangle.put(cmd.TextureId);
                std::array<ImVec2, 3> corners{};
                for (unsigned int k = 0; k < 3; ++k) {
                    // The index is relative to the command's own vertices: offset 100 and index 5
                    // name vertex 105.
                    const ImDrawVert& v = list.VtxBuffer[static_cast<int>(
                        cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + t + k)])];
                    triangle.put(v);
                    corners[k] = v.pos;
                }
                shapes.add(triangle.bytes(),
                           placed ? bounds_of(corners, clip, origin, scale, target_width, target_height) : whole);
            }
        }
    }
    return shapes;
}

// Keeps a pointer, so the drawing must outlive this object and keep its commands: `hold_to`
// matches clips to them by order alone, callbacks included.
HeldDrawing::HeldDrawing(ImDrawData& drawing) : drawing_(&drawing) {
    for (int l = 0; l < drawing.CmdListsCount; ++l)
        for (const ImDrawCmd& cmd : drawing.CmdLists[l]->CmdBuffer) clips_.push_back(cmd.ClipRect);
}

bool HeldDrawing::hold_to(const PixelRect& region) {
    const ImVec2 scale = drawing_->FramebufferScale, origin = drawing_->DisplayPos;
    if (!(scale.x > 0.0f) || !(scale.y > 0.0f)) return true;
    // The region goes from pixels back to the drawing's units: at scale 2 and origin 0, x = 10 and
    // width 5 become 5 to 7.5.
    const ImVec4 held(origin.x + static_cast<float>(region.x) / scale.x,
                      origin.y + static_cast<float>(region.y) / scale.y,
                      origin.x + static_cast<float>(region.x + region.width) / scale.x,
                      origin.y + static_cast<float>(region.y + region.height) / scale.y);
    bool paints = false;
    std::size_t i = 0;
    for (int l = 0; l < drawing_->CmdListsCount; ++l)
        for (ImDrawCmd& cmd : drawing_->CmdLists[l]->CmdBuffer) {
            // Starting from the saved clip, not the command's present one, lets regions follow one
            // another without each shrinking the last.
            const ImVec4& clip = clips_[i++];
            // The renderer skips a command whose rectangle is left empty.
            cmd.ClipRect = ImVec4(std::max(clip.x, held.x), std::max(clip.y, held.y), std::min(clip.z, held.z),
                                  std::min(clip.w, held.w));
            // A callback counts as painting whatever its clip, since the renderer calls it without
            // looking at the rectangle.
            paints = paints || cmd.UserCallback || (cmd.ClipRect.z > cmd.ClipRect.x && cmd.ClipRect.w > cmd.ClipRect.y);
        }
    return paints;
}

}  // namespace vale_platform
