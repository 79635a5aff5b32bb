#pragma once
// Presentation of the 8-bit frame with OpenGL 3.3 core: the frame's indexes as
// an unsigned-integer texture, the palette as a 256 × 1 texture, both looked up
// by the present shader over one full-target triangle. Needs a current context.
// A copy of what was shown can be kept beside the window's buffers: on a
// software renderer every pixel drawn costs, and a small change over an
// unchanged picture is then drawn where it lies and the copy shows the rest.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "vale_platform/placement.hpp"
#include "vale_render/frame.hpp"

namespace vale_platform {

// A rectangle of pixels (of the target, or of the frame), counted from the
// top-left corner.
struct PixelRect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// What a present draws on: the target, the top-left `width` × `height`
// pixels of the window's drawable (all of it, but for what lies beyond the
// largest texture side), which is `drawable_height` rows high. OpenGL counts
// the drawable's rows from its bottom; the present shader and the overlay
// count them from its top, as the window system does.
struct Target {
    std::uint32_t width = 0, height = 0;
    std::uint32_t drawable_height = 0;

    // The drawable's row, counted from its bottom, of the lowest row of a
    // rectangle of the target.
    std::int32_t bottom_of(const PixelRect& r) const {
        return static_cast<std::int32_t>(drawable_height) - r.y - r.height;
    }
    PixelRect whole() const { return {0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)}; }
};

// The driver's description: "{renderer} ({back end}, {vendor})".
std::string adapter_description();
std::string adapter_name();
// The largest side of a 2-D texture.
std::uint32_t max_texture_size();

// Warns when GPU_ADAPTER_NAME names an adapter the context's renderer is not:
// OpenGL gives no choice of adapter, so the driver's default stays.
void check_adapter_name();

// The palette as 256 RGBA texels (each colour opaque).
std::array<std::uint8_t, 1024> palette_rgba(const vale_render::Palette& palette);

class PresentPipeline {
public:
    // Compiles the present shader; the error is the compiler's or linker's log.
    static std::expected<PresentPipeline, std::string> make();
    PresentPipeline(PresentPipeline&& other) noexcept;
    PresentPipeline& operator=(PresentPipeline&& other) noexcept;
    PresentPipeline(const PresentPipeline&) = delete;
    PresentPipeline& operator=(const PresentPipeline&) = delete;
    ~PresentPipeline();

    void upload(const vale_render::FrameBuffer& frame, const vale_render::Palette& palette,
                const Placement& placement, std::array<std::uint8_t, 3> border);
    // Clears the target in the default framebuffer to the border colour and
    // draws the picture: all of it, or only the pixels of `only`.
    void draw(const Target& target, std::optional<PixelRect> only = std::nullopt);

    // Copies a region of the target in the default framebuffer's back buffer
    // into the kept copy, which is made anew when the target's size changed
    // (its pixels are then undefined until kept). False when no copy can be
    // kept.
    bool keep(const PixelRect& region, const Target& target);
    // Copies the whole kept copy into the target in the default
    // framebuffer's back buffer.
    void show_kept(const Target& target);

    bool has_indices() const { return indices_ != 0; }
    // How many "indices" textures were made so far (a new one only when the frame's size changes).
    std::uint32_t indices_made() const { return indices_made_; }
    // How many target pixels the last draw covered.
    std::uint64_t pixels_drawn() const { return pixels_drawn_; }

private:
    PresentPipeline() = default;
    void release();
    void release_kept();

    unsigned program_ = 0, vao_ = 0, view_buffer_ = 0, palette_ = 0, indices_ = 0;
    std::uint32_t indices_width_ = 0, indices_height_ = 0, indices_made_ = 0;
    std::array<float, 4> clear_{0, 0, 0, 1};
    std::uint64_t pixels_drawn_ = 0;
    // The kept copy: a framebuffer with one colour renderbuffer of the target's size.
    unsigned kept_framebuffer_ = 0, kept_colour_ = 0;
    std::uint32_t kept_width_ = 0, kept_height_ = 0;
};

}  // namespace vale_platform
