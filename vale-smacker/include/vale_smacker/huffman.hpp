#pragma once
// The Huffman code trees of a Smacker file and the bit reader they are read
// and walked with.
//
// A file's tree block holds four code trees, MMAP (mono block masks), MCLR
// (mono block colours), FULL (pixel pairs of full blocks) and TYPE (block types
// and runs). Each maps bit strings to 16-bit values; its leaves are spelled
// with two byte trees (low byte, high byte), and three escape values mark
// leaves that stand for a three-entry cache of recently decoded values.
//
// Reading is bounded by the bits of the block: a node takes at least one bit,
// so node storage grows with what was read; whatever sizes the file declares,
// no more than a few thousand nodes are reserved ahead. Trees are read without
// recursion, and the depth limits bound the branches that wait for their
// 1-subtrees.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace vale_smacker {

// Bits of a byte range, least significant bit first. A bit at or past the end
// reads as 0; the position only grows, so a reader can tell afterwards whether
// it ran past the end.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> data) : data_(data), end_(std::uint64_t{data.size()} * 8) {}

    std::uint32_t bit() {
        const std::uint64_t p = pos_++;
        if (p >= end_) return 0;
        return (data_[static_cast<std::size_t>(p >> 3)] >> (p & 7)) & 1u;
    }
    // n ≤ 32 bits, the first read as the lowest.
    std::uint32_t bits(unsigned n) {
        const auto v = static_cast<std::uint32_t>(peek64() & ((std::uint64_t{1} << n) - 1));
        skip(n);
        return v;
    }
    std::uint64_t position() const { return pos_; }
    std::uint64_t end() const { return end_; }
    bool at_end() const { return pos_ >= end_; }
    std::uint64_t left() const { return pos_ >= end_ ? 0 : end_ - pos_; }
    // Up to 64 bits from the position on (bits past the end as 0), without
    // moving; lookups and multi-bit reads use it to take several bits at once.
    std::uint64_t peek64() const {
        if (pos_ >= end_) return 0;
        const std::size_t byte = static_cast<std::size_t>(pos_ >> 3);
        std::uint64_t v = 0;
        if (data_.size() - byte >= 8) {
            std::memcpy(&v, data_.data() + byte, 8);
            if constexpr (std::endian::native == std::endian::big) v = std::byteswap(v);
            return v >> (pos_ & 7);
        }
        for (std::size_t i = byte; i < data_.size(); ++i) v |= std::uint64_t{data_[i]} << (8 * (i - byte));
        return v >> (pos_ & 7);
    }
    void skip(unsigned n) { pos_ += n; }

private:
    std::span<const std::uint8_t> data_;
    std::uint64_t end_;
    std::uint64_t pos_ = 0;
};

// A tree of byte values used to spell the leaves of a code tree.
class ByteTree {
public:
    // Absent: every lookup gives 0 and reads no bits.
    ByteTree() = default;

    // Reads one byte tree (presence bit, nodes, closing bit); an error text on
    // failure.
    static std::expected<ByteTree, std::string> read(BitReader& in);
    std::uint8_t lookup(BitReader& in) const {
        if (single_) return single_value_;
        if (nodes_.empty()) return 0;
        const std::uint64_t word = in.peek64();
        const Jump j = table_[word & (table_.size() - 1)];
        if (j.leaf) {
            in.skip(j.bits);
            return j.byte;
        }
        // A code longer than the table. The tree is at most 27 deep, so one
        // peek holds the whole walk; bits past the end peek as 0, as they read.
        std::size_t i = j.node;
        unsigned used = j.bits;
        while (i < nodes_.size() && !nodes_[i].leaf) i = (word >> used++) & 1u ? nodes_[i].value : i + 1;
        in.skip(used);
        return i < nodes_.size() ? static_cast<std::uint8_t>(nodes_[i].value) : 0;
    }

private:
    // A branch holds the index of its 1-subtree (its 0-subtree follows it); a
    // leaf holds its byte.
    struct Node {
        bool leaf;
        std::uint16_t value;
    };

    // For each value of the next `table_bits_` bits (up to BYTE_TABLE_BITS):
    // where the walk from the root stops, with the leaf's byte when it stops
    // on one.
    struct Jump {
        std::uint16_t node;
        std::uint8_t bits;
        bool leaf;
        std::uint8_t byte;
    };

    std::vector<Node> nodes_;
    std::vector<Jump> table_;
    unsigned table_bits_ = 0;
    bool single_ = false;
    std::uint8_t single_value_ = 0;
};

inline constexpr std::uint32_t BRANCH = 0x80000000u;
// What a failed lookup of the MMAP, MCLR or FULL tree yields.
inline constexpr std::uint16_t LOOKUP_FAILED_VALUE = 0xB1B7;

// The deepest jump tables of code trees and byte trees.
inline constexpr unsigned TABLE_BITS = 12;
inline constexpr unsigned BYTE_TABLE_BITS = 8;

class HuffmanTree {
public:
    // Absent: every lookup gives 0 and reads no bits.
    HuffmanTree() = default;

    // Reads one code tree of declared size `declared` (bytes, four a node);
    // counts it into `absent` when its presence bit is 0.
    static std::expected<HuffmanTree, std::string> read(BitReader& in, std::uint32_t declared, unsigned& absent);

    // Sets the three cached values to 0.
    void reset_cache() {
        for (auto slot : cache_) nodes_[slot] = 0;
    }
    // The next value, or -1 when the data ran out inside the walk or the walk
    // left the tree.
    std::int32_t lookup(BitReader& in);

    // Nodes as stored: bit 31 set for a branch, with the node count of its
    // 0-subtree below; otherwise a leaf with its value. Cache leaves hold the
    // cached value.
    const std::vector<std::uint32_t>& nodes() const { return nodes_; }
    const std::array<std::uint32_t, 3>& cache() const { return cache_; }

    // Where a walk from the root stops (a leaf, or a branch TABLE_BITS deep)
    // and the bits it took.
    struct Jump {
        std::uint32_t node;
        std::uint32_t bits;
    };
    // One jump for each value of the next bits; as deep as the deepest leaf,
    // up to TABLE_BITS, so the walks of a shallow tree all end on a leaf.
    // Empty when the root is a leaf.
    std::span<const Jump> table() const { return table_; }

private:
    std::expected<void, std::string> read_nodes(BitReader& in, const ByteTree& low, const ByteTree& high,
                                                const std::array<std::uint16_t, 3>& escapes,
                                                std::array<std::int64_t, 3>& slots, std::size_t limit);

    std::vector<std::uint32_t> nodes_ = {0, 0};
    std::array<std::uint32_t, 3> cache_ = {1, 1, 1};
    // Taken by a lookup when enough data is left for its walks.
    std::vector<Jump> table_;
    unsigned table_bits_ = 0;
};

// The four trees in the order MMAP, MCLR, FULL, TYPE.
using Trees = std::array<HuffmanTree, 4>;
enum TreeIndex : std::size_t { MMAP = 0, MCLR = 1, FULL = 2, TYPE = 3 };

// Reads the four code trees of a tree block with their declared sizes (in the
// order MMAP, MCLR, FULL, TYPE). Error texts: "no Huffman trees", "all four
// Huffman trees are missing", "Huffman trees truncated", and those of the
// single trees: "code tree size too large", "code tree too deep", "code tree
// larger than its declared size", "code tree truncated", "byte tree too deep",
// "byte tree has more than 256 leaves", "byte tree truncated".
std::expected<Trees, std::string> read_trees(std::span<const std::uint8_t> block,
                                             const std::array<std::uint32_t, 4>& declared);

}  // namespace vale_smacker
