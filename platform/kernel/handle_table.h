// A table of WORD-sized handles to objects owned by the table, with the accounting that tests
// read: live objects, double frees and uses of handles that no longer name anything.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace win16 {

struct HandleCounts {
    long live = 0;         // objects alive now
    long created = 0;      // objects ever added
    long freed = 0;        // objects removed
    long doubleFrees = 0;  // Remove() of a handle that names nothing
    long staleUses = 0;    // Get() of a handle that names nothing
};

template <typename T>
class HandleTable {
public:
    // firstValue and step let tables keep their values apart (odd/even, ranges) where the
    // platform needs to tell handle kinds apart from the value alone.
    explicit HandleTable(uint16_t firstValue = 1, uint16_t step = 1) : next_(firstValue), first_(firstValue), step_(step) {}

    // Values are handed out in rising order and reused only after wrapping, so a stale handle
    // is very unlikely to name a newer object.
    uint16_t Add(std::unique_ptr<T> object) {
        if (live_ + 1 >= static_cast<size_t>(0xFFFF / step_)) return 0;
        while (next_ == 0 || Find(next_)) Advance();
        uint16_t h = next_;
        Advance();
        std::unique_ptr<Page>& page = pages_[h >> kPageBits];
        if (!page) page = std::make_unique<Page>();
        page->slots[h & kSlotMask] = std::move(object);
        ++page->live;
        ++live_;
        ++counts_.created;
        return h;
    }

    T* Get(uint16_t h) {
        T* object = Find(h);
        if (!object) ++counts_.staleUses;
        return object;
    }

    // Like Get, for checks that are not uses (IsWindow, dumps): never counted as stale.
    T* Peek(uint16_t h) const { return Find(h); }

    std::unique_ptr<T> Remove(uint16_t h) {
        std::unique_ptr<Page>& page = pages_[h >> kPageBits];
        if (!page || !page->slots[h & kSlotMask]) {
            ++counts_.doubleFrees;
            return nullptr;
        }
        std::unique_ptr<T> object = std::move(page->slots[h & kSlotMask]);
        --live_;
        if (--page->live == 0) page.reset();  // rising values leave old pages empty: give them back
        ++counts_.freed;
        return object;
    }

    HandleCounts Counts() const {
        HandleCounts c = counts_;
        c.live = static_cast<long>(live_);
        return c;
    }

    // In rising order of handle.
    template <typename F>
    void ForEach(F&& f) const {
        for (size_t p = 0; p < kPages; ++p)
            if (const Page* page = pages_[p].get())
                for (size_t i = 0; i < kSlots; ++i)
                    if (const T* object = page->slots[i].get()) f(static_cast<uint16_t>(p << kPageBits | i), *object);
    }

    size_t Size() const { return live_; }

private:
    // Handles index pages of slots directly: a lookup is two loads, which matters for GDI calls
    // made thousands of times a frame. Pages come and go with the objects in them.
    static constexpr unsigned kPageBits = 8;
    static constexpr size_t kSlots = size_t{1} << kPageBits, kPages = 0x10000 >> kPageBits;
    static constexpr uint16_t kSlotMask = kSlots - 1;
    struct Page {
        std::array<std::unique_ptr<T>, kSlots> slots;
        size_t live = 0;
    };

    T* Find(uint16_t h) const {
        const Page* page = pages_[h >> kPageBits].get();
        return page ? page->slots[h & kSlotMask].get() : nullptr;
    }
    void Advance() {
        uint32_t n = static_cast<uint32_t>(next_) + step_;
        next_ = n > 0xFFFF ? first_ : static_cast<uint16_t>(n);
    }

    std::array<std::unique_ptr<Page>, kPages> pages_;
    size_t live_ = 0;
    HandleCounts counts_;
    uint16_t next_;
    uint16_t first_;
    uint16_t step_;
};

}  // namespace win16
