// An X error that comes from a race with the window manager never ends the
// game, and no other error is hidden from the handler before the game's.
// SDL's X11 back end translates the window's place through the window
// manager's frame, which may be gone by then; the server's BadWindow went on
// to Xlib's default handler, which ends the process. Here the server is made
// to give that answer on SDL's own connection, by naming a window that no
// longer exists, and the window loop must go on: a resize still reaches the
// game and the window still presents. These tests need a real X server: they
// start their own Xvfb, and are skipped where it is not installed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vale_base/log.hpp"
#include "window_fixture.hpp"

// Last: the window system's headers name common words.
#include <SDL_syswm.h>
#include <X11/Xproto.h>

extern char** environ;

namespace {

using namespace vale_test_window;
// The window system's headers name a type Window too.
using LoopWindow = vale_test_window::Window;

std::optional<std::filesystem::path> find_program(const char* name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
    return std::nullopt;
}

// An X server of the tests' own, on a display number nobody else holds.
class Xvfb {
public:
    // None when Xvfb is not installed or no server would start; `why` says which.
    static std::optional<Xvfb> start(std::string* why) {
        const auto program = find_program("Xvfb");
        if (!program) {
            *why = "Xvfb is not installed";
            return std::nullopt;
        }
        // Away from the low numbers that desktops and people take, and apart
        // for runs side by side; the server's own lock settles a tie.
        const int first = 100 + static_cast<int>(::getpid() % 400);
        for (int number = first; number < first + 20; ++number) {
            if (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
            if (auto server = try_start(*program, number)) return server;
        }
        *why = "no Xvfb would start";
        return std::nullopt;
    }
    Xvfb(Xvfb&& other) noexcept : display(std::move(other.display)), pid_(std::exchange(other.pid_, -1)) {}
    Xvfb& operator=(Xvfb&&) = delete;
    ~Xvfb() { stop(pid_); }

    std::string display;

private:
    Xvfb(std::string display, pid_t pid) : display(std::move(display)), pid_(pid) {}

    static void stop(pid_t pid) {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

    // The server writes its display number down the pipe once it takes
    // connections; it closes the pipe unwritten when the number is taken.
    static std::optional<Xvfb> try_start(const std::filesystem::path& program, int number) {
        int ends[2];
        if (::pipe(ends) != 0) return std::nullopt;
        const std::string name = ":" + std::to_string(number), fd = std::to_string(ends[1]);
        // Kept as it is when the last client goes (`-noreset`): a server that
        // resets between tests refuses the next test's connection meanwhile.
        std::vector<std::string> args{program.string(), name, "-displayfd",  fd, "-nolisten", "tcp", "-noreset",
                                      "-screen",        "0",  "1280x1024x24"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        std::string said;
        if (spawned == 0) {
            pollfd wait{ends[0], POLLIN, 0};
            char c = 0;
            // A server that does not answer in half a minute is no use.
            while (::poll(&wait, 1, 30000) == 1 && ::read(ends[0], &c, 1) == 1 && c != '\n') said += c;
        }
        ::close(ends[0]);
        if (spawned != 0) return std::nullopt;
        if (said != std::to_string(number)) {
            stop(pid);
            return std::nullopt;
        }
        return Xvfb(name, pid);
    }

    pid_t pid_ = -1;
};

// The window loop on a real X server, through SDL's X11 back end.
class XServerWindow : public LoopWindow {
protected:
    static void SetUpTestSuite() {
        if (auto server = Xvfb::start(&why_)) server_.emplace(std::move(*server));
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!server_) GTEST_SKIP() << why_;
        if (const char* display = std::getenv("DISPLAY")) saved_display_ = display;
        ::setenv("DISPLAY", server_->display.c_str(), 1);
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        regular_ = font_file("LiberationSans-Regular.ttf");
        bold_ = font_file("LiberationSans-Bold.ttf");
    }
    void TearDown() override {
        LoopWindow::TearDown();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (saved_display_)
            ::setenv("DISPLAY", saved_display_->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

    // The window loop's window (SDL shows it before it returns it), with what
    // the server sent meanwhile taken; ended where no OpenGL 3.3 core context
    // can be made on the server.
    WindowState& open_shown() {
        WindowState& state = open();
        if (!state.ended()) settle();
        return state;
    }

    // SDL's own connection to the server.
    Display* connection() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(state_->window(), &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
        return info.info.x11.display;
    }

    // A window that was there a moment ago, as the window manager's frame
    // is when SDL asks about it.
    static ::Window gone_window(Display* x) {
        const ::Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow(x, w);
        XSync(x, False);
        return w;
    }

    // Hands the server's events to the loop until the game heard of this size.
    bool resized_to(std::uint32_t width, std::uint32_t height) {
        for (int i = 0; i < 200; ++i) {
            pump();
            for (const auto& r : events_of<InputEvent::Resized>())
                if (r == InputEvent::Resized{width, height}) return true;
            SDL_Delay(10);
        }
        return false;
    }

    static inline std::optional<Xvfb> server_;
    static inline std::string why_;
    std::optional<std::string> saved_display_;
};

#define SKIP_WITHOUT_GL(state)                                     \
    if ((state).ended())                                           \
    GTEST_SKIP() << "no OpenGL 3.3 core context on the X server: " \
                 << ((state).first_error() ? (state).first_error()->message() : std::string{})

TEST_F(XServerWindow, AFrameGoneUnderATranslationIsLoggedOnceAndTheGameGoesOn) {
    WindowState& state = open_shown();
    SKIP_WITHOUT_GL(state);
    Display* x = connection();
    ASSERT_NE(x, nullptr);
    const ::Window gone = gone_window(x);

    // The translation SDL makes through the window manager's frame, as if the
    // frame went away just before, and the resize that follows; again and
    // again, as a window hidden and shown over and over meets it.
    vale_base::install_logger({vale_base::Level::Warn, true});
    testing::internal::CaptureStderr();
    std::uint32_t width = 700, height = 500;
    for (int round = 0; round < 3; ++round) {
        SDL_SetWindowSize(state.window(), static_cast<int>(width), static_cast<int>(height));
        int tx = 0, ty = 0;
        ::Window child = 0;
        XTranslateCoordinates(x, gone, DefaultRootWindow(x), 0, 0, &tx, &ty, &child);
        XSync(x, False);
        ASSERT_TRUE(resized_to(width, height));
        width += 10;
    }
    const std::string log = testing::internal::GetCapturedStderr();

    // The game goes on: it heard every resize, and the window still shows
    // what is drawn.
    EXPECT_FALSE(state.ended());
    const std::uint64_t presents = state.presents();
    state.control().redraw = true;
    settle();
    EXPECT_GT(state.presents(), presents);
    // Once, however often it comes (and once a process: the tests below,
    // which come after this one, meet it again).
    const std::string line = "to TranslateCoords for window";
    int times = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++times;
    EXPECT_EQ(times, 1) << log;
}

std::vector<std::pair<int, int>> heard;  // error and request codes
int record_error(Display*, XErrorEvent* e) {
    heard.emplace_back(e->error_code, e->request_code);
    return 0;
}

TEST_F(XServerWindow, EveryOtherErrorGoesOnToTheHandlerReplaced) {
    // Set where SDL's was, before the window loop sets its own.
    const XErrorHandler sdl = XSetErrorHandler(&record_error);
    heard.clear();
    WindowState& state = open_shown();
    if (state.ended()) XSetErrorHandler(sdl);
    SKIP_WITHOUT_GL(state);
    Display* x = connection();
    ASSERT_NE(x, nullptr);
    const ::Window gone = gone_window(x);

    // A window with no width; a window gone, for a request SDL makes only of
    // its own windows.
    XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 0, 10, 0, 0, 0);
    XMapWindow(x, gone);
    // Survived: SDL's handler would end the process.
    int tx = 0, ty = 0;
    ::Window child = 0;
    XTranslateCoordinates(x, gone, DefaultRootWindow(x), 0, 0, &tx, &ty, &child);
    XSync(x, False);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{BadValue, X_CreateWindow}, {BadWindow, X_MapWindow}}));

    // When the loop ends, the handler before it is back.
    state_.reset();
    EXPECT_EQ(XSetErrorHandler(sdl), &record_error);
}

// The race's answer on SDL's connection at the first window event, which SDL
// sends while it still makes the window. Whether it still did is kept: the
// loop (`loop`, the fixture's) has its window only once SDL_CreateWindow
// returns it, and an answer after that would test nothing here.
bool answered = false, answered_while_made = false;
int answer_while_made(void* loop, SDL_Event* event) {
    if (answered || event->type != SDL_WINDOWEVENT) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* window = SDL_GetWindowFromID(event->window.windowID);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    answered = true;
    const auto& state = *static_cast<const std::unique_ptr<WindowState>*>(loop);
    answered_while_made = state && !state->window();
    Display* x = info.info.x11.display;
    const ::Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(x, gone);
    int tx = 0, ty = 0;
    ::Window child = 0;
    XTranslateCoordinates(x, gone, DefaultRootWindow(x), 0, 0, &tx, &ty, &child);
    XSync(x, False);
    return 0;
}

// SDL places a window through the window manager's frame while it makes it
// (one made full screen, say): the race may come before the window is there.
TEST_F(XServerWindow, ARaceWhileTheWindowIsMadeIsSurvived) {
    const XErrorHandler sdl = XSetErrorHandler(&record_error);
    heard.clear();
    answered = answered_while_made = false;
    SDL_AddEventWatch(&answer_while_made, &state_);
    WindowConfig config = one_to_one();
    config.fullscreen = true;
    WindowState& state = open(config);
    SDL_DelEventWatch(&answer_while_made, &state_);
    if (state.ended()) XSetErrorHandler(sdl);
    SKIP_WITHOUT_GL(state);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(answered_while_made) << "answered only once SDL_CreateWindow had returned the window";
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{}));
    state_.reset();
    XSetErrorHandler(sdl);
}

// The one answer the race brings is survived; beside it, each answer the
// handler once survived too, though no race brings it, reaches the handler
// before the game's unchanged. The answers are made as the server makes them
// and handed to the handler Xlib has: the game's window still exists, so no
// server would answer about it.
TEST_F(XServerWindow, OnlyATranslationThroughAnotherWindowIsSurvived) {
    const XErrorHandler sdl = XSetErrorHandler(&record_error);
    WindowState& state = open_shown();
    if (state.ended()) XSetErrorHandler(sdl);
    SKIP_WITHOUT_GL(state);
    Display* x = connection();
    ASSERT_NE(x, nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(state.window(), &info));
    const ::Window own = info.info.x11.window, gone = gone_window(x);
    const XErrorHandler handler = XSetErrorHandler(&record_error);
    XSetErrorHandler(handler);

    struct Answer {
        const char* name;
        unsigned char error, request;
        ::Window named;
        bool survived;
    };
    const Answer answers[]{
        {"a translation through the frame, gone", BadWindow, X_TranslateCoords, gone, true},
        {"a translation through the game's window", BadWindow, X_TranslateCoords, own, false},
        {"the tree of a window gone", BadWindow, X_QueryTree, gone, false},
        {"the attributes of a window gone", BadWindow, X_GetWindowAttributes, gone, false},
        {"the game's drawable, gone from under the GL driver", BadDrawable, X_GetGeometry, own, false},
        {"a translation answered BadMatch", BadMatch, X_TranslateCoords, gone, false},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        heard.clear();
        XErrorEvent error{};
        error.type = 0;
        error.display = x;
        error.resourceid = a.named;
        error.serial = NextRequest(x) - 1;
        error.error_code = a.error;
        error.request_code = a.request;
        handler(x, &error);
        using Heard = std::vector<std::pair<int, int>>;
        const Heard expected = a.survived ? Heard{} : Heard{{a.error, a.request}};
        EXPECT_EQ(heard, expected);
    }
    EXPECT_FALSE(state.ended());
    state_.reset();
    XSetErrorHandler(sdl);
}

}  // namespace
