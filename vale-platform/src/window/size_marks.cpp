#include "window/size_marks.hpp"

#include <algorithm>
#include <tuple>

#include "window/early_watches.hpp"
#include "window/surface.hpp"

namespace vale_platform {

namespace {

// The marks' type, taken once for the process: SDL hands out a bounded number.
Uint32 mark_type() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

}  // namespace

WindowLayout WindowLayout::of(SDL_Window* window) {
    WindowLayout l;
    SDL_GetWindowSize(window, &l.width, &l.height);
    std::tie(l.pixel_width, l.pixel_height) = drawable_size(window);
    return l;
}

float WindowLayout::pixels_per_point() const {
    return width > 0 && pixel_width > 0 ? static_cast<float>(pixel_width) / static_cast<float>(width) : 1.0f;
}

SizeMarks::SizeMarks(SDL_Window* window) : window_(window), id_(SDL_GetWindowID(window)) {
    add_early_watch(&SizeMarks::on_event, this);
}

SizeMarks::~SizeMarks() { remove_early_watch(&SizeMarks::on_event, this); }

int SDLCALL SizeMarks::on_event(void* self, SDL_Event* event) { return static_cast<SizeMarks*>(self)->watch(*event); }

bool SizeMarks::marking() const { return mark_type() != static_cast<Uint32>(-1); }

int SizeMarks::watch(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT || event.window.event != SDL_WINDOWEVENT_SIZE_CHANGED ||
        event.window.windowID != id_ || !marking())
        return 1;
    // SDL tells the size in points; its drawable has its scale of now,
    // which a change of size keeps but where the window moves to another
    // display, which SDL tells apart.
    const WindowLayout now = WindowLayout::of(window_);
    WindowLayout layout;
    layout.width = event.window.data1;
    layout.height = event.window.data2;
    const float scale = now.pixels_per_point();
    const auto pixels = [scale](int points, int now_points, std::uint32_t now_pixels) {
        if (points == now_points) return now_pixels;
        return static_cast<std::uint32_t>(std::max(0.0f, static_cast<float>(points) * scale + 0.5f));
    };
    layout.pixel_width = pixels(layout.width, now.width, now.pixel_width);
    layout.pixel_height = pixels(layout.height, now.height, now.pixel_height);
    // Queued before the change, which SDL queues once its watches saw it.
    SDL_Event mark{};
    mark.type = mark_type();
    mark.user.windowID = id_;
    mark.user.code = static_cast<Sint32>(next_++);
    mark.user.data1 = this;
    layouts_.emplace_back(mark.user.code, layout);
    if (!push_event(mark)) layouts_.pop_back();
    return 1;
}

std::optional<SizeMarks::Change> SizeMarks::change_at(const SDL_Event& event) {
    if (!marking() || event.type != mark_type() || event.user.data1 != this) return std::nullopt;
    // Marks come out in the order they went in; one SDL dropped, its queue
    // full, leaves its size behind.
    while (!layouts_.empty() && layouts_.front().first != event.user.code) layouts_.pop_front();
    if (layouts_.empty()) return std::nullopt;
    Change change{};
    change.layout = layouts_.front().second;
    layouts_.pop_front();
    change.event.type = SDL_WINDOWEVENT;
    change.event.timestamp = event.user.timestamp;
    change.event.windowID = id_;
    change.event.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    change.event.data1 = change.layout.width;
    change.event.data2 = change.layout.height;
    return change;
}

}  // namespace vale_platform
