/*
 * Encodes frames of palette indexes, palettes and audio bytes as a Smacker file in memory.
 * write_smacker first turns all pictures into lists of tree values, then swaps cached values for
 * escapes, and counts the symbols over the whole clip to build four Huffman trees. Only then can
 * it write the picture bits, since the trees are shared by all frames. Frames must be handled in
 * order, because each is compared with the picture and palette left by the one before. The options
 * can also override sizes, counts and chunks to make damaged files, and the returned layout tells
 * where each part lies.
 */
#include "vale_test/smacker_writer.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <queue>
#include <set>

#include "vale_base/bytes.hpp"

namespace vale_test {

namespace {

using Bytes = std::vector<std::uint8_t>;
using vale_base::append_le;

// Index into the tables of trees, counts and caches, and also the order in which the trees are
// written to the file.
constexpr std::size_t MMAP = 0, MCLR = 1, FULL = 2, TYPE = 3;
// Symbols of a code tree: a 16-bit value, or escape k (cache slot k) as 65536 + k.
constexpr std::uint32_t ESCAPE = 65536;

struct Event {
    // A tree index, or RAW for one bit written as is.
    std::uint8_t tree;
    // Holds the plain 16-bit value until apply_cache runs; after that it is a symbol and may be
    // 65536 or more.
    std::uint32_t value;
};
// Lies outside the tree indexes 0 to 3, so it must be tested for before a tree or cache is looked
// up.
constexpr std::uint8_t RAW = 255;

// A byte tree over a set of bytes: balanced, each byte's bit path.
struct ByteCode {
    bool present = false;
    std::vector<std::uint8_t> leaves;
    // Filled only when the tree is written, so write_byte_tree has to run before write_code_nodes
    // looks bytes up.
    std::map<std::uint8_t, std::vector<std::uint8_t>> paths;
};

ByteCode byte_code(const std::set<std::uint8_t>& set) {
    ByteCode c;
    c.leaves.assign(set.begin(), set.end());
    // A lone 0 needs no tree: an absent one gives 0.
    c.present = !(c.leaves.size() == 1 && c.leaves[0] == 0);
    return c;
}

// Writes the range lo to hi, which must not be empty, in prefix order: bit 1 for a node followed
// by its two halves, bit 0 and the byte for a leaf. Three leaves split into one and two, giving
// the paths 0, 10 and 11.
void write_byte_nodes(SmackerBits& out, ByteCode& c, std::size_t lo, std::size_t hi, std::vector<std::uint8_t>& path) {
    if (hi - lo == 1) {
        out.bit(0).bits(c.leaves[lo], 8);
        c.paths[c.leaves[lo]] = path;
        return;
    }
    out.bit(1);
    const std::size_t mid = lo + (hi - lo) / 2;
    path.push_back(0);
    write_byte_nodes(out, c, lo, mid, path);
    // The last step is turned from 0 to 1 in place; the pop below then gives the caller its path
    // back unchanged.
    path.back() = 1;
    write_byte_nodes(out, c, mid, hi, path);
    path.pop_back();
}

void write_byte_tree(SmackerBits& out, ByteCode& c) {
    if (!c.present) {
        out.bit(0);
        // Byte 0 still needs an entry, with no bits, because the code tree leaves look up both of
        // their bytes.
        c.paths[0].clear();
        return;
    }
    out.bit(1);
    std::vector<std::uint8_t> path;
    write_byte_nodes(out, c, 0, c.leaves.size(), path);
    out.bit(0);
    // A single leaf becomes the single value: no bits at lookup.
    if (c.leaves.size() == 1) c.paths[c.leaves[0]].clear();
}

// A Huffman code tree over symbols with their counts.
struct CodeNode {
    std::uint32_t symbol = 0;
    std::unique_ptr<CodeNode> zero, one;
};

struct CodeTree {
    bool present = false;
    // Entry k is the 16-bit value that stands in the tree for cache slot k.
    std::array<std::uint16_t, 3> escapes{};
    std::unique_ptr<CodeNode> root;
    std::map<std::uint32_t, std::vector<std::uint8_t>> paths;
    std::size_t nodes = 0;
};

// Needs at least one symbol. A single one becomes a root that is itself a leaf, so its path is
// empty and it costs no bits in the picture.
std::unique_ptr<CodeNode> huffman(const std::map<std::uint32_t, std::uint64_t>& counts) {
    struct Item {
        std::uint64_t weight;
        std::uint64_t order;
        // A bare pointer, because the queue hands out its top as const and a unique_ptr could not
        // be moved from it. Ownership passes to the parent node, or to the returned root.
        CodeNode* node;
        // Equal weights are settled by age, so the same counts give the same tree on each run.
        bool operator>(const Item& o) const { return weight != o.weight ? weight > o.weight : order > o.order; }
    };
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    std::uint64_t order = 0;
    for (const auto& [symbol, n] : counts) {
        auto* node = new CodeNode{symbol, nullptr, nullptr};
        queue.push({n, order++, node});
    }
    // Joins the two lightest until one is left. Weights 1, 1, 2 for a, b, c: a and b join to a
    // node of weight 2, which is younger than c, so c gets path 0, a gets 10 and b gets 11.
    while (queue.size() > 1) {
        Item a = queue.top();
        queue.pop();
        Item b = queue.top();
        queue.pop();
        auto* node = new CodeNode{};
        node->zero.reset(a.node);
        node->one.reset(b.node);
        queue.push({a.weight + b.weight, order++, node});
    }
    return std::unique_ptr<CodeNode>(queue.top().node);
}

void collect_paths(CodeTree& t, const CodeNode* n, std::vector<std::uint8_t>& path) {
    // Inner nodes count as well as leaves, so n symbols give 2n - 1 nodes; the table sizes in the
    // header rest on this.
    ++t.nodes;
    // A node has either both children or none, so testing one is enough.
    if (!n->zero) {
        t.paths[n->symbol] = path;
        return;
    }
    path.push_back(0);
    collect_paths(t, n->zero.get(), path);
    path.back() = 1;
    collect_paths(t, n->one.get(), path);
    path.pop_back();
}

std::uint16_t leaf_value(const CodeTree& t, std::uint32_t symbol) {
    return symbol >= ESCAPE ? t.escapes[symbol - ESCAPE] : static_cast<std::uint16_t>(symbol);
}

// Same prefix order as the byte trees, but a leaf spells its 16-bit value as the path of its low
// byte, then of its high byte. at() throws for a byte that is not in the tree; write_smacker
// gathers the byte sets from the same leaf_value to prevent that.
void write_code_nodes(SmackerBits& out, const CodeTree& t, const CodeNode* n, const ByteCode& low, const ByteCode& high) {
    if (!n->zero) {
        out.bit(0);
        const std::uint16_t v = leaf_value(t, n->symbol);
        for (auto b : low.paths.at(static_cast<std::uint8_t>(v))) out.bit(b);
        for (auto b : high.paths.at(static_cast<std::uint8_t>(v >> 8))) out.bit(b);
        return;
    }
    out.bit(1);
    write_code_nodes(out, t, n->zero.get(), low, high);
    write_code_nodes(out, t, n->one.get(), low, high);
}

CodeTree build_code_tree(const std::map<std::uint32_t, std::uint64_t>& counts) {
    CodeTree t;
    if (counts.empty()) return t;
    t.present = true;
    // Escapes are values no leaf holds; where possible made of bytes the byte
    // trees already spell.
    std::set<std::uint16_t> direct;
    std::set<std::uint8_t> lows, highs;
    for (const auto& [s, n] : counts) {
        if (s < ESCAPE) {
            direct.insert(static_cast<std::uint16_t>(s));
            lows.insert(static_cast<std::uint8_t>(s));
            highs.insert(static_cast<std::uint8_t>(s >> 8));
        }
    }
    // For the values 0x0102 and 0x0304 the crossings 0x0104 and 0x0302 are free, and the third
    // escape comes from the search downwards from 0xFFFF. Three are chosen even when the cache is
    // off, as the file always lists them.
    std::vector<std::uint16_t> free;
    for (auto h : highs)
        for (auto l : lows)
            if (free.size() < 3 && !direct.contains(static_cast<std::uint16_t>(h << 8 | l)))
                free.push_back(static_cast<std::uint16_t>(h << 8 | l));
    // A tree that uses nearly all 65536 values leaves no room for escapes; the
    // clips written here never come close.
    for (std::uint32_t v = 0x10000; v-- > 0 && free.size() < 3;)
        if (!direct.contains(static_cast<std::uint16_t>(v)) &&
            std::find(free.begin(), free.end(), static_cast<std::uint16_t>(v)) == free.end())
            free.push_back(static_cast<std::uint16_t>(v));
    assert(free.size() == 3);
    std::copy(free.begin(), free.end(), t.escapes.begin());
    t.root = huffman(counts);
    std::vector<std::uint8_t> path;
    collect_paths(t, t.root.get(), path);
    return t;
}

// Splits n blocks into run codes: 128 doubling up to 2048, else 1 to 59.
std::vector<std::uint32_t> run_codes(std::uint32_t n) {
    std::vector<std::uint32_t> codes;
    while (n > 0) {
        if (n >= 128) {
            // Takes the largest long run that fits. 300 blocks give 256 as code 60, then 44 as
            // code 43; 100 blocks give 59 as code 58, then 41 as code 40.
            std::uint32_t k = 4;
            while ((128u << k) > n) --k;
            codes.push_back(59 + k);
            n -= 128u << k;
        } else {
            const std::uint32_t len = std::min<std::uint32_t>(n, 59);
            codes.push_back(len - 1);
            n -= len;
        }
    }
    return codes;
}

// How a full block is stored: Normal writes all 16 pixels, Half writes rows 0 and 2 and lets each
// stand for two, Double writes one pixel for each 2 by 2 square.
enum class Mode { Normal, Double, Half };

struct Block {
    unsigned kind;  // 0 mono, 1 full, 2 void, 3 solid
    std::uint8_t colour = 0;
    Mode mode = Mode::Normal;
    std::array<std::array<std::uint8_t, 4>, 4> p{};
    // Blocks can share a type value only if everything stated once for the run agrees: the kind,
    // the colour of solid blocks and the mode of full ones.
    bool same_run(const Block& o) const {
        return kind == o.kind && (kind != 3 || colour == o.colour) && (kind != 1 || mode == o.mode);
    }
};

// The first argument goes in the low byte: pair(0x12, 0x34) is 0x3412.
std::uint32_t pair(std::uint8_t lo, std::uint8_t hi) { return std::uint32_t{hi} << 8 | lo; }

// The picture data of one frame as tree values and raw bits.
std::vector<Event> frame_events(const SmackerOptions& o, const SmackerFrameSpec& f, std::vector<std::uint8_t>& shown,
                                bool first) {
    // Counts whole 4 by 4 blocks, numbered row by row. An 8 by 8 picture has 2 in a row and 4 in
    // all, and block 3 starts at x = 4, y = 4.
    const std::uint32_t bpr = o.width / 4, blocks = bpr * (o.height / 4);
    std::vector<Block> list;
    list.reserve(blocks);
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const std::size_t x = 4 * std::size_t{b % bpr}, y = 4 * std::size_t{b / bpr};
        // Key frames and the first frame get no void blocks, so they can be drawn without an
        // earlier picture.
        if (!f.key_frame && !first) {
            bool same = true;
            for (std::size_t r = 0; r < 4 && same; ++r) {
                const std::size_t at = (y + r) * o.width + x;
                same = std::memcmp(shown.data() + at, f.pixels.data() + at, 4) == 0;
            }
            if (same) {
                list.push_back({.kind = 2});
                continue;
            }
        }
        Block k{};
        bool unchanged = true;
        // Up to three distinct colours are told apart; more count as three.
        std::uint8_t colours[3] = {};
        std::size_t distinct = 0;
        for (std::size_t r = 0; r < 4; ++r)
            for (std::size_t c = 0; c < 4; ++c) {
                const std::size_t at = (y + r) * o.width + x + c;
                const std::uint8_t v = f.pixels[at];
                k.p[r][c] = v;
                unchanged = unchanged && shown[at] == v;
                if (std::find(colours, colours + distinct, v) == colours + distinct && distinct < 3) colours[distinct++] = v;
            }
        if (unchanged && !f.key_frame && !first) {
            k.kind = 2;
        } else if (distinct == 1) {
            k.kind = 3;
            k.colour = colours[0];
        } else if (distinct == 2) {
            k.kind = 0;
        } else {
            k.kind = 1;
            const auto& p = k.p;
            // Requires rows 0 and 1 to be equal, and rows 2 and 3. Half and Double drop rows 1 and
            // 3, so nothing is lost only under this condition.
            const bool rows_paired = p[0] == p[1] && p[2] == p[3];
            if (o.version == '4' && o.full_modes && rows_paired) {
                const bool squares = p[0][0] == p[0][1] && p[0][2] == p[0][3] && p[2][0] == p[2][1] && p[2][2] == p[2][3];
                k.mode = squares ? Mode::Double : Mode::Half;
            }
        }
        // Keeps shown equal to what a decoder has on screen after this block; the next frame is
        // compared with it.
        for (std::size_t r = 0; r < 4; ++r)
            for (std::size_t c = 0; c < 4; ++c) shown[(y + r) * o.width + x + c] = k.p[r][c];
        list.push_back(k);
    }

    std::vector<Event> events;
    for (std::size_t b = 0; b < list.size();) {
        std::size_t e = b + 1;
        while (e < list.size() && list[e].same_run(list[b])) ++e;
        std::size_t at = b;
        // A run that needs several codes repeats the type value, and the mode bits with it, at the
        // start of each piece.
        for (std::uint32_t code : run_codes(static_cast<std::uint32_t>(e - b))) {
            const Block& head = list[b];
            // Bits 0 and 1 hold the kind, bits 2 to 7 the run code, bits 8 to 15 the colour. Three
            // solid blocks of colour 5 give 3 | 2 << 2 | 5 << 8 = 0x050B.
            events.push_back({TYPE, head.kind | code << 2 | std::uint32_t{head.colour} << 8});
            if (head.kind == 1 && o.version == '4') {
                // Double is the single bit 1, Half is 0 then 1, Normal is 0 then 0. Written once
                // for each type value, before its pixels.
                if (head.mode == Mode::Double) events.push_back({RAW, 1});
                else events.insert(events.end(), {{RAW, 0}, {RAW, head.mode == Mode::Half ? 1u : 0u}});
            }
            // The inverse of run_codes: code 43 covers 44 blocks, code 60 covers 256.
            const std::size_t n = code < 59 ? code + 1 : 128u << (code - 59);
            for (std::size_t i = 0; i < n; ++i, ++at) {
                const auto& p = list[at].p;
                switch (head.kind) {
                    case 0: {
                        std::uint8_t lo = 255, hi = 0;
                        for (const auto& row : p)
                            for (auto c : row) lo = std::min(lo, c), hi = std::max(hi, c);
                        std::uint32_t mask = 0;
                        // One bit for each pixel, row by row from the lowest, set where the higher
                        // colour stands: row 1, column 2 is bit 6. The block has exactly two
                        // colours, so a clear bit means the lower one.
                        for (unsigned r = 0; r < 4; ++r)
                            for (unsigned c = 0; c < 4; ++c)
                                if (p[r][c] == hi) mask |= 1u << (4 * r + c);
                        events.push_back({MCLR, pair(lo, hi)});
                        events.push_back({MMAP, mask});
                        break;
                    }
                    case 1:
                        if (head.mode == Mode::Normal) {
                            for (unsigned r = 0; r < 4; ++r) {
                                // Within a row the right pair comes before the left pair.
                                events.push_back({FULL, pair(p[r][2], p[r][3])});
                                events.push_back({FULL, pair(p[r][0], p[r][1])});
                            }
                        } else if (head.mode == Mode::Double) {
                            events.push_back({FULL, pair(p[0][0], p[0][2])});
                            events.push_back({FULL, pair(p[2][0], p[2][2])});
                        } else {
                            for (unsigned r = 0; r < 4; r += 2) {
                                events.push_back({FULL, pair(p[r][2], p[r][3])});
                                events.push_back({FULL, pair(p[r][0], p[r][1])});
                            }
                        }
                        break;
                    default: break;
                }
            }
        }
        b = e;
    }
    return events;
}

// Turns values into symbols: a value held in the cache is written as its
// escape. The cache follows the decoder's: emptied to zeros at every frame.
void apply_cache(std::vector<Event>& events, bool use_cache) {
    // One cache for each tree, starting as zeros, so a first value of 0 is already a hit on slot
    // 0.
    std::array<std::array<std::uint32_t, 3>, 4> cache{};
    for (auto& e : events) {
        if (e.tree == RAW) continue;
        auto& c = cache[e.tree];
        const std::uint32_t v = e.value;
        if (use_cache) {
            // The lowest slot wins, since a value can sit in more than one.
            for (std::uint32_t k = 0; k < 3; ++k)
                if (c[k] == v) {
                    e.value = ESCAPE + k;
                    break;
                }
        }
        // Uses the plain value, not the escape that may have replaced it, and runs even with the
        // cache off. After a fresh start, 7, 7, 9, 7 become 7, escape 0, 9, escape 1, and leave
        // the cache as {7, 9, 7}.
        if (v != c[0]) c = {v, c[0], c[1]};
    }
}

// Codes 256 colours as steps from the current palette, trying the cheapest form first: keep a run,
// copy a run from elsewhere, or spell one colour out. Both palettes must hold colours already
// reduced by smacker_palette, or equal colours would not compare as equal.
Bytes palette_chunk(const SmackerPalette& current, const SmackerPalette& wanted) {
    Bytes data;
    auto same = [&](std::size_t i, std::size_t s) {
        return std::equal(current.begin() + 3 * s, current.begin() + 3 * s + 3, wanted.begin() + 3 * i);
    };
    for (std::size_t i = 0; i < 256;) {
        std::size_t run = 0;
        while (i + run < 256 && run < 128 && same(i + run, i + run)) ++run;
        if (run > 0) {
            // The low seven bits hold the run less one, so a run reaches 128. A palette that does
            // not change becomes two bytes of 0xFF.
            data.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            i += run;
            continue;
        }
        std::size_t best = 0, source = 0;
        // Searches the old palette for the longest match of at most 64 colours; ties keep the
        // lowest source. Sources refer to the palette before this chunk, not to entries it has
        // already changed.
        for (std::size_t s = 0; s < 256; ++s) {
            std::size_t m = 0;
            while (m < 64 && i + m < 256 && s + m < 256 && same(i + m, s + m)) ++m;
            if (m > best) best = m, source = s;
        }
        if (best > 0) {
            data.push_back(static_cast<std::uint8_t>(0x40 | (best - 1)));
            data.push_back(static_cast<std::uint8_t>(source));
            i += best;
            continue;
        }
        // Values of 0 to 63 leave the top two bits clear, which sets this form apart from the 0x80
        // and 0x40 ones.
        for (std::size_t c = 0; c < 3; ++c) data.push_back(smacker_six_bit(wanted[3 * i + c]));
        ++i;
    }
    return data;
}

}  // namespace

// Fills each byte from its lowest bit up and starts a new one every eight bits: 1, 0, 1 gives
// 0x05.
SmackerBits& SmackerBits::bit(unsigned b) {
    if (count_ % 8 == 0) data_.push_back(0);
    if (b) data_.back() = static_cast<std::uint8_t>(data_.back() | (1u << (count_ % 8)));
    ++count_;
    return *this;
}

SmackerBits& SmackerBits::bits(std::uint32_t value, unsigned n) {
    // Bits above the value's 32 are zeros.
    for (unsigned i = 0; i < n; ++i) bit(i < 32 ? (value >> i) & 1u : 0u);
    return *this;
}

// Pads a copy with zero bytes up to a multiple of align, which must not be 0; the writer itself
// stays as it was.
std::vector<std::uint8_t> SmackerBits::bytes(std::size_t align) const {
    Bytes out = data_;
    while (out.size() % align != 0) out.push_back(0);
    return out;
}

std::uint8_t smacker_six_bit(std::uint8_t value) {
    std::uint8_t best = 0;
    int best_distance = 1000;
    for (int x = 0; x < 64; ++x) {
        // Spreads 0 to 63 over 0 to 255: 32 shows as 130 and 63 as 255. The strict comparison
        // keeps the lower value on a tie, so 2, which is as near to 0 as to 4, becomes 0.
        const int shown = 4 * x + x / 16;
        if (std::abs(shown - value) < best_distance) best_distance = std::abs(shown - value), best = static_cast<std::uint8_t>(x);
    }
    return best;
}

// Gives the colours a player will show. Applying it twice changes nothing more, because each shown
// value is its own nearest match.
SmackerPalette smacker_palette(const SmackerPalette& palette) {
    SmackerPalette out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t x = smacker_six_bit(palette[i]);
        out[i] = static_cast<std::uint8_t>(4 * x + x / 16);
    }
    return out;
}

SmackerFile write_smacker(const SmackerOptions& o, const std::vector<SmackerFrameSpec>& frames) {
    // Picture data of every frame, as values, then as symbols.
    std::vector<std::uint8_t> shown(std::size_t{o.width} * o.height, 0);
    std::vector<std::vector<Event>> events;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // shown carries the picture from one frame to the next, whereas the cache starts afresh in
        // each call of apply_cache.
        events.push_back(frame_events(o, frames[i], shown, i == 0));
        apply_cache(events.back(), o.use_cache);
    }
    std::array<std::map<std::uint32_t, std::uint64_t>, 4> counts;
    for (const auto& list : events)
        for (const auto& e : list)
            if (e.tree != RAW) ++counts[e.tree][e.value];
    // Four missing trees are refused: a picture without blocks keeps a TYPE tree.
    if (counts[TYPE].empty()) counts[TYPE][0] = 0;

    std::array<CodeTree, 4> trees;
    std::array<ByteCode, 4> lows, highs;
    SmackerBits block;
    std::array<std::uint32_t, 4> sizes{};
    for (std::size_t k = 0; k < 4; ++k) {
        // Must come before the byte sets are gathered, because it picks the escape values that
        // leaf_value returns. Escapes that no event uses add no bytes.
        trees[k] = build_code_tree(counts[k]);
        if (!trees[k].present) {
            // A missing tree is this one bit, and its size stays 0.
            block.bit(0);
            continue;
        }
        std::set<std::uint8_t> lo, hi;
        for (const auto& [s, n] : counts[k]) {
            const std::uint16_t v = leaf_value(trees[k], s);
            lo.insert(static_cast<std::uint8_t>(v));
            hi.insert(static_cast<std::uint8_t>(v >> 8));
        }
        lows[k] = byte_code(lo);
        highs[k] = byte_code(hi);
        block.bit(1);
        write_byte_tree(block, lows[k]);
        write_byte_tree(block, highs[k]);
        for (auto e : trees[k].escapes) block.bits(e, 16);
        write_code_nodes(block, trees[k], trees[k].root.get(), lows[k], highs[k]);
        block.bit(0);
        // Four bytes for each node, leaves included: 3 symbols make 5 nodes and a size of 20.
        sizes[k] = static_cast<std::uint32_t>(4 * trees[k].nodes);
    }
    const Bytes tree_bytes = block.bytes(4);
    if (o.tree_sizes) sizes = *o.tree_sizes;

    // Frames: palette chunk, audio chunks, picture data.
    std::vector<Bytes> data;
    std::vector<std::uint32_t> size_words;
    std::vector<std::uint8_t> types;
    SmackerFileLayout layout;
    // The palette starts black, so the first chunk can keep or copy entries that are zero.
    SmackerPalette current{};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const SmackerFrameSpec& f = frames[i];
        const auto found = o.damage.find(i);
        const SmackerFrameDamage none{};
        const SmackerFrameDamage& d = found == o.damage.end() ? none : found->second;
        Bytes out;
        std::uint8_t type = 0;
        if (f.palette) {
            type |= 1;
            const SmackerPalette wanted = smacker_palette(*f.palette);
            Bytes chunk = d.palette_data ? *d.palette_data : palette_chunk(current, wanted);
            // Moves on even when the chunk's bytes were replaced, so later chunks are coded as if
            // this one had been intact.
            current = wanted;
            // Makes room for the length byte before padding, as the length counts it too. Two data
            // bytes become 3, are padded to 4 and give a count of 1. The longest chunk, 256
            // colours of 3 bytes, gives 193, which fits in the byte.
            chunk.insert(chunk.begin(), 0);
            while (chunk.size() % 4 != 0) chunk.push_back(0);
            chunk[0] = d.palette_count ? *d.palette_count : static_cast<std::uint8_t>(chunk.size() / 4);
            out.insert(out.end(), chunk.begin(), chunk.end());
        }
        bool first_audio = true;
        for (std::size_t k = 0; k < 7; ++k) {
            if (!f.audio[k]) continue;
            // Bit 0 marks a palette, so track k takes bit k + 1.
            type = static_cast<std::uint8_t>(type | (2u << k));
            // The length includes its own four bytes. An override replaces only the number, and
            // only for the frame's first track; the audio bytes stay whole.
            std::uint32_t size = static_cast<std::uint32_t>(4 + f.audio[k]->size());
            if (first_audio && d.audio_size) size = *d.audio_size;
            first_audio = false;
            append_le<std::uint32_t>(out, size);
            out.insert(out.end(), f.audio[k]->begin(), f.audio[k]->end());
        }
        SmackerBits video;
        for (const auto& e : events[i]) {
            if (e.tree == RAW) {
                video.bit(e.value);
                continue;
            }
            // Each symbol was counted when the trees were built, so the lookup finds it.
            for (auto b : trees[e.tree].paths.at(e.value)) video.bit(b);
        }
        Bytes picture = video.bytes();
        // A frame without picture data is refused, even one without blocks.
        if (picture.empty()) picture.push_back(0);
        // Can cut the picture short or lengthen it with zeros.
        if (d.video_bytes) picture.resize(*d.video_bytes, 0);
        SmackerFileLayout::Frame place{};
        // Counted from the start of the frame for now; the frame's place in the file is added once
        // the header's length is known.
        place.video_offset = out.size();
        place.video_size = picture.size();
        out.insert(out.end(), picture.begin(), picture.end());
        while (out.size() % 4 != 0) out.push_back(0);
        place.size = out.size();
        layout.frames.push_back(place);
        // Padding has made the size a multiple of 4, which leaves bit 0 free for the key frame
        // mark: a key frame of 20 bytes is written as 21.
        std::uint32_t word = static_cast<std::uint32_t>(out.size()) | (f.key_frame ? 1u : 0u);
        if (d.size_word) word = *d.size_word;
        size_words.push_back(word);
        types.push_back(type);
        data.push_back(std::move(out));
    }

    Bytes file = {'S', 'M', 'K', static_cast<std::uint8_t>(o.version)};
    append_le<std::uint32_t>(file, o.width);
    append_le<std::uint32_t>(file, o.height);
    // With bit 0 of the flags set, the last frame is left out of the count: 5 frames give 4. Its
    // size word, type byte and data are still written.
    const auto count = static_cast<std::uint32_t>(frames.size() - ((o.flags & 1u) && !frames.empty() ? 1 : 0));
    append_le<std::uint32_t>(file, o.frame_count ? *o.frame_count : count);
    append_le<std::int32_t>(file, o.frame_rate);
    append_le<std::uint32_t>(file, o.flags);
    for (std::size_t k = 0; k < 7; ++k) {
        // The largest audio chunk of the track over all frames, without the four length bytes; 0
        // for a track that is not used.
        std::uint32_t largest = 0;
        for (const auto& f : frames)
            if (f.audio[k]) largest = std::max(largest, static_cast<std::uint32_t>(f.audio[k]->size()));
        append_le<std::uint32_t>(file, largest);
    }
    append_le<std::uint32_t>(file, static_cast<std::uint32_t>(tree_bytes.size()));
    for (auto s : sizes) append_le<std::uint32_t>(file, s);
    for (auto w : o.audio_tracks) append_le<std::uint32_t>(file, w);
    append_le<std::uint32_t>(file, 0);
    for (auto w : size_words) append_le<std::uint32_t>(file, w);
    file.insert(file.end(), types.begin(), types.end());
    layout.trees_offset = file.size();
    layout.trees_size = tree_bytes.size();
    file.insert(file.end(), tree_bytes.begin(), tree_bytes.end());
    for (std::size_t i = 0; i < data.size(); ++i) {
        layout.frames[i].offset = file.size();
        // Must be added before the frame's bytes are appended, while file.size() is still where
        // the frame starts.
        layout.frames[i].video_offset += file.size();
        file.insert(file.end(), data[i].begin(), data[i].end());
    }
    // Only ever shortens. The layout keeps describing the full file, so its offsets may lie past
    // the cut.
    if (o.truncate_to && *o.truncate_to < file.size()) file.resize(*o.truncate_to);
    return {std::move(file), std::move(layout)};
}

}  // namespace vale_test
