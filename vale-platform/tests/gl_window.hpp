/*
 * Gives a test what it needs to compare drawn pixels with computed ones. A test draws while a
 * GlWindow is alive, takes the pixels with read_back, and holds them against reference_present for
 * the same placement. Both return tightly packed RGBA rows from the top, so the two vectors
 * compare byte for byte when the sizes agree. read_back works on whichever context is current.
 */
#pragma once
// A hidden window with an OpenGL 3.3 core context for the presentation tests
// (SDL's offscreen driver on Mesa's software renderer in CI), and the CPU
// reference of the present shader that the read-back pixels are held against.

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vale_platform/placement.hpp"
#include "vale_render/frame.hpp"

namespace vale_test {

// Owns the window and its context. The constructor does not throw: a step that fails leaves its
// text in error and the context null, which is what ok() tests.
struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;

    GlWindow(int width, int height) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        // SDL reads these attributes when it creates the window and context, so they have to be
        // set first.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            error = SDL_GetError();
            return;
        }
        context = SDL_GL_CreateContext(window);
        if (!context) error = SDL_GetError();
    }
    ~GlWindow() {
        // Torn down in reverse order of creation: the context before its window, and the video
        // subsystem last.
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ok() const { return context != nullptr; }
};

// Whether any OpenGL 3.3 core context can be made here.
inline bool gl_available(std::string* why = nullptr) {
    // The probe makes its own context current and destroys it on return, so call this before
    // creating the window to be tested.
    GlWindow probe(16, 16);
    if (why) *why = probe.error;
    return probe.ok();
}

// The back buffer as RGBA rows from the top.
inline std::vector<std::uint8_t> read_back(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> rows(std::size_t{width} * height * 4);
    // Rows are packed without padding whatever alignment was set before. With 8, a row of 3 pixels
    // would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 rows.data());
    // OpenGL hands rows over from the bottom, so they are reversed: at height 3, row 0 is copied
    // from row 2.
    std::vector<std::uint8_t> top_down(rows.size());
    const std::size_t pitch = std::size_t{width} * 4;
    for (std::uint32_t y = 0; y < height; ++y)
        std::copy_n(rows.data() + (height - 1 - y) * pitch, pitch, top_down.data() + y * pitch);
    return top_down;
}

// What the present shader gives for every target pixel, worked out on the CPU.
inline std::vector<std::uint8_t> reference_present(const vale_render::FrameBuffer& frame,
                                                   const vale_render::Palette& palette,
                                                   const vale_platform::Placement& p,
                                                   std::array<std::uint8_t, 3> border) {
    std::vector<std::uint8_t> out(std::size_t{p.target_width} * p.target_height * 4);
    const auto view = vale_platform::View::make(p, border);
    for (std::uint32_t py = 0; py < p.target_height; ++py)
        for (std::uint32_t px = 0; px < p.target_width; ++px) {
            std::uint8_t* o = out.data() + (std::size_t{py} * p.target_width + px) * 4;
            // Each pixel starts as opaque border; the picture's colour replaces it only if the
            // tests below all pass.
            o[0] = border[0];
            o[1] = border[1];
            o[2] = border[2];
            o[3] = 255;
            // Signed, so that a pixel left of the picture gives a negative offset rather than
            // wrapping to a huge one.
            const std::int64_t rx = std::int64_t{px} - view.placement[0];
            const std::int64_t ry = std::int64_t{py} - view.placement[1];
            const std::int32_t dw = view.dest[0], dh = view.dest[1];
            // Also keeps a zero destination size away from the divisions below.
            if (dw <= 0 || dh <= 0 || rx < 0 || ry < 0 || rx >= dw || ry >= dh) continue;
            const auto fw = static_cast<std::uint32_t>(view.placement[2]);
            const auto fh = static_cast<std::uint32_t>(view.placement[3]);
            // Whole-number division picks the nearest source pixel at or before the point: with
            // 640 columns shown over 1280, offsets 2 and 3 both read column 1.
            const std::uint32_t sx = static_cast<std::uint32_t>(rx) * fw / static_cast<std::uint32_t>(dw);
            const std::uint32_t sy = static_cast<std::uint32_t>(ry) * fh / static_cast<std::uint32_t>(dh);
            if (sx >= fw || sy >= fh) continue;
            // Rows are stepped by the frame's own width, not by the width taken from the view.
            const std::uint8_t index = frame.pixels[std::size_t{sy} * frame.width + sx];
            o[0] = palette[3 * index];
            o[1] = palette[3 * index + 1];
            o[2] = palette[3 * index + 2];
        }
    return out;
}

}  // namespace vale_test
