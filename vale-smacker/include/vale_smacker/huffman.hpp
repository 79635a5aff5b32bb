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
// so node storage grows with what was read and is never reserved from the
// sizes the file declares. Recursion is bounded by the depth limits.

#include <array>
#include <cstddef>
#include <cstdint>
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
        std::uint32_t v = 0;
        for (unsigned i = 0; i < n; ++i) v |= bit() << i;
        return v;
    }
    std::uint64_t position() const { return pos_; }
    std::uint64_t end() const { return end_; }
    bool at_end() const { return pos_ >= end_; }
    std::uint64_t left() const { return pos_ >= end_ ? 0 : end_ - pos_; }
    // Up to 64 bits from the position on (bits past the end as 0), without
    // moving; the walk of a code tree uses it to take several bits at once.
    std::uint64_t peek64() const;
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
    std::uint8_t lookup(BitReader& in) const;

private:
    // A branch holds the index of its 1-subtree (its 0-subtree follows it); a
    // leaf holds its byte.
    struct Node {
        bool leaf;
        std::uint16_t value;
    };
    std::expected<void, std::string> read_node(BitReader& in, unsigned depth, unsigned& leaves);

    std::vector<Node> nodes_;
    bool single_ = false;
    std::uint8_t single_value_ = 0;
};

inline constexpr std::uint32_t BRANCH = 0x80000000u;
// What a failed lookup of the MMAP, MCLR or FULL tree yields.
inline constexpr std::uint16_t LOOKUP_FAILED_VALUE = 0xB1B7;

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

private:
    std::expected<void, std::string> read_node(BitReader& in, unsigned depth, const ByteTree& low, const ByteTree& high,
                                               const std::array<std::uint16_t, 3>& escapes,
                                               std::array<std::int64_t, 3>& slots, std::size_t limit);
    void build_table();

    std::vector<std::uint32_t> nodes_ = {0, 0};
    std::array<std::uint32_t, 3> cache_ = {1, 1, 1};
    // For each value of the next TABLE_BITS bits: the node reached from the
    // root and the bits taken, so that a lookup with enough data left walks
    // the top of the tree in one step.
    struct Jump {
        std::uint32_t node;  // UINT32_MAX: the walk left the tree
        std::uint32_t bits;
    };
    std::vector<Jump> table_;
};

inline constexpr unsigned TABLE_BITS = 12;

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
