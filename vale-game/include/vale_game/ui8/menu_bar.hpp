#pragma once
// The park view's drop-down menu bar: a white strip along the top of the
// picture with four titles, each opening a list of commands. The bar hides
// itself: it shows when the pointer comes within 10 pixels of the top edge
// and hides when the pointer moves below it with no list open. It has no
// keyboard control.
//
// The command ids are shared with the overlay's menus; the owner runs them.
// Drawing, hovering and pressing all use the same layout functions, so what
// is drawn is what is hit.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "vale_game/ui8/fonts.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"

namespace vale_game::ui8 {

enum class MenuCommand : std::uint8_t {
    Minimize = 0,
    New = 1,
    Open = 2,
    Save = 3,
    PrintCertificate = 4,
    PageSetup = 5,
    Print = 6,
    Exit = 7,
    Fire = 8,
    Kudzu = 9,
    GarbageDump = 10,
    AlienInvasion = 11,
    NoDisasters = 12,
    PauseSimulation = 13,
    SoundOff = 14,
    BackgroundSoundsOff = 15,
    MalloOff = 16,
    Settings = 17,
    About = 18,
};
inline constexpr std::uint8_t MENU_COMMAND_COUNT = 19;
// The id a command travels as between the menus and their owner.
constexpr std::uint8_t command_id(MenuCommand c) { return static_cast<std::uint8_t>(c); }
// A separator row of a menu.
inline constexpr std::uint8_t MENU_SEPARATOR = 255;
// Answers of MenuBar::press besides a command id: the press was not for the
// bar, or the bar took it and nothing is to be run.
inline constexpr std::uint8_t MENU_NOT_TAKEN = 19;
inline constexpr std::uint8_t MENU_TAKEN = 20;

// The command's label in the menu bar, by id.
inline constexpr std::array<std::string_view, MENU_COMMAND_COUNT> MENU_COMMAND_LABELS = {
    "Minimize",      "New",          "Open...",          "Save...",   "Print Certificate",     "Page Setup...",
    "Print...",      "Exit",         "Fire",             "Kudzu",     "Garbage Dump",          "Alien Invasion",
    "No Disasters",  "Pause Simulation", "Sound Off",    "Background Sounds Off", "Mallo Off", "Settings...",
    "About Verdale...",
};

struct MenuRow {
    // Empty for a separator.
    std::string_view label;
    std::uint8_t id = MENU_SEPARATOR;
    bool separator() const { return id == MENU_SEPARATOR; }
};

struct Menu {
    std::string_view title;
    std::span<const MenuRow> rows;
};

extern const std::array<Menu, 4> MENU_BAR_MENUS;

// What the bar asks its owner about an item, by command id.
class MenuItemState {
public:
    virtual ~MenuItemState() = default;
    virtual bool is_enabled(std::uint8_t id) const = 0;
    virtual bool is_checked(std::uint8_t id) const = 0;
    virtual bool is_visible(std::uint8_t id) const = 0;
};

// The park view's answers, from a snapshot it takes before each hover, press
// and draw.
struct MenuBarState final : MenuItemState {
    bool paused = false;
    bool sound_off = false;
    bool background_sounds_off = false;
    // A disaster of that kind is under way in the park.
    bool fire = false;
    bool kudzu = false;
    bool garbage_dump = false;
    bool aliens = false;
    // Random disasters are switched off.
    bool disasters_off = false;
    // The ranger has reached the class Elk, which earns the certificate.
    bool elk = false;

    bool is_enabled(std::uint8_t id) const override;
    bool is_checked(std::uint8_t id) const override;
    bool is_visible(std::uint8_t id) const override;
};

inline constexpr std::int32_t MENU_BAR_HEIGHT = 19;
// The pointer above this row shows the bar.
inline constexpr std::int32_t MENU_BAR_REVEAL = 10;
inline constexpr std::int32_t MENU_ITEM_HEIGHT = 18;
inline constexpr std::int32_t MENU_SEPARATOR_HEIGHT = 8;

// A row of an open list and where it is drawn.
struct MenuRowRect {
    MenuRow row;
    // Index in the list of visible rows, separators counted.
    std::size_t index = 0;
    vale_render::Rect rect;
};

// Title rectangles, left to right from x = 0.
std::array<vale_render::Rect, 4> menu_titles_layout(const BitmapFonts& fonts);
// The rows of a menu that are shown: every separator and every visible item.
std::vector<MenuRow> visible_rows(const Menu& menu, const MenuItemState& state);
vale_render::Rect drop_down_rect(std::size_t menu, std::int32_t title_x, const BitmapFonts& fonts,
                                 const MenuItemState& state);
std::vector<MenuRowRect> drop_down_rows(std::size_t menu, std::int32_t title_x, const BitmapFonts& fonts,
                                        const MenuItemState& state);

struct MenuBar {
    bool open = false;
    std::size_t open_menu = 0;
    bool bar_visible = false;
    bool title_hover = false;
    std::size_t title_index = 0;
    // The pointer is over an enabled item, at this index of the open list.
    bool item_hover = false;
    std::size_t item_index = 0;

    // For every pointer move over the park view.
    void hover(std::int32_t x, std::int32_t y, const BitmapFonts& fonts, const MenuItemState& state);
    // A command id to run, MENU_NOT_TAKEN or MENU_TAKEN.
    std::uint8_t press(std::int32_t x, std::int32_t y, const BitmapFonts& fonts, const MenuItemState& state);
    void draw(vale_render::FrameBuffer& frame, const BitmapFonts& fonts, const MenuItemState& state) const;
    // Hides the bar and closes its list.
    void close();

    friend bool operator==(const MenuBar&, const MenuBar&) = default;
};

}  // namespace vale_game::ui8
