// Reading and walking the Huffman trees of a Smacker file.

#include "vale_smacker/huffman.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vale_smacker {

namespace {

constexpr unsigned MAX_BYTE_TREE_DEPTH = 27;
constexpr unsigned MAX_CODE_TREE_DEPTH = 500;
constexpr unsigned MAX_BYTE_TREE_LEAVES = 256;
constexpr std::uint32_t MAX_DECLARED_SIZE = 0xFFFFFFE;
constexpr std::uint32_t SUBTREE_MASK = 0x7FFFFFFFu;
constexpr std::uint32_t NO_NODE = 0xFFFFFFFFu;
// Bits a 64-bit peek surely holds wherever the position lies in its byte.
constexpr unsigned PEEK_BITS = 56;

// Where a branch's 1-subtree starts: after the branch and its 0-subtree,
// saturating like the stored count.
inline std::uint64_t one_child(std::uint64_t index, std::uint32_t node) {
    return index + 1 + (node & SUBTREE_MASK);
}

}  // namespace

std::uint64_t BitReader::peek64() const {
    if (pos_ >= end_) return 0;
    const std::size_t byte = static_cast<std::size_t>(pos_ >> 3);
    std::uint64_t v = 0;
    if (data_.size() - byte >= 8) {
        std::memcpy(&v, data_.data() + byte, 8);
        if constexpr (std::endian::native == std::endian::big) v = std::byteswap(v);
        return v >> (pos_ & 7);
    }
    const std::size_t n = std::min<std::size_t>(8, data_.size() - byte);
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{data_[byte + i]} << (8 * i);
    return v >> (pos_ & 7);
}

std::expected<ByteTree, std::string> ByteTree::read(BitReader& in) {
    ByteTree tree;
    if (in.bit() == 0) return tree;
    unsigned leaves = 0;
    if (auto r = tree.read_node(in, 0, leaves); !r) return std::unexpected(r.error());
    in.skip(1);
    if (tree.nodes_.size() == 1 && tree.nodes_[0].leaf) {
        tree.single_ = true;
        tree.single_value_ = static_cast<std::uint8_t>(tree.nodes_[0].value);
        tree.nodes_.clear();
    }
    return tree;
}

std::expected<void, std::string> ByteTree::read_node(BitReader& in, unsigned depth, unsigned& leaves) {
    if (depth > MAX_BYTE_TREE_DEPTH) return std::unexpected("byte tree too deep");
    if (in.bit() == 1) {
        const std::size_t at = nodes_.size();
        nodes_.push_back({false, 0});
        if (auto r = read_node(in, depth + 1, leaves); !r) return r;
        // At most 256 leaves and 255 branches, so the index fits.
        nodes_[at].value = static_cast<std::uint16_t>(nodes_.size());
        return read_node(in, depth + 1, leaves);
    }
    if (leaves == MAX_BYTE_TREE_LEAVES) return std::unexpected("byte tree has more than 256 leaves");
    if (in.left() < 8) return std::unexpected("byte tree truncated");
    ++leaves;
    nodes_.push_back({true, static_cast<std::uint16_t>(in.bits(8))});
    return {};
}

std::uint8_t ByteTree::lookup(BitReader& in) const {
    if (single_) return single_value_;
    std::size_t i = 0;
    while (i < nodes_.size()) {
        const Node& n = nodes_[i];
        if (n.leaf) return static_cast<std::uint8_t>(n.value);
        i = in.bit() ? n.value : i + 1;
    }
    return 0;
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
    tree.nodes_.clear();
    std::array<std::int64_t, 3> slots = {-1, -1, -1};
    if (auto r = tree.read_node(in, 0, *low, *high, escapes, slots, limit); !r) return std::unexpected(r.error());
    in.skip(1);
    for (std::size_t k = 0; k < 3; ++k) {
        if (slots[k] < 0) {
            slots[k] = static_cast<std::int64_t>(tree.nodes_.size());
            tree.nodes_.push_back(0);
        }
        tree.cache_[k] = static_cast<std::uint32_t>(slots[k]);
    }
    tree.build_table();
    return tree;
}

std::expected<void, std::string> HuffmanTree::read_node(BitReader& in, unsigned depth, const ByteTree& low,
                                                        const ByteTree& high,
                                                        const std::array<std::uint16_t, 3>& escapes,
                                                        std::array<std::int64_t, 3>& slots, std::size_t limit) {
    if (depth > MAX_CODE_TREE_DEPTH) return std::unexpected("code tree too deep");
    if (nodes_.size() == limit) return std::unexpected("code tree larger than its declared size");
    if (in.at_end()) return std::unexpected("code tree truncated");
    if (in.bit() == 1) {
        const std::size_t at = nodes_.size();
        nodes_.push_back(BRANCH);
        if (auto r = read_node(in, depth + 1, low, high, escapes, slots, limit); !r) return r;
        const std::size_t count = nodes_.size() - at - 1;
        nodes_[at] = BRANCH | static_cast<std::uint32_t>(std::min<std::size_t>(count, SUBTREE_MASK));
        return read_node(in, depth + 1, low, high, escapes, slots, limit);
    }
    const std::uint32_t lo = low.lookup(in);
    const std::uint32_t hi = high.lookup(in);
    const auto v = static_cast<std::uint16_t>(hi << 8 | lo);
    for (std::size_t k = 0; k < 3; ++k) {
        if (v == escapes[k]) {
            slots[k] = static_cast<std::int64_t>(nodes_.size());
            nodes_.push_back(0);
            return {};
        }
    }
    nodes_.push_back(v);
    return {};
}

void HuffmanTree::build_table() {
    table_.clear();
    if ((nodes_[0] & BRANCH) == 0) return;
    table_.resize(std::size_t{1} << TABLE_BITS);
    for (std::uint32_t t = 0; t < table_.size(); ++t) {
        std::uint64_t i = 0;
        std::uint32_t taken = 0;
        while (taken < TABLE_BITS && i < nodes_.size() && (nodes_[i] & BRANCH) != 0) {
            i = ((t >> taken) & 1u) ? one_child(i, nodes_[i]) : i + 1;
            ++taken;
        }
        table_[t] = {i < nodes_.size() ? static_cast<std::uint32_t>(i) : NO_NODE, taken};
    }
}

std::int32_t HuffmanTree::lookup(BitReader& in) {
    std::uint64_t i = 0;
    if (!table_.empty() && in.left() >= PEEK_BITS) {
        // Every bit of the walk up to PEEK_BITS lies in the data, so none of
        // them can end it early: walk them from one word.
        const std::uint64_t word = in.peek64();
        const Jump j = table_[word & ((1u << TABLE_BITS) - 1)];
        unsigned used = j.bits;
        if (j.node == NO_NODE) {
            in.skip(used);
            return -1;
        }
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
    } else if (!table_.empty() && in.left() >= TABLE_BITS) {
        const Jump j = table_[in.peek64() & ((1u << TABLE_BITS) - 1)];
        in.skip(j.bits);
        if (j.node == NO_NODE) return -1;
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
