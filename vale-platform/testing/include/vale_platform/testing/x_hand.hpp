#pragma once
// The player's mouse and keyboard on the tests' own X server: the server's
// test devices, driven over a connection of their own, so that the server
// times the input and sends it as it sends a device's. Each act reaches the
// server before the call returns, at its time. Places are in the window's
// coordinates.
//
// Include it last: the window system's headers name common words.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vale_platform::test_support {

class XHand {
public:
    XHand() : x_(XOpenDisplay(nullptr)) {}
    ~XHand() {
        if (x_) XCloseDisplay(x_);
    }
    XHand(const XHand&) = delete;
    XHand& operator=(const XHand&) = delete;

    // Whether the server takes input made this way.
    bool usable() const {
        int event = 0, error = 0, major = 0, minor = 0;
        return x_ && XTestQueryExtension(x_, &event, &error, &major, &minor);
    }
    // The window the hand acts on, which takes the keyboard.
    void use(::Window window) {
        window_ = window;
        XSetInputFocus(x_, window_, RevertToPointerRoot, CurrentTime);
        XSync(x_, False);
    }
    void move_to(int x, int y) {
        const auto [rx, ry] = on_root(x, y);
        XTestFakeMotionEvent(x_, -1, rx, ry, CurrentTime);
        XSync(x_, False);
    }
    void button(bool down) {
        XTestFakeButtonEvent(x_, Button1, down, CurrentTime);
        XSync(x_, False);
    }
    void type(KeySym letter) {
        const KeyCode code = XKeysymToKeycode(x_, letter);
        XTestFakeKeyEvent(x_, code, True, CurrentTime);
        XTestFakeKeyEvent(x_, code, False, CurrentTime);
        XSync(x_, False);
    }
    // As a window manager resizes the window from its left edge: the window's
    // left edge moves right by this much, its right edge stays.
    void narrow_from_left(int by) {
        ::Window root = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry(x_, window_, &root, &x, &y, &width, &height, &border, &depth);
        XMoveResizeWindow(x_, window_, x + by, y, width - static_cast<unsigned>(by), height);
        XSync(x_, False);
    }
    // Moves back and forth between two places, `moves` times, as fast as the
    // server takes them: it queues a few hundred input events at most before
    // it handles them, and drops what comes beyond.
    void wiggle(int ax, int ay, int bx, int by, int moves) {
        const auto [rax, ray] = on_root(ax, ay);
        const auto [rbx, rby] = on_root(bx, by);
        for (int i = 0; i < moves; ++i) {
            XTestFakeMotionEvent(x_, -1, i % 2 ? rbx : rax, i % 2 ? rby : ray, CurrentTime);
            if (i % 100 == 99) XSync(x_, False);
        }
        XSync(x_, False);
    }
    // As a window manager resizes the window from its bottom right corner.
    void resize(int width, int height) {
        XResizeWindow(x_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(x_, False);
    }

private:
    struct RootPlace {
        int x = 0, y = 0;
    };
    RootPlace on_root(int x, int y) const {
        RootPlace at;
        ::Window child = 0;
        XTranslateCoordinates(x_, window_, DefaultRootWindow(x_), x, y, &at.x, &at.y, &child);
        return at;
    }

    Display* x_;
    ::Window window_ = 0;
};

}  // namespace vale_platform::test_support
