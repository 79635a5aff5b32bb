#pragma once
// Seeds taken from the sample game that the test support draws from nothing:
// resources and files shaped like the ones the game really reads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vale_formats/archive.hpp"
#include "vale_test/sample_game.hpp"

namespace vale_fuzz {

inline const vale_test::SampleGame& sample_game() {
    static const vale_test::SampleGame game = vale_test::build_sample_game();
    return game;
}

// Up to `limit` non-empty resources of `kind` with ids from `lo` to `hi`, in
// archive and group order.
inline std::vector<std::vector<std::uint8_t>> sample_resources(vale_formats::ResourceType kind, std::uint32_t lo,
                                                               std::uint32_t hi, std::size_t limit) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& bytes : sample_game().archives) {
        auto archive = vale_formats::Archive::parse(bytes);
        if (!archive) continue;
        for (const auto& group : archive->groups) {
            if (group.kind != kind) continue;
            for (std::size_t i = 0; i < group.entries.size() && out.size() < limit; ++i) {
                const std::uint64_t id = std::uint64_t{group.first_id} + i;
                if (id < lo || id > hi) continue;
                if (auto entry = archive->entry(kind, group.first_id, i)) out.emplace_back(entry->begin(), entry->end());
            }
        }
    }
    return out;
}

// A file beside the archives, by its path below the game directory; empty when
// the sample game has none.
inline std::vector<std::uint8_t> sample_file(const std::string& path) {
    auto it = sample_game().files.find(path);
    return it == sample_game().files.end() ? std::vector<std::uint8_t>{} : it->second;
}

}  // namespace vale_fuzz
