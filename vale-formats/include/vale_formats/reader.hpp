#pragma once
// A cursor over a reader's whole input that reads little-endian numbers one at a
// time and reports the first one that does not fit as `Truncated`.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "vale_base/bytes.hpp"
#include "vale_formats/format_error.hpp"

namespace vale_formats {

template <class T>
using Result = std::expected<T, FormatError>;

class ByteReader {
public:
    ByteReader(std::span<const std::uint8_t> data, const char* what, std::size_t pos = 0)
        : data_(data), what_(what), pos_(pos) {}

    std::size_t pos() const { return pos_; }
    void seek(std::size_t pos) { pos_ = pos; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return pos_ >= data_.size() ? 0 : data_.size() - pos_; }
    std::span<const std::uint8_t> data() const { return data_; }
    const char* what() const { return what_; }

    // The error for a value of `width` bytes at the current position.
    FormatError truncated(std::size_t width) const {
        return FormatError::truncated(what_, pos_, vale_base::shortfall(data_.size(), pos_, width));
    }

    template <class T>
    Result<T> read() {
        if (vale_base::shortfall(data_.size(), pos_, sizeof(T)) != 0) return std::unexpected(truncated(sizeof(T)));
        T v = vale_base::load_le<T>(data_.data() + pos_);
        pos_ += sizeof(T);
        return v;
    }
    Result<std::uint8_t> u8() { return read<std::uint8_t>(); }
    Result<std::uint16_t> u16() { return read<std::uint16_t>(); }
    Result<std::uint32_t> u32() { return read<std::uint32_t>(); }
    Result<std::uint64_t> u64() { return read<std::uint64_t>(); }
    Result<std::int8_t> i8() { return read<std::int8_t>(); }
    Result<std::int16_t> i16() { return read<std::int16_t>(); }
    Result<std::int32_t> i32() { return read<std::int32_t>(); }

    // `n` raw bytes (a view into the input).
    Result<std::span<const std::uint8_t>> bytes(std::size_t n) {
        if (vale_base::shortfall(data_.size(), pos_, n) != 0) return std::unexpected(truncated(n));
        auto out = data_.subspan(pos_, n);
        pos_ += n;
        return out;
    }

private:
    std::span<const std::uint8_t> data_;
    const char* what_;
    std::size_t pos_;
};

}  // namespace vale_formats
