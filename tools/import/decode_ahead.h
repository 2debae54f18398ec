// The photos of an import decoded several at once, ahead of the import that writes them, and
// handed to it one by one in the order given, so that names, pictures, the list and every
// message come out as an import of one photo after another makes them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cores.h"
#include "photo_decoder.h"
#include "photo_files.h"

namespace orvanel_import {

struct Decoded {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint8_t> bmp;  // the picture's file, as EncodeBmp24 makes it
    std::string error;         // why not, when !ok
};

class DecodeAhead {
public:
    // Starts plan.workers threads (none for one: Take then decodes in the caller's thread). No
    // more photos are started than can still be listed: `room`, less those taken and listed
    // and those decoded or being decoded that may yet be.
    DecodeAhead(const Decoder& decoder, const std::vector<Photo>& photos, Size screen, const DecodePlan& plan,
                size_t room);
    ~DecodeAhead();  // starts no more photos and waits for those being decoded
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // Photo i once decoded, taken in turn: 0, 1, 2 ...
    Decoded Take(size_t i);
    // The photo taken last was listed: one fewer to decode ahead for.
    void Listed();

private:
    void Work();
    bool CanStart() const;
    Decoded DecodeOne(size_t i) const;

    const Decoder& decoder_;
    const std::vector<Photo>& photos_;
    const Size screen_;
    const size_t window_;
    const size_t room_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Decoded> results_;  // by photo, moved out when taken
    std::vector<bool> done_;
    size_t next_ = 0;        // the next photo to start
    size_t taken_ = 0;       // photos handed to the import
    size_t decoding_ = 0;    // photos being decoded now
    size_t waiting_ = 0;     // decoded pictures not yet taken
    size_t listed_ = 0;
    bool alone_ = false;     // one photo is decoded again with nothing else running
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace orvanel_import
