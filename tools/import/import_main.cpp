// orvanel-import: turns a user's photos into pictures the saver shows and lists them in its
// settings. One import at a time runs in a Windows directory (import_lock.h). Nothing in
// control.ini changes until every picture is written; then the list is replaced in one write,
// and a failure after that puts the pictures back as they were.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cache_convert.h"
#include "cores.h"
#include "decode_ahead.h"
#include "import_lock.h"
#include "interrupt_cleanup.h"
#include "kernel/kernel.h"
#include "options.h"
#include "photo_decoder.h"
#include "photo_files.h"
#include "picture_store.h"
#include "progress.h"
#include "saver_list.h"
#include "screen_size.h"
#include "shuffle.h"

#ifndef ORVANEL_VERSION
#define ORVANEL_VERSION "unknown"
#endif

namespace {

using namespace orvanel_import;

// The exit statuses. kSomeNotListed can also mean that photos were found but none was imported.
constexpr int kAllListed = 0;
constexpr int kSomeNotListed = 1;
constexpr int kNothingDone = 2;

int Fail(const std::string& message) {
    std::fprintf(stderr, "orvanel-import: %s\n", message.c_str());
    return kNothingDone;
}

struct Imported {
    std::string name;
    std::string source;
    int width, height;
};

// Runs one import from the command line to the exit status. Options, screen size, the Windows
// directory and the photos are settled before the lock is taken, and the list is read after it.
// The loop then decodes and prepares pictures, and the last block commits them and writes the
// list. An input or photo that fails clears allListed and the run goes on; a failure of the
// directory, the lock, the names or the list ends it through Fail.
int Run(int argc, char** argv) {
    std::string error;
    std::optional<Options> options = ParseOptions(argc, argv, error);
    if (!options) return Fail(error + "\nTry 'orvanel-import --help'.");
    if (options->help) {
        std::fputs(kUsage, stdout);
        return kAllListed;
    }
    if (options->version) {
        std::printf("orvanel-import %s\n", ORVANEL_VERSION);
        return kAllListed;
    }
    // Before any thread starts (SDL's, libvips's): each must leave the stop signals to it.
    InterruptCleanup cleanup;
    std::optional<Size> screen = ScreenSize(*options, error);
    if (!screen) return Fail(error);

    const std::string windir = win16::kernel::Settings().windowsDir;
    if (!win16::kernel::CreateWindowsDirectory())
        return Fail("the Windows directory " + windir + " does not exist (WIN16_WINDIR names it)");
    // Asked before any decoding, so that a list that cannot be written does not cost the whole
    // conversion first.
    if (!ListWritable(windir, error)) return Fail(error + ": nothing imported");

    std::vector<std::string> problems;
    size_t inSubfolders = 0;
    std::vector<Photo> photos = ExpandInputs(options->inputs, options->recursive, problems, inSubfolders);
    for (const std::string& p : problems) std::fprintf(stderr, "orvanel-import: %s\n", p.c_str());
    bool allListed = problems.empty();
    if (options->shuffle) {
        uint64_t seed = options->seed ? *options->seed : FreshSeed();
        ShufflePhotos(photos, seed);
        // A fresh seed is printed too, so that it can be given again with --seed.
        std::printf("shuffled with --seed %llu\n", static_cast<unsigned long long>(seed));
    }

    // From here to the end, the list and the pictures are this import's alone.
    ImportLock lock(windir, error);
    if (!lock.Held()) return Fail(error + "; nothing imported");
    // Read only now: an import that held the lock may have changed the list while this one waited.
    ListEntries before = ReadList();
    size_t kept = 0;  // entries that stay ahead of the new ones
    if (options->add) {
        // Gaps count: entries 0 and 3 in use make kept 4, and slots 1 and 2 stay empty. Without
        // --add kept is 0 and the new pictures start at the first slot.
        for (size_t i = 0; i < before.size(); ++i)
            if (Listed(before[i])) kept = i + 1;
    }
    const size_t room = kListSize - kept;

    Decoder decoder(argv[0]);
    if (!decoder.Ready()) return Fail("libvips did not start");
    PictureStore store(windir, cleanup);
    // Done under the lock, so that another import's unfinished pictures are not taken for
    // leftovers.
    store.RemoveLeftovers();
    std::vector<Imported> imported;
    std::vector<std::string> leftOut;
    size_t unreadable = 0;
    {
        // Decoded several at once; named, written and reported here in the order given.
        DecodePlan plan = PlanDecoding(UsableCores(), std::min(photos.size(), room), options->jobs, *screen);
        // The destructor joins the workers at the end of the block, or at a return from inside it,
        // while decoder and photos still exist.
        DecodeAhead ahead(decoder, photos, *screen, plan, room);
        Progress progress(photos.size());
        for (size_t i = 0; i < photos.size(); ++i) {
            const Photo& photo = photos[i];
            // Once the room is used up it stays so, and Take is not called again. A failed photo
            // uses no room: with room 2 and the second of four photos unreadable, the first and
            // third are listed and the fourth is left out.
            if (imported.size() == room) {
                leftOut.push_back(photo.path);
                continue;
            }
            progress.Step(i + 1, photo.path);
            Decoded picture = ahead.Take(i);
            if (!picture.ok) {
                progress.Say(photo.path + ": not imported: " + picture.error);
                allListed = false;
                ++unreadable;
                continue;
            }
            std::string name = store.NameFor(photo.path);
            if (name.empty()) return Fail("no free picture name left in " + windir);
            // A picture that cannot be written counts as unreadable too, and so shapes the reason
            // given when nothing is imported.
            if (!store.Prepare(name, photo.path, picture.bmp, error)) {
                progress.Say(photo.path + ": not imported: " + error);
                allListed = false;
                ++unreadable;
                continue;
            }
            ahead.Listed();
            imported.push_back({name, photo.path, picture.width, picture.height});
        }
    }
    if (!leftOut.empty()) {
        std::string message = "the saver shows at most " + std::to_string(kListSize) + " pictures: listed " +
                              std::to_string(imported.size()) + (kept ? " after the " + std::to_string(kept) + " already listed" : "") +
                              ", left out " + std::to_string(leftOut.size()) + ":";
        constexpr size_t kNamed = 10;  // a folder of thousands is not listed whole
        for (size_t i = 0; i < leftOut.size() && i < kNamed; ++i) message += "\n  " + leftOut[i];
        if (leftOut.size() > kNamed) message += "\n  and " + std::to_string(leftOut.size() - kNamed) + " more";
        if (!options->shuffle && leftOut.size() > 0) message += "\n--shuffle picks another " + std::to_string(room) + " each time";
        std::fprintf(stderr, "orvanel-import: %s\n", message.c_str());
        allListed = false;
    }
    if (imported.empty()) {
        std::string why;
        // Tested first: with no room no photo was tried, and unreadable says nothing.
        if (room == 0) why = "the list is full";
        else if (!photos.empty()) why = unreadable == 1 ? "the photo could not be read" : "none of the " + std::to_string(unreadable) + " photos could be read";
        else if (inSubfolders) why = "only subfolders hold photos (" + std::to_string(inSubfolders) + "); try -r";
        else why = "no photos found";
        std::fprintf(stderr, "orvanel-import: no picture imported: %s; %s/%s is unchanged\n", why.c_str(),
                     windir.c_str(), SettingsFileName());
        // 2 when the inputs held no photos and no problem was reported; photos that failed or
        // found no room give 1.
        return photos.empty() && problems.empty() ? kNothingDone : kSomeNotListed;
    }

    // Every slot gets a value: with 2 kept and 3 new, slots 0 and 1 hold the old names, 2 to 4 the
    // new ones, and the rest stay empty strings.
    std::vector<std::string> values(kListSize);
    for (size_t i = 0; i < kept; ++i) values[i] = before[i].value_or("");
    for (size_t i = 0; i < imported.size(); ++i) values[kept + i] = imported[i].name;
    {
        // A stop waits until pictures and list are in place together.
        std::unique_lock<std::recursive_mutex> hold = cleanup.Hold();
        // Pictures go before the list, so that the list does not name a file that is not in place
        // yet; if the list then fails, Rollback undoes the pictures.
        if (!store.Commit(error)) return Fail(error + "; " + SettingsFileName() + " is unchanged");
        if (!WriteList(windir, values)) {
            store.Rollback();
            return Fail("cannot write " + windir + "/" + SettingsFileName() + "; it is as it was");
        }
        std::vector<std::string> listed;
        // Read back, so that what counts is what the settings now hold. Removal comes last because
        // the old list could still need those pictures until the write succeeded.
        for (const auto& entry : ReadList())
            if (Listed(entry)) listed.push_back(*entry);
        store.RemoveUnlisted(listed);
    }

    for (size_t i = 0; i < imported.size(); ++i) {
        const Imported& p = imported[i];
        std::printf("%s=%s  %dx%d  %s\n", ListKey(kept + i).c_str(), p.name.c_str(), p.width, p.height,
                    p.source.c_str());
    }
    std::printf("%zu picture%s listed in %s/%s\n", imported.size(), imported.size() == 1 ? "" : "s", windir.c_str(),
                SettingsFileName());
    return allListed ? kAllListed : kSomeNotListed;
}

}  // namespace

int main(int argc, char** argv) {
    // The saver's pictures folder: orvanel-import --convert WxH PHOTO FILE [PHOTO FILE...]
    if (argc >= 3 && std::string(argv[1]) == "--convert") {
        std::optional<Size> size = ParseSize(argv[2]);
        // The program name, --convert and the size are three arguments and each pair adds two, so
        // whole pairs make argc odd: 5 for one pair.
        if (!size || argc % 2 != 1) return Fail("--convert needs WxH and pairs of a photo and a file");
        return ConvertForCache(argv[0], *size, std::vector<std::string>(argv + 3, argv + argc));
    }
    return Run(argc, argv);
}
