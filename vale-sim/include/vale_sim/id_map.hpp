#pragma once
// The records of the park kept by id (fixed objects, creatures, vitals): a
// table indexed by the id itself, so that a lookup, an insertion and a removal
// take no search and a whole park is built and freed with a few allocations.
// Walking goes in ascending id order and yields (id, record) pairs like a
// sorted map.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "vale_sim/types.hpp"

namespace vale_sim {

template <typename T>
class IdMap {
public:
    using key_type = ObjectId;
    using mapped_type = T;
    using value_type = std::pair<ObjectId, T>;

    // Ids from here on are kept in a short sorted list: a saved park may hold
    // ids close to the end of the counter, and a table reaching them would not
    // fit in memory.
    static constexpr ObjectId TABLE_IDS = ObjectId{1} << 22;

    template <bool Const>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = IdMap::value_type;
        using difference_type = std::ptrdiff_t;
        using Owner = std::conditional_t<Const, const IdMap, IdMap>;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;

        Iterator() = default;
        // A mutable iterator passes for a const one.
        operator Iterator<true>() const
            requires(!Const)
        {
            return Iterator<true>(owner_, at_);
        }

        reference operator*() const { return owner_->entry_at(at_); }
        pointer operator->() const { return &owner_->entry_at(at_); }
        Iterator& operator++() {
            ++at_;
            settle();
            return *this;
        }
        Iterator operator++(int) {
            auto copy = *this;
            ++*this;
            return copy;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }

    private:
        friend class IdMap;
        friend class Iterator<!Const>;
        Iterator(Owner* owner, std::size_t at) : owner_(owner), at_(at) {}
        // Skips the empty slots of the table.
        void settle() {
            const auto& present = owner_->present_;
            while (at_ < present.size() && !present[at_]) ++at_;
        }
        Owner* owner_ = nullptr;
        // Slot of the table, then position in the list of large ids after it.
        std::size_t at_ = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    IdMap() = default;
    IdMap(std::initializer_list<value_type> records) {
        for (const auto& [id, value] : records) insert_or_assign(id, value);
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    iterator begin() { return first(this); }
    iterator end() { return iterator(this, end_position()); }
    const_iterator begin() const { return first(this); }
    const_iterator end() const { return const_iterator(this, end_position()); }

    // The largest id that has a record.
    std::optional<ObjectId> largest_id() const {
        if (!large_.empty()) return large_.back().first;
        for (std::size_t at = present_.size(); at > 0; --at) {
            if (present_[at - 1]) return static_cast<ObjectId>(at - 1);
        }
        return std::nullopt;
    }

    T* get(ObjectId id) { return const_cast<T*>(std::as_const(*this).get(id)); }
    const T* get(ObjectId id) const {
        if (id < TABLE_IDS) return id < present_.size() && present_[id] ? &slots_[id].second : nullptr;
        const auto it = large_position(id);
        return it != large_.end() && it->first == id ? &it->second : nullptr;
    }
    bool contains(ObjectId id) const { return get(id) != nullptr; }
    std::size_t count(ObjectId id) const { return contains(id) ? 1 : 0; }

    iterator find(ObjectId id) { return iterator(this, position(id)); }
    const_iterator find(ObjectId id) const { return const_iterator(this, position(id)); }

    T& at(ObjectId id) {
        if (T* found = get(id)) return *found;
        throw std::out_of_range("no record with this id");
    }
    const T& at(ObjectId id) const {
        if (const T* found = get(id)) return *found;
        throw std::out_of_range("no record with this id");
    }
    T& operator[](ObjectId id) {
        if (T* found = get(id)) return *found;
        return insert_or_assign(id, T{});
    }

    // Stores the record under id, replacing any record of that id.
    T& insert_or_assign(ObjectId id, const T& value) {
        if (id < TABLE_IDS) {
            if (id >= present_.size()) {
                // Ids mostly come in ascending order: grow geometrically.
                const std::size_t grown = std::max<std::size_t>(std::size_t{id} + 1, present_.size() * 2);
                const std::size_t size = std::min<std::size_t>(grown, TABLE_IDS);
                slots_.resize(size);
                present_.resize(size, 0);
            }
            if (!present_[id]) {
                present_[id] = 1;
                ++count_;
            }
            slots_[id] = value_type{id, value};
            return slots_[id].second;
        }
        auto it = large_position(id);
        if (it != large_.end() && it->first == id) {
            it->second = value;
            return it->second;
        }
        ++count_;
        return large_.insert(it, value_type{id, value})->second;
    }

    // Takes the record of id out; none when there is none.
    std::optional<T> take(ObjectId id) {
        if (id < TABLE_IDS) {
            if (id >= present_.size() || !present_[id]) return std::nullopt;
            present_[id] = 0;
            --count_;
            return std::move(slots_[id].second);
        }
        auto it = large_position(id);
        if (it == large_.end() || it->first != id) return std::nullopt;
        std::optional<T> taken = std::move(it->second);
        large_.erase(it);
        --count_;
        return taken;
    }
    std::size_t erase(ObjectId id) { return take(id) ? 1 : 0; }

    void clear() {
        slots_.clear();
        present_.clear();
        large_.clear();
        count_ = 0;
    }

    friend bool operator==(const IdMap& a, const IdMap& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    template <typename Self>
    static auto first(Self* self) {
        Iterator<std::is_const_v<Self>> it(self, 0);
        it.settle();
        return it;
    }
    std::size_t end_position() const { return present_.size() + large_.size(); }
    auto large_position(ObjectId id) const {
        return std::ranges::lower_bound(large_, id, {}, &value_type::first);
    }
    auto large_position(ObjectId id) {
        return std::ranges::lower_bound(large_, id, {}, &value_type::first);
    }
    std::size_t position(ObjectId id) const {
        if (id < TABLE_IDS) return id < present_.size() && present_[id] ? id : end_position();
        const auto it = large_position(id);
        if (it == large_.end() || it->first != id) return end_position();
        return present_.size() + static_cast<std::size_t>(it - large_.begin());
    }
    value_type& entry_at(std::size_t at) { return at < slots_.size() ? slots_[at] : large_[at - slots_.size()]; }
    const value_type& entry_at(std::size_t at) const {
        return at < slots_.size() ? slots_[at] : large_[at - slots_.size()];
    }

    // Slot id holds the record of id when present_[id] is set.
    std::vector<value_type> slots_;
    std::vector<std::uint8_t> present_;
    // Records of ids from TABLE_IDS on, ascending.
    std::vector<value_type> large_;
    std::size_t count_ = 0;
};

}  // namespace vale_sim
