// The pictures this tool writes into the Windows directory: 8.3 names taken from the photos'
// names (dos_names.h), each recorded in imported.ini beside control.ini, so that it never
// overwrites or removes a file it did not make, even one that happens to have such a name.
// Each picture is written to a temporary file beside its final name (.NAME.BMP.XXXXXX) and put
// in place by a rename.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "interrupt_cleanup.h"

namespace orvanel_import {

class PictureStore {
public:
    // Takes stock of the directory; call under the import lock.
    PictureStore(std::string windowsDir, InterruptCleanup& cleanup);
    ~PictureStore();  // removes the prepared pictures that were not committed
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    // Removes the temporary pictures of imports that were killed; true when there were any.
    // Only under the import lock: no other import can be writing them.
    bool RemoveLeftovers();
    // The name for a photo: the picture made from the same file before, else a free name after
    // the photo's own. Empty when none is free.
    std::string NameFor(const std::string& sourcePath);
    // Writes the picture's file (EncodeBmp24's bytes) beside its final name, to be put in place
    // by Commit.
    bool Prepare(const std::string& name, const std::string& sourcePath, const std::vector<uint8_t>& bytes,
                 std::string& error);
    // Records every prepared picture as ours (one write of the record) and puts it in place; on
    // failure none is.
    bool Commit(std::string& error);
    // Undoes Commit for the pictures that did not exist before it (after a failed list write).
    void Rollback();
    // Removes the pictures of ours that `listed` no longer names (names compared without case).
    void RemoveUnlisted(const std::vector<std::string>& listed);

private:
    struct Prepared {
        std::string name, temp, source;
        bool existed;
    };
    bool Ours(const std::string& name) const;
    void Forget(const std::vector<std::string>& names);  // from the record, in one write

    std::string dir_;
    InterruptCleanup& cleanup_;
    std::set<std::string> taken_;  // every entry of the directory, lower case, and names handed out
    std::vector<std::pair<std::string, std::string>> record_;  // our pictures: name, source
    std::vector<Prepared> prepared_;
    bool committed_ = false;
};

}  // namespace orvanel_import
