#pragma once
// Presentation of the 8-bit frame with OpenGL 3.3 core: the frame's indexes as
// an unsigned-integer texture, the palette as a 256 × 1 texture, both looked up
// by the present shader over one full-target triangle. Needs a current context.

#include <array>
#include <cstdint>
#include <expected>
#include <string>

#include "vale_platform/placement.hpp"
#include "vale_render/frame.hpp"

namespace vale_platform {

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
    // Clears the default framebuffer to the border colour and draws the picture.
    void draw(std::uint32_t target_width, std::uint32_t target_height);

    bool has_indices() const { return indices_ != 0; }
    // How many "indices" textures were made so far (a new one only when the frame's size changes).
    std::uint32_t indices_made() const { return indices_made_; }

private:
    PresentPipeline() = default;
    void release();

    unsigned program_ = 0, vao_ = 0, view_buffer_ = 0, palette_ = 0, indices_ = 0;
    std::uint32_t indices_width_ = 0, indices_height_ = 0, indices_made_ = 0;
    std::array<float, 4> clear_{0, 0, 0, 1};
};

}  // namespace vale_platform
