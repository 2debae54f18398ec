// A folder of photos as this run's pictures (the --pictures option): up to 15 of them, fitted to
// the screen and converted by orvanel-import into the user's cache, listed to the program through
// a profile overlay, so that control.ini is neither read for the list nor written.
#pragma once

#include <string>
#include <vector>

namespace win16::session {

struct FolderRequest {
    std::string folder;
    bool recursive = false;
    bool inTurn = false;  // the next photos in name order; else a random pick
    int width = 0, height = 0;  // the screen the pictures are fitted to
    std::string importTool;     // orvanel-import
};

struct FolderShow {
    std::string directory;           // where the pictures are
    std::vector<std::string> names;  // bare names, in showing order; empty when there are none
    int converted = 0;               // photos converted for this start
};

// Where the cache lives: $XDG_CACHE_HOME/orvanel, else ~/.cache/orvanel.
std::string CacheDirectory();

// Picks and prepares this start's pictures; says on stderr what goes wrong (a folder without
// photos, a photo that cannot be read) and gives what could be prepared.
FolderShow PrepareFolderShow(const FolderRequest& request);

// The pictures a folder can hold, by extension: those the import tool reads.
bool IsPhotoName(const std::string& name);

}  // namespace win16::session
