// Tree blocks assembled bit by bit from the format's layout: the limits of the
// byte and code trees, the escapes and the cache, and missing bits.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "fixtures.hpp"
#include "vale_smacker/huffman.hpp"

namespace {

using namespace smacker_test;
using vale_smacker::BitReader;
using vale_smacker::HuffmanTree;
using vale_smacker::read_trees;
using vale_test::SmackerBits;

// A byte tree holding one value.
void single_byte_tree(SmackerBits& b, std::uint8_t value) { b.bit(1).bit(0).bits(value, 8).bit(0); }

// A code tree whose low bytes come from a balanced byte tree of `lows` (which
// must have a power-of-two size) and whose high bytes are all 0 (absent tree);
// its structure is a balanced tree of the same leaves, so leaf i is spelled by
// its index bits twice: once for the structure, once for the low byte.
void balanced_code_tree(SmackerBits& b, const std::vector<std::uint8_t>& lows, std::array<std::uint16_t, 3> escapes) {
    unsigned depth = 0;
    while ((1u << depth) < lows.size()) ++depth;
    b.bit(1);
    // Low-byte tree.
    b.bit(1);
    std::function<void(std::size_t, std::size_t)> bytes = [&](std::size_t lo, std::size_t hi) {
        if (hi - lo == 1) {
            b.bit(0).bits(lows[lo], 8);
            return;
        }
        b.bit(1);
        bytes(lo, (lo + hi) / 2);
        bytes((lo + hi) / 2, hi);
    };
    bytes(0, lows.size());
    b.bit(0);
    b.bit(0);  // high-byte tree absent
    for (auto e : escapes) b.bits(e, 16);
    std::function<void(std::size_t, std::size_t, std::uint32_t, unsigned)> nodes = [&](std::size_t lo, std::size_t hi,
                                                                                        std::uint32_t path, unsigned d) {
        if (hi - lo == 1) {
            b.bit(0);
            for (unsigned k = 0; k < depth; ++k) b.bit((path >> (depth - 1 - k)) & 1u);
            return;
        }
        b.bit(1);
        nodes(lo, (lo + hi) / 2, path << 1, d + 1);
        nodes((lo + hi) / 2, hi, path << 1 | 1, d + 1);
    };
    nodes(0, lows.size(), 0, 0);
    b.bit(0);
}

std::string trees_error(const SmackerBits& bits, std::array<std::uint32_t, 4> sizes = {1000, 1000, 1000, 1000}) {
    auto trees = read_trees(bits.bytes(), sizes);
    return trees ? std::string("read") : trees.error();
}

// Lookups from every bit of the data, and then one after another until it
// runs out, give the values, failures, cache and bit positions of a walk that
// takes one bit at a time over a copy of the nodes, with its own cache.
void expect_lookups_walk_bit_by_bit(HuffmanTree& tree, const Bytes& data) {
    std::vector<std::uint32_t> nodes = tree.nodes();
    const auto cache = tree.cache();
    auto walk = [&](BitReader& in) -> std::int64_t {
        std::uint64_t i = 0;
        while (nodes[i] & vale_smacker::BRANCH) {
            if (in.at_end()) return -1;
            i = in.bit() ? i + 1 + (nodes[i] & 0x7FFFFFFFu) : i + 1;
            if (i >= nodes.size()) return -1;
        }
        const std::uint32_t v = nodes[i], first = nodes[cache[0]];
        if (v != first) {
            nodes[cache[2]] = nodes[cache[1]];
            nodes[cache[1]] = first;
            nodes[cache[0]] = v;
        }
        return v;
    };
    for (unsigned from = 0; from <= 8 * data.size(); ++from) {
        BitReader fast(data), slow(data);
        fast.skip(from);
        slow.skip(from);
        ASSERT_EQ(tree.lookup(fast), walk(slow)) << "from bit " << from;
        ASSERT_EQ(fast.position(), slow.position()) << "from bit " << from;
    }
    BitReader fast(data), slow(data);
    tree.reset_cache();
    for (auto slot : cache) nodes[slot] = 0;
    for (int q = 0; q < 120; ++q) {
        ASSERT_EQ(tree.lookup(fast), walk(slow)) << "lookup " << q;
        ASSERT_EQ(fast.position(), slow.position()) << "lookup " << q;
    }
}

TEST(SmackerTrees, MissingTrees) {
    EXPECT_EQ(trees_error(SmackerBits{}), "no Huffman trees");
    EXPECT_EQ(trees_error(SmackerBits{}.bits(0, 4)), "all four Huffman trees are missing");

    // Only TYPE present, a single leaf 0x0203: the others give 0 and read no bits.
    SmackerBits one;
    one.bits(0, 3).bit(1);
    single_byte_tree(one, 0x03);
    single_byte_tree(one, 0x02);
    one.bits(0xFFFF, 16).bits(0xFFFE, 16).bits(0xFFFD, 16).bit(0).bit(0);
    auto trees = read_trees(one.bytes(), {0, 0, 0, 4});
    ASSERT_TRUE(trees) << trees.error();
    const Bytes data = {0xFF};
    BitReader in(data);
    EXPECT_EQ((*trees)[vale_smacker::MMAP].lookup(in), 0);
    EXPECT_EQ((*trees)[vale_smacker::TYPE].lookup(in), 0x0203);
    EXPECT_EQ(in.position(), 0u);
}

TEST(SmackerTrees, ByteTreeLimits) {
    // 512 leaves: the 257th is refused.
    SmackerBits wide;
    wide.bit(1).bit(1);
    std::function<void(unsigned)> full = [&](unsigned d) {
        if (d == 9) {
            wide.bit(0).bits(0x5A, 8);
            return;
        }
        wide.bit(1);
        full(d + 1);
        full(d + 1);
    };
    full(0);
    EXPECT_EQ(trees_error(wide), "byte tree has more than 256 leaves");

    SmackerBits deep;
    deep.bit(1).bit(1).bits(0xFFFFFFF, 28).bits(0, 64);
    EXPECT_EQ(trees_error(deep), "byte tree too deep");
    // The same depth reached through 1-subtrees, each branch's 0-subtree a leaf.
    SmackerBits deep_ones;
    deep_ones.bit(1).bit(1);
    for (int i = 0; i < 28; ++i) deep_ones.bit(1).bit(0).bits(1, 8);
    deep_ones.bits(0, 64);
    EXPECT_EQ(trees_error(deep_ones), "byte tree too deep");
    SmackerBits deep_ok;  // 27 branches: the leaves sit at depth 27
    deep_ok.bit(1).bit(1).bits(0x7FFFFFF, 27);
    for (int i = 0; i < 28; ++i) deep_ok.bit(0).bits(1, 8);
    EXPECT_NE(trees_error(deep_ok), "byte tree too deep");

    SmackerBits cut;
    cut.bit(1).bit(1).bit(0).bits(0x3, 5);  // a leaf with 5 of its 8 bits
    EXPECT_EQ(trees_error(cut), "byte tree truncated");
}

TEST(SmackerTrees, CodeTreeLimits) {
    // Declared size 12 holds three nodes (a branch and two leaves) ...
    SmackerBits three;
    balanced_code_tree(three, {1, 2}, {0xF0, 0xF1, 0xF2});
    three.bits(0, 3);
    auto trees = read_trees(three.bytes(), {12, 0, 0, 0});
    ASSERT_TRUE(trees) << trees.error();
    // ... and the three cache leaves follow beyond the limit.
    EXPECT_EQ((*trees)[0].nodes().size(), 6u);
    // A fourth node is refused.
    SmackerBits five;
    balanced_code_tree(five, {1, 2, 3, 4}, {0xF0, 0xF1, 0xF2});
    five.bits(0, 3);
    EXPECT_EQ(trees_error(five, {12, 0, 0, 0}), "code tree larger than its declared size");
    EXPECT_EQ(trees_error(five, {0xFFFFFFF, 0, 0, 0}), "code tree size too large");
    EXPECT_EQ(trees_error(five, {0xFFFFFFE, 0, 0, 0}), "read");

    SmackerBits deep;
    deep.bit(1);
    single_byte_tree(deep, 1);
    single_byte_tree(deep, 0);
    deep.bits(0, 48);
    for (int i = 0; i < 501; ++i) deep.bit(1);
    deep.bits(0, 64);
    EXPECT_EQ(trees_error(deep, {100000, 0, 0, 0}), "code tree too deep");
    SmackerBits deep_ones;  // through 1-subtrees
    deep_ones.bit(1);
    single_byte_tree(deep_ones, 1);
    single_byte_tree(deep_ones, 0);
    deep_ones.bits(0, 48);
    for (int i = 0; i < 501; ++i) deep_ones.bit(1).bit(0);
    deep_ones.bits(0, 64);
    EXPECT_EQ(trees_error(deep_ones, {100000, 0, 0, 0}), "code tree too deep");

    SmackerBits cut;
    cut.bit(1);
    single_byte_tree(cut, 1);
    single_byte_tree(cut, 0);
    cut.bits(0, 48);
    const std::size_t used = cut.size();
    // The structure's branches run to the end of the block.
    while (cut.size() % 8 != 0 || cut.size() == used) cut.bit(1);
    EXPECT_EQ(trees_error(cut, {100000, 0, 0, 0}), "code tree truncated");
}

TEST(SmackerTrees, LastLeafReadsPastTheEnd) {
    // Three trees absent, then TYPE with low bytes 0x10, 0x20, 0x30 and no
    // high-byte tree: 84 bits before the structure. The structure is a branch
    // and two leaves, the last leaf's own bit being the block's last (bit 87);
    // its low-byte walk reads past the end as 0, the leaf is completed, and
    // only then is the block found short.
    SmackerBits b;
    b.bits(0, 3).bit(1);
    b.bit(1).bit(1).bit(0).bits(0x10, 8).bit(1).bit(0).bits(0x20, 8).bit(0).bits(0x30, 8).bit(0);
    b.bit(0);
    b.bits(0xAAAA, 16).bits(0xBBBB, 16).bits(0xCCCC, 16);
    ASSERT_EQ(b.size(), 84u);
    b.bit(1).bit(0).bit(0).bit(0);
    ASSERT_EQ(b.bytes().size(), 11u);
    EXPECT_EQ(trees_error(b, {0, 0, 0, 12}), "Huffman trees truncated");
    // One bit earlier the structure itself is cut.
    Bytes shorter = b.bytes();
    shorter.resize(10);
    auto trees = read_trees(shorter, {0, 0, 0, 12});
    ASSERT_FALSE(trees);
    EXPECT_EQ(trees.error(), "code tree truncated");
}

TEST(SmackerTrees, CacheTakesTheEscapedLeaves) {
    // Four leaves: 0x01, 0x02, 0x03 and the escape 0xF0 (slot 0).
    SmackerBits b;
    balanced_code_tree(b, {0x01, 0x02, 0x03, 0xF0}, {0xF0, 0xF1, 0xF2});
    b.bits(0, 3);
    auto trees = read_trees(b.bytes(), {28, 0, 0, 0});
    ASSERT_TRUE(trees) << trees.error();
    HuffmanTree& t = (*trees)[0];
    EXPECT_EQ(t.cache()[0], 6u);  // the fourth leaf, in preorder after three branches and three leaves
    auto slot = [&](int k) { return t.nodes()[t.cache()[k]]; };
    // Codes, first bit first: 00 → 0x01, 01 → 0x02, 10 → 0x03, 11 → escape 0.
    // In least-significant-bit-first order the bytes read: a = 01, b = 10,
    // c = 00; then a again twice, then the escape.
    SmackerBits data;
    data.bit(0).bit(0);  // 0x01
    data.bit(0).bit(1);  // 0x02
    data.bit(1).bit(0);  // 0x03
    data.bit(1).bit(0);  // 0x03 again: no change
    data.bit(1).bit(1);  // escape slot 0: 0x03
    const Bytes bytes = data.bytes();
    BitReader in(bytes);
    t.reset_cache();
    EXPECT_EQ(t.lookup(in), 1);
    EXPECT_EQ(t.lookup(in), 2);
    EXPECT_EQ(t.lookup(in), 3);
    EXPECT_EQ(slot(0), 3u);
    EXPECT_EQ(slot(1), 2u);
    EXPECT_EQ(slot(2), 1u);
    EXPECT_EQ(t.lookup(in), 3);
    EXPECT_EQ(slot(0), 3u);
    EXPECT_EQ(slot(1), 2u);
    EXPECT_EQ(slot(2), 1u);
    EXPECT_EQ(t.lookup(in), 3);
    t.reset_cache();
    EXPECT_EQ(slot(0) | slot(1) | slot(2), 0u);
    // The byte's last six bits are zeros; past them a walk fails.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.lookup(in), 1);
    EXPECT_EQ(t.lookup(in), -1);
}

TEST(SmackerTrees, TableWalkAgreesWithABitByBitWalk) {
    // Random trees up to 24 deep and combs up to 80 deep, walked over data of
    // every length around the 12-bit table and the 56-bit peek.
    for (unsigned seed = 0; seed < 400; ++seed) {
        std::mt19937 rng(seed);
        auto draw = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
        SmackerBits b;
        // Present; a low-byte tree of four leaves; no high-byte tree.
        b.bit(1).bit(1).bit(1);
        b.bit(1).bit(0).bits(draw(256), 8).bit(0).bits(draw(256), 8);
        b.bit(1).bit(0).bits(draw(256), 8).bit(0).bits(draw(256), 8).bit(0);
        b.bit(0);
        for (int k = 0; k < 3; ++k) b.bits(draw(3) == 0 ? draw(256) : 0xFFFF, 16);
        const std::uint32_t max_depth = 1 + draw(24);
        std::function<void(std::uint32_t)> node = [&](std::uint32_t depth) {
            if (depth < max_depth && draw(100) < (depth < 3 ? 90u : 55u)) {
                b.bit(1);
                node(depth + 1);
                node(depth + 1);
            } else {
                b.bit(0).bits(draw(4), 2);
            }
        };
        // Every fourth tree is a comb deeper than one peek, walked by data of
        // mostly set bits.
        const bool comb = seed % 4 == 0;
        const std::uint32_t comb_depth = 40 + draw(40);
        if (comb) {
            for (std::uint32_t d = 0; d < comb_depth; ++d) b.bit(1).bit(0).bits(draw(4), 2);
            b.bit(0).bits(draw(4), 2);
        } else {
            node(0);
        }
        b.bit(0).bits(0, 3);
        auto trees = read_trees(b.bytes(), {100000, 0, 0, 0});
        ASSERT_TRUE(trees) << seed << ": " << trees.error();
        Bytes data(comb ? 8 + draw(16) : draw(24));
        for (auto& x : data) x = static_cast<std::uint8_t>(comb && draw(8) != 0 ? 0xFF : draw(256));
        SCOPED_TRACE(seed);
        ASSERT_NO_FATAL_FAILURE(expect_lookups_walk_bit_by_bit((*trees)[vale_smacker::MMAP], data));
    }
}

// Tree shapes as their structure bits in the order they are stored: '1' a
// branch (then its 0-subtree and its 1-subtree), '0' a leaf.
std::string complete(unsigned depth) { return depth == 0 ? "0" : "1" + complete(depth - 1) + complete(depth - 1); }
// Each branch's 0-subtree a leaf: codes 0, 10, 110, ...
std::string right_comb(unsigned branches) {
    std::string s;
    for (unsigned i = 0; i < branches; ++i) s += "10";
    return s + "0";
}
// Each branch's 1-subtree a leaf: codes 1, 01, 001, ...
std::string left_comb(unsigned branches) { return std::string(branches, '1') + std::string(branches + 1, '0'); }
// The shape with its leaf `leaf` (counted in stored order) grown into `sub`.
std::string graft(std::string shape, std::size_t leaf, const std::string& sub) {
    std::size_t at = 0;
    for (std::size_t k = 0;; ++at)
        if (shape[at] == '0' && k++ == leaf) break;
    return shape.replace(at, 1, sub);
}

// The code of each leaf of a shape, first bit first, in stored order.
std::vector<std::vector<unsigned>> leaf_codes(const std::string& shape) {
    std::vector<std::vector<unsigned>> codes;
    std::vector<unsigned> path;
    std::size_t at = 0;
    std::function<void()> node = [&] {
        if (shape[at++] == '0') {
            codes.push_back(path);
            return;
        }
        path.push_back(0);
        node();
        path.back() = 1;
        node();
        path.pop_back();
    };
    node();
    return codes;
}

// A tree block whose MMAP tree has the shape `code`; the other trees are
// absent. The low bytes of its leaves come from a byte tree of the shape
// `bytes` whose leaf k holds `byte(k)`: code leaf j spells byte leaf
// `spell(j)`. The high bytes are 0 (no tree) and no leaf is an escape.
Bytes code_tree_block(const std::string& code, const std::string& bytes,
                      const std::function<std::uint8_t(std::size_t)>& byte,
                      const std::function<std::size_t(std::size_t)>& spell) {
    SmackerBits b;
    b.bit(1).bit(1);
    std::size_t k = 0;
    for (char c : bytes) c == '1' ? b.bit(1) : b.bit(0).bits(byte(k++), 8);
    b.bit(0).bit(0);
    b.bits(0xFF00, 16).bits(0xFF01, 16).bits(0xFF02, 16);
    const auto spelling = leaf_codes(bytes);
    std::size_t j = 0;
    for (char c : code) {
        b.bit(c == '1');
        if (c == '0')
            for (unsigned bit : spelling[spell(j++)]) b.bit(bit);
    }
    b.bit(0).bits(0, 3);
    return b.bytes();
}

std::uint8_t scattered(std::size_t k) { return static_cast<std::uint8_t>(k * 37 + 5); }

TEST(SmackerTrees, JumpTableIsTheWalkOfEachIndex) {
    // Each table entry is where a walk of its index's bits from the root
    // stops: at a leaf, or at a branch TABLE_BITS deep. The table is as deep
    // as the deepest leaf up to TABLE_BITS; the lookups through it agree with
    // a walk of one bit at a time.
    const unsigned T = vale_smacker::TABLE_BITS;
    struct Case {
        const char* name;
        std::string shape;
        unsigned table_bits;
    };
    const Case cases[] = {
        {"one leaf", "0", 0},
        {"two leaves", "100", 1},
        {"complete, one short of the table", complete(T - 1), T - 1},
        {"complete, as deep as the table", complete(T), T},
        {"one code longer than the table", graft(complete(T), 2 * T, complete(3)), T},
        {"right comb just past the table", right_comb(T + 1), T},
        {"left comb just past the table", left_comb(T + 1), T},
        {"deepest right comb", right_comb(500), T},
        {"deepest left comb", left_comb(500), T},
        {"shallow leaves beside a deep path", graft(right_comb(3), 3, left_comb(40)), T},
    };
    std::mt19937 rng(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto trees = read_trees(code_tree_block(c.shape, complete(2), scattered, [](std::size_t j) { return j % 4; }),
                                {100000, 0, 0, 0});
        ASSERT_TRUE(trees) << trees.error();
        HuffmanTree& tree = (*trees)[vale_smacker::MMAP];
        const auto& nodes = tree.nodes();
        const auto table = tree.table();
        ASSERT_EQ(table.size(), c.table_bits == 0 ? 0u : std::size_t{1} << c.table_bits);
        for (std::uint32_t t = 0; t < table.size(); ++t) {
            std::uint64_t i = 0;
            std::uint32_t taken = 0;
            while (taken < c.table_bits && (nodes[i] & vale_smacker::BRANCH) != 0) {
                i = (t >> taken) & 1u ? i + 1 + (nodes[i] & 0x7FFFFFFFu) : i + 1;
                ++taken;
            }
            ASSERT_EQ(table[t].node, i) << t;
            ASSERT_EQ(table[t].bits, taken) << t;
        }
        // Data of mostly set bits walks the combs deep, and past the table.
        Bytes data(72);
        for (auto& x : data) x = static_cast<std::uint8_t>(rng() % 8 != 0 ? 0xFF : rng());
        ASSERT_NO_FATAL_FAILURE(expect_lookups_walk_bit_by_bit(tree, data));
        for (auto& x : data) x = static_cast<std::uint8_t>(rng() % 8 != 0 ? 0x00 : rng());
        ASSERT_NO_FATAL_FAILURE(expect_lookups_walk_bit_by_bit(tree, data));
    }
}

TEST(SmackerTrees, LeavesSpelledByEveryShapeOfByteTree) {
    // Every leaf of a code tree spells a different leaf of its low-byte tree;
    // read back, the leaves hold those bytes in order, whatever the byte
    // tree's depth around its 8-bit table and up to the deepest allowed.
    const unsigned B = vale_smacker::BYTE_TABLE_BITS;
    const std::pair<const char*, std::string> shapes[] = {
        {"one leaf", "0"},
        {"complete, as deep as the table", complete(B)},
        {"codes longer than the table", graft(complete(B - 1), 5, right_comb(12))},
        {"deepest right comb", right_comb(27)},
        {"deepest left comb", left_comb(27)},
    };
    for (const auto& [name, shape] : shapes) {
        SCOPED_TRACE(name);
        const std::size_t leaves = leaf_codes(shape).size();
        // A right comb of code leaves, one for each byte leaf.
        auto trees = read_trees(code_tree_block(right_comb(static_cast<unsigned>(leaves)), shape, scattered,
                                                [&](std::size_t j) { return j % leaves; }),
                                {100000, 0, 0, 0});
        ASSERT_TRUE(trees) << trees.error();
        std::vector<std::uint32_t> values;
        for (auto n : (*trees)[vale_smacker::MMAP].nodes())
            if ((n & vale_smacker::BRANCH) == 0) values.push_back(n);
        // The last code leaf and the three cache leaves.
        ASSERT_EQ(values.size(), leaves + 1 + 3);
        for (std::size_t j = 0; j <= leaves; ++j) EXPECT_EQ(values[j], scattered(j % leaves)) << j;
    }
}

}  // namespace
