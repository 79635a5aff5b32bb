// Any bytes as a headless script on the sample game: reading and running never
// crash, every trace line is one line, and an error names a line the script
// has. An input that asks for more than ten minutes of game time before its
// first unreadable line is skipped (one sleep alone may ask for 24 days); shots
// after the third are left out, since writing pictures is slow and the rest of
// such a script still reaches its screens. Each input starts with an empty
// scratch folder for its shots, saved parks and exported pictures, removed
// after it, so that no input sees what an earlier one wrote.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vale_base/fs.hpp"
#include "vale_game/headless/runner.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_game::headless;

namespace {

constexpr std::uint64_t MAX_GAME_MS = 10 * 60 * 1000;
constexpr std::size_t MAX_SHOTS = 3;

void require(bool ok) {
    if (!ok) __builtin_trap();
}

// The script with every shot after the third made a comment (so each line
// keeps its number), or nothing when the lines up to the first unreadable one
// ask for too much game time.
std::optional<std::string> within_bounds(std::string_view script) {
    std::string bounded(script);
    std::uint64_t ms = 0;
    std::size_t shots = 0;
    std::size_t number = 0;
    for (std::string_view line : script_lines(script)) {
        auto command = read_line(line, ++number);
        if (!command) break;
        if (!*command) continue;
        ms += command_time_ms(**command);
        if (ms > MAX_GAME_MS) return std::nullopt;
        if (std::holds_alternative<cmd::Shot>(**command) && ++shots > MAX_SHOTS)
            bounded[static_cast<std::size_t>(line.data() - script.data())] = '#';
    }
    return bounded;
}

const vale_test::TempDir& scratch() {
    static const vale_test::TempDir dir;
    return dir;
}

std::vector<std::uint8_t> as_bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    std::vector<std::vector<std::uint8_t>> seeds;
#ifdef VALE_GAME_SCRIPT_DIR
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(VALE_GAME_SCRIPT_DIR, ec)) {
        if (e.path().extension() != ".vsc") continue;
        if (auto bytes = vale_base::fs::read_file(e.path())) seeds.push_back(std::move(*bytes));
    }
#endif
    seeds.push_back(as_bytes("move 1 2\r\nclick 3 4 hold 100\ndrag 0 0 30 -7\ntype \"a#b\"\nkey ctrl+v\nkey é\n"
                             "sleep 60\nshot a.png\ntrace label\nfocus out\nfocus in\nexpect logo\n"));
    seeds.push_back(as_bytes("click 10 10\nsleep 300\nclick 400 340\nsleep 100\nkey Escape\ntrace\nexpect park\n"));
    seeds.push_back(as_bytes("sleep 2147483648\n"));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bounded = within_bounds(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!bounded) return 0;
    const std::string_view script = *bounded;

    const std::filesystem::path input = scratch().path() / "input";
    std::error_code ec;
    std::filesystem::remove_all(input, ec);
    std::filesystem::create_directories(input / "saves", ec);
    std::filesystem::create_directories(input / "shots", ec);
    Settings settings;
    settings.seed = 1;
    settings.headless = true;
    settings.save_dir = input / "saves";
    auto sh = std::make_unique<shell::Shell>(
        common::GameContext(vale_test::shared_sample_game().store, std::move(settings)));
    HeadlessShell runner(std::move(sh), std::nullopt);
    auto ran = run_script(runner, script, input / "shots");
    std::filesystem::remove_all(input, ec);

    require(runner.shell->context.time_ms <= MAX_GAME_MS);
    for (const auto& line : runner.lines) require(!line.empty() && line.find('\n') == std::string::npos);
    if (!ran) {
        const std::size_t count = script_lines(script).size();
        if (const auto* e = std::get_if<Unreadable>(&ran.error().kind)) require(e->line >= 1 && e->line <= count);
        if (const auto* e = std::get_if<UnexpectedScreen>(&ran.error().kind))
            require(e->line >= 1 && e->line <= count);
        require(!ran.error().message().empty());
    }
    return 0;
}
