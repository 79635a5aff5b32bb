/*
 * Uploads an 8-bit frame, its palette and its placement to OpenGL objects and draws them into the
 * back buffer, with the context current throughout. The pipeline is made once; after that an
 * upload fills the textures and the uniform block, and a draw reads what the last upload left. A
 * zero indices_ means there is no picture, and only the border colour is drawn. After a draw, a
 * region of the back buffer can be copied into an offscreen buffer and the whole copy put back
 * later. Rectangles count from the top and are turned into OpenGL's bottom-up rows just before
 * use.
 */
#include "gpu.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "gpu/shader.hpp"
#include "vale_base/log.hpp"

namespace vale_platform {

namespace {

constexpr std::string_view TARGET = "vale_platform::gpu";

// glGetString gives null on an error, and a std::string must not be built from null, so that case
// becomes an empty text.
std::string gl_text(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? std::string(s) : std::string();
}

// std::tolower is undefined for negative values, hence the step through unsigned char for bytes
// above 127.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// On success the caller owns the shader and must delete it; on failure it is deleted here and only
// the log is returned.
std::expected<GLuint, std::string> compile(GLenum kind, const char* text, const char* stage) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminator and is 0 without a log; at least one zero byte
    // keeps the buffer valid, and c_str() below drops the terminator from the message.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    return std::unexpected(fmt::format("{} of the present shader: {}", stage, log.c_str()));
}

void set_integer_sampling(GLenum target) {
    // Exact texel loads only: integer textures are complete only with nearest
    // filtering, and no mip levels exist.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

std::string adapter_name() { return gl_text(GL_RENDERER); }

std::string adapter_description() {
    return fmt::format("{} (OpenGL {}, {})", gl_text(GL_RENDERER), gl_text(GL_VERSION), gl_text(GL_VENDOR));
}

// Gives 0 when the query yields no positive size.
std::uint32_t max_texture_size() {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side > 0 ? static_cast<std::uint32_t>(side) : 0;
}

// Matches any part of the renderer's name, ignoring case: "soft" matches "Software Renderer". A
// mismatch is only logged.
void check_adapter_name() {
    const char* wanted = std::getenv("GPU_ADAPTER_NAME");
    if (!wanted) return;
    const std::string value = lower(wanted);
    if (lower(adapter_name()).find(value) == std::string::npos)
        vale_base::log_warn(TARGET, "no adapter matches GPU_ADAPTER_NAME={}; using the default", value);
}

// Widens three bytes a colour to four: colour 2 is read from bytes 6 to 8 and written to bytes 8
// to 10, with 255 in byte 11.
std::array<std::uint8_t, 1024> palette_rgba(const vale_render::Palette& palette) {
    std::array<std::uint8_t, 1024> rgba{};
    for (std::size_t i = 0; i < 256; ++i) {
        rgba[4 * i] = palette[3 * i];
        rgba[4 * i + 1] = palette[3 * i + 1];
        rgba[4 * i + 2] = palette[3 * i + 2];
        rgba[4 * i + 3] = 255;
    }
    return rgba;
}

std::expected<PresentPipeline, std::string> PresentPipeline::make() {
    auto vs = compile(GL_VERTEX_SHADER, PRESENT_VERTEX_SHADER, "vs_main");
    if (!vs) return std::unexpected(vs.error());
    auto fs = compile(GL_FRAGMENT_SHADER, PRESENT_FRAGMENT_SHADER, "fs_main");
    if (!fs) {
        // The vertex shader has no other owner yet, so it must be deleted before this early
        // return.
        glDeleteShader(*vs);
        return std::unexpected(fs.error());
    }
    PresentPipeline p;
    p.program_ = glCreateProgram();
    glAttachShader(p.program_, *vs);
    glAttachShader(p.program_, *fs);
    glLinkProgram(p.program_);
    // Attached shaders are only marked for deletion and live on until the program goes, so the
    // program becomes their sole owner.
    glDeleteShader(*vs);
    glDeleteShader(*fs);
    GLint ok = 0;
    glGetProgramiv(p.program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(p.program_, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(p.program_, length, nullptr, log.data());
        // Returning destroys p, whose destructor deletes the program that failed to link.
        return std::unexpected(fmt::format("present shader: {}", log.c_str()));
    }
    // Fixed units: 0 the uniform block, texture unit 0 "indices", 1 "palette".
    glUniformBlockBinding(p.program_, glGetUniformBlockIndex(p.program_, "View"), 0);
    // glUniform1i sets the program in use, so it must be current while the two samplers get their
    // units.
    glUseProgram(p.program_);
    glUniform1i(glGetUniformLocation(p.program_, "indices"), 0);
    glUniform1i(glGetUniformLocation(p.program_, "palette"), 1);
    glUseProgram(0);

    // The core profile draws only with a vertex array bound, even one without attributes.
    glGenVertexArrays(1, &p.vao_);
    glGenBuffers(1, &p.view_buffer_);
    glBindBuffer(GL_UNIFORM_BUFFER, p.view_buffer_);
    // Storage is allocated once at the size of View; each upload overwrites the contents in place.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(View), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    glGenTextures(1, &p.palette_);
    glBindTexture(GL_TEXTURE_2D, p.palette_);
    set_integer_sampling(GL_TEXTURE_2D);
    // Only storage for now: the texels are undefined until the first upload writes them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return p;
}

// The default member values are all zero names, so the release inside the assignment finds nothing
// to delete. Those defaults must stay.
PresentPipeline::PresentPipeline(PresentPipeline&& o) noexcept { *this = std::move(o); }

// Frees the objects held so far, then takes the other's names and leaves zeros behind, so that
// each object is deleted by one owner only.
PresentPipeline& PresentPipeline::operator=(PresentPipeline&& o) noexcept {
    if (this == &o) return *this;
    release();
    program_ = std::exchange(o.program_, 0);
    vao_ = std::exchange(o.vao_, 0);
    view_buffer_ = std::exchange(o.view_buffer_, 0);
    palette_ = std::exchange(o.palette_, 0);
    indices_ = std::exchange(o.indices_, 0);
    indices_width_ = o.indices_width_;
    indices_height_ = o.indices_height_;
    indices_made_ = o.indices_made_;
    clear_ = o.clear_;
    pixels_drawn_ = o.pixels_drawn_;
    kept_framebuffer_ = std::exchange(o.kept_framebuffer_, 0);
    kept_colour_ = std::exchange(o.kept_colour_, 0);
    kept_width_ = std::exchange(o.kept_width_, 0);
    kept_height_ = std::exchange(o.kept_height_, 0);
    return *this;
}

PresentPipeline::~PresentPipeline() { release(); }

// The size is cleared with the names, so keep() cannot take a deleted copy for a usable one.
void PresentPipeline::release_kept() {
    if (kept_framebuffer_) glDeleteFramebuffers(1, &kept_framebuffer_);
    if (kept_colour_) glDeleteRenderbuffers(1, &kept_colour_);
    kept_framebuffer_ = kept_colour_ = 0;
    kept_width_ = kept_height_ = 0;
}

// Zeroing the names makes a second call harmless. The context that made the objects must still be
// current, so a pipeline has to be destroyed before its context.
void PresentPipeline::release() {
    release_kept();
    if (indices_) glDeleteTextures(1, &indices_);
    if (palette_) glDeleteTextures(1, &palette_);
    if (view_buffer_) glDeleteBuffers(1, &view_buffer_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    program_ = vao_ = view_buffer_ = palette_ = indices_ = 0;
}

void PresentPipeline::upload(const vale_render::FrameBuffer& frame, const vale_render::Palette& palette,
                             const Placement& placement, std::array<std::uint8_t, 3> border) {
    // Set ahead of the early return, so an empty frame still clears to the new border colour. A
    // channel of 51 becomes 0.2.
    clear_ = {border[0] / 255.0f, border[1] / 255.0f, border[2] / 255.0f, 1.0f};
    // Without a texture draw() stops after the clear, so the palette and uniform block may keep
    // their old contents.
    if (frame.width == 0 || frame.height == 0) {
        if (indices_) glDeleteTextures(1, &indices_);
        indices_ = 0;
        indices_width_ = indices_height_ = 0;
        return;
    }
    // Rows are one byte a pixel without padding. With the default alignment of 4, a frame 5 pixels
    // wide would be read with rows 8 bytes apart and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glActiveTexture(GL_TEXTURE0);
    // A texture is made anew only when the size changes; otherwise its texels are replaced. Either
    // way OpenGL reads width × height bytes from frame.pixels, which must hold that many.
    if (!indices_ || indices_width_ != frame.width || indices_height_ != frame.height) {
        if (indices_) glDeleteTextures(1, &indices_);
        glGenTextures(1, &indices_);
        glBindTexture(GL_TEXTURE_2D, indices_);
        set_integer_sampling(GL_TEXTURE_2D);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8UI, static_cast<GLsizei>(frame.width), static_cast<GLsizei>(frame.height),
                     0, GL_RED_INTEGER, GL_UNSIGNED_BYTE, frame.pixels.data());
        indices_width_ = frame.width;
        indices_height_ = frame.height;
        ++indices_made_;
    } else {
        glBindTexture(GL_TEXTURE_2D, indices_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(frame.width), static_cast<GLsizei>(frame.height),
                        GL_RED_INTEGER, GL_UNSIGNED_BYTE, frame.pixels.data());
    }
    // Sent with every upload, since the colours can change while the frame's size does not.
    const std::array<std::uint8_t, 1024> rgba = palette_rgba(palette);
    glBindTexture(GL_TEXTURE_2D, palette_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    const View view = View::make(placement, border);
    glBindBuffer(GL_UNIFORM_BUFFER, view_buffer_);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(View), &view);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void PresentPipeline::draw(const Target& target, std::optional<PixelRect> only) {
    const PixelRect area = only.value_or(target.whole());
    // Both sides are widened before multiplying, so the product cannot overflow 32 bits.
    pixels_drawn_ = area.empty() ? 0 : static_cast<std::uint64_t>(area.width) * static_cast<std::uint64_t>(area.height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The viewport spans the whole target even for a partial draw, because the triangle must cover
    // it all; the scissor box alone limits the pixels. A target 600 rows high in a drawable of 700
    // starts at row 100.
    glViewport(0, target.bottom_of(target.whole()), static_cast<GLsizei>(target.width),
               static_cast<GLsizei>(target.height));
    // The scissor box counts rows from the bottom; it holds the clear too.
    glEnable(GL_SCISSOR_TEST);
    // A negative size would be rejected and leave the previous box in force, so it becomes 0 and
    // nothing is drawn.
    glScissor(area.x, target.bottom_of(area), std::max(area.width, 0), std::max(area.height, 0));
    // Other drawing in the same context may leave these set. Blending or sRGB encoding would alter
    // the palette's exact colours, and a colour mask would hold back channels of the clear as
    // well.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(clear_[0], clear_[1], clear_[2], clear_[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    if (indices_) {
        glUseProgram(program_);
        glBindVertexArray(vao_);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, view_buffer_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, indices_);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, palette_);
        // No vertex data is read: the shader makes the three corners from gl_VertexID.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Leaves texture unit 0 active, with nothing bound to either unit.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindVertexArray(0);
        glUseProgram(0);
    }
    glDisable(GL_SCISSOR_TEST);
}

// Reads the back buffer, whose contents are undefined after a swap, so it must run after the
// drawing and before the swap.
bool PresentPipeline::keep(const PixelRect& region, const Target& target) {
    if (!kept_framebuffer_ || kept_width_ != target.width || kept_height_ != target.height) {
        release_kept();
        GLint largest = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
        if (target.width == 0 || target.height == 0 || target.width > static_cast<std::uint32_t>(largest) ||
            target.height > static_cast<std::uint32_t>(largest))
            return false;
        glGenRenderbuffers(1, &kept_colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, kept_colour_);
        // Eight bits a channel, as the window's: copies both ways are exact.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(target.width),
                              static_cast<GLsizei>(target.height));
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &kept_framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, kept_framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, kept_colour_);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            // Clears the half-made copy, so show_kept() does nothing and the next call tries
            // again.
            release_kept();
            return false;
        }
        // Recorded only once the framebuffer is complete, so a matching size means a usable copy.
        kept_width_ = target.width;
        kept_height_ = target.height;
    }
    // An empty region still makes or resizes the copy, but copies no pixels.
    if (region.empty()) return true;
    // Copies obey the scissor test.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, kept_framebuffer_);
    // The kept copy is the target's size: its rows count from the target's bottom.
    const GLint from = target.bottom_of(region);
    // With a drawable of 700 rows, a target of 600 and a region at y 10 of height 20, the rows
    // start at 670 in the window and at 570 in the copy.
    const GLint to = static_cast<GLint>(target.height) - region.y - region.height;
    glBlitFramebuffer(region.x, from, region.x + region.width, from + region.height, region.x, to,
                      region.x + region.width, to + region.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// Copies at the kept size without scaling, so the target must have the size last given to keep().
// Does nothing when there is no copy.
void PresentPipeline::show_kept(const Target& target) {
    if (!kept_framebuffer_) return;
    const auto w = static_cast<GLint>(kept_width_), h = static_cast<GLint>(kept_height_);
    const GLint bottom = target.bottom_of(target.whole());
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, kept_framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, bottom, w, bottom + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace vale_platform
