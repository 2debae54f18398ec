/*
 * Decodes photos on worker threads while the caller takes the results in order. Each worker claims
 * the next index under the mutex, decodes with it released, and stores the result in that photo's
 * slot; Take waits for the slot it wants and moves the window on. One condition variable carries
 * these changes, so a waiter checks its own condition again on each wake. With no threads, Take
 * does the decoding itself.
 */
#include "decode_ahead.h"

#include <optional>
#include <system_error>

#include "photo_convert.h"

namespace orvanel_import {

DecodeAhead::DecodeAhead(const Decoder& decoder, const std::vector<Photo>& photos, Size screen, const DecodePlan& plan,
                         size_t room)
    : decoder_(decoder), photos_(photos), screen_(screen), window_(plan.window), room_(room),
      results_(photos.size()), done_(photos.size(), false) {
    if (plan.workers <= 1 || photos.size() <= 1) return;
    decoder_.SetThreadsPerPhoto(plan.vipsThreads);
    for (size_t n = 0; n < plan.workers; ++n) {
        try {
            threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;  // as many as the system gives; none: one photo after another
        }
    }
}

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so that a worker about to wait cannot miss it.
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
}

// Call with the mutex held. With a window of 4, photos 0 to 3 may start at first, and photo 4 once
// photo 0 is taken. A photo being decoded counts against the room as if it will succeed.
bool DecodeAhead::CanStart() const {
    return !alone_ && next_ < photos_.size() && next_ < taken_ + window_ && listed_ + waiting_ + decoding_ < room_;
}

Decoded DecodeAhead::DecodeOne(size_t i) const {
    Decoded d;
    std::optional<Picture> picture = decoder_.Decode(photos_[i].path, screen_, d.error);
    if (!picture) return d;
    d.ok = true;
    d.width = picture->width;
    d.height = picture->height;
    d.bmp = EncodeBmp24(*picture);
    return d;
}

void DecodeAhead::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || next_ >= photos_.size() || CanStart(); });
        if (stopping_ || next_ >= photos_.size()) break;
        size_t i = next_++;
        ++decoding_;
        lock.unlock();
        Decoded d = DecodeOne(i);
        lock.lock();
        --decoding_;
        if (d.ok) ++waiting_;
        results_[i] = std::move(d);
        done_[i] = true;
        changed_.notify_all();
    }
    lock.unlock();
    decoder_.ThreadDone();
}

Decoded DecodeAhead::Take(size_t i) {
    if (threads_.empty()) return DecodeOne(i);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return done_[i]; });
    Decoded d = std::move(results_[i]);
    taken_ = i + 1;
    if (d.ok) --waiting_;
    changed_.notify_all();
    if (d.ok) return d;
    // libvips keeps one error text for the whole process, so a photo that failed beside others
    // may have been given another's reason: it is decoded again alone, for its own.
    alone_ = true;
    // No worker starts another photo while alone_ is set, so this count can only fall.
    changed_.wait(lock, [&] { return decoding_ == 0; });
    lock.unlock();
    d = DecodeOne(i);
    lock.lock();
    alone_ = false;
    changed_.notify_all();
    return d;
}

// No wake-up is needed: a higher count can only hold workers back.
void DecodeAhead::Listed() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++listed_;
}

}  // namespace orvanel_import
