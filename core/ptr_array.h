// A growable owning array of pointers: slots start empty, grow by ten at a time, and an element
// never moves in memory once created (callers may keep pointers to elements).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quillo {

template <class T>
class PtrArray {
  public:
    static constexpr int32_t kInitialSlots = 50;
    static constexpr int32_t kGrowth = 10;

    PtrArray() : slots_(kInitialSlots) {}
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;
    PtrArray(PtrArray&&) noexcept = default;
    PtrArray& operator=(PtrArray&&) noexcept = default;

    int32_t Capacity() const { return static_cast<int32_t>(slots_.size()); }
    int32_t Top() const { return top_; }
    int32_t Count() const { return top_ + 1; }

    // Slot i, created as a default element when empty; grows the array as needed.
    // A negative index gives null.
    T* At(int32_t i) {
        if (i < 0) return nullptr;
        if (i >= Capacity()) GrowToHold(i);
        if (i > top_) top_ = i;
        if (!slots_[i]) slots_[i] = std::make_unique<T>();
        return slots_[i].get();
    }

    // Slot i without creating anything: null when empty or out of range.
    T* Get(int32_t i) const {
        return (i >= 0 && i <= top_ && i < Capacity()) ? slots_[i].get() : nullptr;
    }

    // Copies item into a new last slot; returns its index.
    int32_t Add(const T& item) {
        if (top_ + 1 >= Capacity()) GrowToHold(top_ + 1);
        ++top_;
        if (!slots_[top_]) slots_[top_] = std::make_unique<T>();
        *slots_[top_] = item;
        return top_;
    }

    // Slots for count elements without growing (none are created).
    void Reserve(int32_t count) {
        if (count > Capacity()) slots_.resize(static_cast<size_t>(count));
    }

    // Deletes element i and moves the later slots down by one.
    void RemoveAt(int32_t i) {
        if (i < 0 || i > top_) return;
        slots_.erase(slots_.begin() + i);
        slots_.emplace_back();
        --top_;
    }

    // Deletes every element from start on; a start beyond the slots grows the array instead.
    void Truncate(int32_t start) {
        if (start < 0) start = 0;
        if (start >= Capacity()) {
            GrowToHold(start);
            return;
        }
        for (int32_t i = start; i <= top_; ++i) slots_[i].reset();
        if (top_ >= start) top_ = start - 1;
    }

    void Clear() { Truncate(0); }

    template <class F>
    void ForEach(F&& f) const {
        for (int32_t i = 0; i <= top_; ++i)
            if (slots_[i]) f(*slots_[i]);
    }

  private:
    void GrowToHold(int32_t index) {
        int32_t capacity = Capacity();
        while (capacity <= index) capacity += kGrowth;
        slots_.resize(static_cast<size_t>(capacity));
    }

    std::vector<std::unique_ptr<T>> slots_;
    int32_t top_ = -1;
};

}  // namespace quillo
