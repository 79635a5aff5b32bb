// Reading and walking the Huffman trees of a Smacker file.

#include "vale_smacker/huffman.hpp"

#include <algorithm>

namespace vale_smacker {

namespace {

constexpr unsigned MAX_BYTE_TREE_DEPTH = 27;
constexpr unsigned MAX_CODE_TREE_DEPTH = 500;
constexpr unsigned MAX_BYTE_TREE_LEAVES = 256;
constexpr std::uint32_t MAX_DECLARED_SIZE = 0xFFFFFFE;
constexpr std::uint32_t SUBTREE_MASK = 0x7FFFFFFFu;
constexpr std::size_t FIRST_NODES = 4096;
// Bits a 64-bit peek surely holds wherever the position lies in its byte.
constexpr unsigned PEEK_BITS = 56;

// Where a branch's 1-subtree starts: after the branch and its 0-subtree,
// saturating like the stored count.
inline std::uint64_t one_child(std::uint64_t index, std::uint32_t node) {
    return index + 1 + (node & SUBTREE_MASK);
}

// Fills a jump table of 2^bits entries in one pass over the nodes of a whole
// tree, which lie in preorder (a branch, its 0-subtree, its 1-subtree).
// Where a walk stops (a leaf, or a branch `bits` deep) after taking the bits
// `code`, every entry whose low bits are `code` walks the same way and gets
// `entry(node, bits taken)`. `branch(node)` tells a branch.
template <class Entry, class Branch, class Make>
void fill_jumps(std::vector<Entry>& table, unsigned bits, std::size_t size, const Branch& branch, const Make& entry) {
    // The 1-subtrees still to visit, the deepest last.
    struct Pending {
        std::uint32_t code;
        unsigned taken;
    };
    static_assert(BYTE_TABLE_BITS <= TABLE_BITS);
    std::array<Pending, TABLE_BITS> pending;
    std::size_t waiting = 0;
    std::uint32_t code = 0;
    unsigned taken = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (branch(i) && taken < bits) {
            pending[waiting++] = {code | 1u << taken, taken + 1};
            ++taken;
            continue;
        }
        const Entry e = entry(i, taken);
        for (std::size_t t = code; t < table.size(); t += std::size_t{1} << taken) table[t] = e;
        // A branch as deep as the table: its subtree is walked at lookup.
        if (branch(i))
            for (std::size_t open = 2; open > 0 && i + 1 < size;) open = branch(++i) ? open + 1 : open - 1;
        if (waiting == 0) return;
        --waiting;
        code = pending[waiting].code;
        taken = pending[waiting].taken;
    }
}

// The branches of a tree being read whose 0-subtree is not complete yet, the
// innermost last. Nodes are stored in preorder, so a tree is read without
// recursion: a leaf completes every subtree it ends, and the innermost open
// branch goes on with its 1-subtree, one deeper than itself.
template <std::size_t N>
class OpenBranches {
public:
    struct Branch {
        std::uint32_t at;
        unsigned depth;
    };
    // The depth limits keep N branches at most open, and the node limits
    // keep indexes within 32 bits.
    void push(std::size_t at, unsigned depth) { branches_[size_++] = {static_cast<std::uint32_t>(at), depth}; }
    bool empty() const { return size_ == 0; }
    Branch pop() { return branches_[--size_]; }

private:
    std::array<Branch, N> branches_;
    std::size_t size_ = 0;
};

}  // namespace

std::expected<ByteTree, std::string> ByteTree::read(BitReader& in) {
    ByteTree tree;
    if (in.bit() == 0) return tree;
    auto& nodes = tree.nodes_;
    nodes.reserve(2 * MAX_BYTE_TREE_LEAVES - 1);
    OpenBranches<MAX_BYTE_TREE_DEPTH + 1> open;
    unsigned depth = 0;
    unsigned leaves = 0;
    while (true) {
        if (depth > MAX_BYTE_TREE_DEPTH) return std::unexpected("byte tree too deep");
        if (in.bit() == 1) {
            open.push(nodes.size(), depth);
            nodes.push_back({false, 0});
            ++depth;
            continue;
        }
        if (leaves == MAX_BYTE_TREE_LEAVES) return std::unexpected("byte tree has more than 256 leaves");
        if (in.left() < 8) return std::unexpected("byte tree truncated");
        ++leaves;
        tree.table_bits_ = std::max(tree.table_bits_, std::min(depth, BYTE_TABLE_BITS));
        nodes.push_back({true, static_cast<std::uint16_t>(in.bits(8))});
        if (open.empty()) break;
        const auto branch = open.pop();
        // At most 256 leaves and a few more branches: the index fits.
        nodes[branch.at].value = static_cast<std::uint16_t>(nodes.size());
        depth = branch.depth + 1;
    }
    in.skip(1);
    if (nodes.size() == 1) {
        tree.single_ = true;
        tree.single_value_ = static_cast<std::uint8_t>(nodes[0].value);
        nodes.clear();
        return tree;
    }
    tree.table_.resize(std::size_t{1} << tree.table_bits_);
    fill_jumps(
        tree.table_, tree.table_bits_, nodes.size(), [&](std::size_t i) { return !nodes[i].leaf; },
        [&](std::size_t i, unsigned taken) {
            return Jump{static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(taken), nodes[i].leaf,
                        static_cast<std::uint8_t>(nodes[i].value)};
        });
    return tree;
}

std::expected<HuffmanTree, std::string> HuffmanTree::read(BitReader& in, std::uint32_t declared, unsigned& absent) {
    HuffmanTree tree;
    if (in.bit() == 0) {
        ++absent;
        return tree;
    }
    if (declared > MAX_DECLARED_SIZE) return std::unexpected("code tree size too large");
    auto low = ByteTree::read(in);
    if (!low) return std::unexpected(low.error());
    auto high = ByteTree::read(in);
    if (!high) return std::unexpected(high.error());
    std::array<std::uint16_t, 3> escapes{};
    for (auto& e : escapes) e = static_cast<std::uint16_t>(in.bits(16));
    const std::size_t limit = (std::size_t{declared} + 3) / 4;
    // A node takes at least one bit: storage grows with what is read, and
    // only a few thousand nodes are reserved ahead.
    tree.nodes_.clear();
    tree.nodes_.reserve(std::min<std::size_t>({limit, in.left(), FIRST_NODES}) + 3);
    std::array<std::int64_t, 3> slots = {-1, -1, -1};
    if (auto r = tree.read_nodes(in, *low, *high, escapes, slots, limit); !r) return std::unexpected(r.error());
    in.skip(1);
    for (std::size_t k = 0; k < 3; ++k) {
        if (slots[k] < 0) {
            slots[k] = static_cast<std::int64_t>(tree.nodes_.size());
            tree.nodes_.push_back(0);
        }
        tree.cache_[k] = static_cast<std::uint32_t>(slots[k]);
    }
    if ((tree.nodes_[0] & BRANCH) != 0) {
        const auto& nodes = tree.nodes_;
        tree.table_.resize(std::size_t{1} << tree.table_bits_);
        fill_jumps(
            tree.table_, tree.table_bits_, nodes.size(), [&](std::size_t i) { return (nodes[i] & BRANCH) != 0; },
            [](std::size_t i, unsigned taken) {
                return Jump{static_cast<std::uint32_t>(i), taken};
            });
    }
    return tree;
}

std::expected<void, std::string> HuffmanTree::read_nodes(BitReader& in, const ByteTree& low, const ByteTree& high,
                                                         const std::array<std::uint16_t, 3>& escapes,
                                                         std::array<std::int64_t, 3>& slots, std::size_t limit) {
    OpenBranches<MAX_CODE_TREE_DEPTH + 1> open;
    unsigned depth = 0;
    while (true) {
        if (depth > MAX_CODE_TREE_DEPTH) return std::unexpected("code tree too deep");
        if (nodes_.size() == limit) return std::unexpected("code tree larger than its declared size");
        if (in.at_end()) return std::unexpected("code tree truncated");
        if (in.bit() == 1) {
            open.push(nodes_.size(), depth);
            nodes_.push_back(BRANCH);
            ++depth;
            continue;
        }
        table_bits_ = std::max(table_bits_, std::min(depth, TABLE_BITS));
        const std::uint32_t lo = low.lookup(in);
        const std::uint32_t hi = high.lookup(in);
        const auto v = static_cast<std::uint16_t>(hi << 8 | lo);
        std::size_t k = 0;
        while (k < 3 && v != escapes[k]) ++k;
        if (k < 3) slots[k] = static_cast<std::int64_t>(nodes_.size());
        nodes_.push_back(k < 3 ? 0 : v);
        if (open.empty()) return {};
        const auto branch = open.pop();
        const std::size_t count = nodes_.size() - branch.at - 1;
        nodes_[branch.at] = BRANCH | static_cast<std::uint32_t>(std::min<std::size_t>(count, SUBTREE_MASK));
        depth = branch.depth + 1;
    }
}

std::int32_t HuffmanTree::lookup(BitReader& in) {
    std::uint64_t i = 0;
    if (!table_.empty() && in.left() >= PEEK_BITS) {
        // Every bit of the walk up to PEEK_BITS lies in the data, so none of
        // them can end it early: walk them from one word.
        const std::uint64_t word = in.peek64();
        const Jump j = table_[word & (table_.size() - 1)];
        unsigned used = j.bits;
        i = j.node;
        while ((nodes_[i] & BRANCH) != 0 && used < PEEK_BITS) {
            i = ((word >> used) & 1u) ? one_child(i, nodes_[i]) : i + 1;
            ++used;
            if (i >= nodes_.size()) {
                in.skip(used);
                return -1;
            }
        }
        in.skip(used);
    } else if (!table_.empty() && in.left() >= table_bits_) {
        const Jump j = table_[in.peek64() & (table_.size() - 1)];
        in.skip(j.bits);
        i = j.node;
    }
    while ((nodes_[i] & BRANCH) != 0) {
        if (in.at_end()) return -1;
        i = in.bit() ? one_child(i, nodes_[i]) : i + 1;
        if (i >= nodes_.size()) return -1;
    }
    const std::uint32_t v = nodes_[i];
    const std::uint32_t first = nodes_[cache_[0]];
    if (v != first) {
        nodes_[cache_[2]] = nodes_[cache_[1]];
        nodes_[cache_[1]] = first;
        nodes_[cache_[0]] = v;
    }
    return static_cast<std::int32_t>(v);
}

std::expected<Trees, std::string> read_trees(std::span<const std::uint8_t> block,
                                             const std::array<std::uint32_t, 4>& declared) {
    if (block.empty()) return std::unexpected("no Huffman trees");
    BitReader in(block);
    Trees trees;
    unsigned absent = 0;
    for (std::size_t k = 0; k < trees.size(); ++k) {
        auto tree = HuffmanTree::read(in, declared[k], absent);
        if (!tree) return std::unexpected(tree.error());
        trees[k] = std::move(*tree);
    }
    if (absent == trees.size()) return std::unexpected("all four Huffman trees are missing");
    if (in.position() > in.end()) return std::unexpected("Huffman trees truncated");
    return trees;
}

}  // namespace vale_smacker
