// A table of WORD-sized handles to objects owned by the table, with the accounting that tests
// read: live objects, double frees and uses of handles that no longer name anything.
#pragma once

#include <cstdint>
#include <map>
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
        if (objects_.size() + 1 >= static_cast<size_t>(0xFFFF / step_)) return 0;
        while (next_ == 0 || objects_.count(next_)) Advance();
        uint16_t h = next_;
        Advance();
        objects_.emplace(h, std::move(object));
        ++counts_.created;
        return h;
    }

    T* Get(uint16_t h) {
        auto it = objects_.find(h);
        if (it == objects_.end()) {
            ++counts_.staleUses;
            return nullptr;
        }
        return it->second.get();
    }

    // Like Get, for checks that are not uses (IsWindow, dumps): never counted as stale.
    T* Peek(uint16_t h) const {
        auto it = objects_.find(h);
        return it == objects_.end() ? nullptr : it->second.get();
    }

    std::unique_ptr<T> Remove(uint16_t h) {
        auto it = objects_.find(h);
        if (it == objects_.end()) {
            ++counts_.doubleFrees;
            return nullptr;
        }
        std::unique_ptr<T> object = std::move(it->second);
        objects_.erase(it);
        ++counts_.freed;
        return object;
    }

    HandleCounts Counts() const {
        HandleCounts c = counts_;
        c.live = static_cast<long>(objects_.size());
        return c;
    }

    template <typename F>
    void ForEach(F&& f) const {
        for (const auto& [h, object] : objects_) f(h, *object);
    }

    size_t Size() const { return objects_.size(); }

private:
    void Advance() {
        uint32_t n = static_cast<uint32_t>(next_) + step_;
        next_ = n > 0xFFFF ? first_ : static_cast<uint16_t>(n);
    }

    std::map<uint16_t, std::unique_ptr<T>> objects_;
    HandleCounts counts_;
    uint16_t next_;
    uint16_t first_;
    uint16_t step_;
};

}  // namespace win16
