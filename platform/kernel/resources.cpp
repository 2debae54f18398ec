// FindResource, LoadResource, LockResource, SizeofResource, FreeResource and LoadString over
// the module's resource image. Found resources are numbered in a small table (HRSRC), loaded
// ones in another (HGLOBAL values that only LockResource and FreeResource understand).
#include <cstdlib>
#include <cstring>

#include "kernel/kernel.h"
#include "kernel/little_endian.h"
#include "kernel/resource_file.h"

namespace win16::kernel {
namespace {

struct LoadedResource {
    const uint8_t* data;
    uint32_t size;
};

struct ResourceState {
    std::vector<ResourceEntry> entries;
    HandleTable<LoadedResource> loaded{1, 1};
};

ResourceState& Resources() {
    static ResourceState state;
    return state;
}

bool SameText(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (AnsiToUpper(a[i]) != AnsiToUpper(b[i])) return false;
    }
    return i == a.size() && b[i] == '\0';
}

// A type or name as Windows takes it: MAKEINTRESOURCE(n), "#n" for the number n, or a string
// compared without regard to case.
bool Matches(const ResourceId& id, LPCSTR want) {
    if (!want) return false;
    if (IS_INTRESOURCE(want)) return id.isNumber && id.number == static_cast<uint16_t>(reinterpret_cast<uintptr_t>(want));
    if (want[0] == '#') {
        char* end = nullptr;
        unsigned long n = std::strtoul(want + 1, &end, 10);
        if (end != want + 1 && *end == '\0' && n <= 0xFFFF) return id.isNumber && id.number == n;
    }
    return !id.isNumber && SameText(id.text, want);
}

const ResourceEntry* Find(LPCSTR type, LPCSTR name) {
    for (const ResourceEntry& e : Resources().entries) {
        if (Matches(e.type, type) && Matches(e.name, name)) return &e;
    }
    return nullptr;
}

bool IsModule(HINSTANCE hinst) { return hinst == ModuleInstance(); }

// HRSRC values are the entry's index + 1.
const ResourceEntry* EntryOf(HRSRC hrsrc) {
    size_t i = HANDLE_WORD(hrsrc);
    const auto& entries = Resources().entries;
    return (i >= 1 && i <= entries.size()) ? &entries[i - 1] : nullptr;
}

}  // namespace

void SetModuleResources(const uint8_t* data, size_t size) { Resources().entries = ParseResourceFile(data, size); }

std::optional<ResourceData> FindResourceData(LPCSTR type, LPCSTR name) {
    const ResourceEntry* e = Find(type, name);
    if (!e) return std::nullopt;
    return ResourceData{e->data, e->size};
}

HandleCounts LoadedResourceCounts() { return Resources().loaded.Counts(); }

}  // namespace win16::kernel

using namespace win16::kernel;

extern "C" {

HRSRC WINAPI FindResource(HINSTANCE hinst, LPCSTR lpszName, LPCSTR lpszType) {
    if (!IsModule(hinst)) return nullptr;
    const ResourceEntry* e = Find(lpszType, lpszName);
    if (!e) return nullptr;
    return WORD_HANDLE(HRSRC, (e - Resources().entries.data()) + 1);
}

HGLOBAL WINAPI LoadResource(HINSTANCE hinst, HRSRC hrsrc) {
    const ResourceEntry* e = IsModule(hinst) ? EntryOf(hrsrc) : nullptr;
    if (!e) return nullptr;
    return WORD_HANDLE(HGLOBAL, Resources().loaded.Add(std::make_unique<LoadedResource>(LoadedResource{e->data, e->size})));
}

// The image is read-only; a program that writes into a locked resource gets what Windows 3.1
// gave it, a pointer to the data.
void FAR* WINAPI LockResource(HGLOBAL hglb) {
    LoadedResource* r = Resources().loaded.Get(HANDLE_WORD(hglb));
    return r ? const_cast<uint8_t*>(r->data) : nullptr;
}

BOOL WINAPI FreeResource(HGLOBAL hglbResource) {
    // Windows returns FALSE when the resource was freed.
    return Resources().loaded.Remove(HANDLE_WORD(hglbResource)) ? FALSE : TRUE;
}

DWORD WINAPI SizeofResource(HINSTANCE hinst, HRSRC hrsrc) {
    const ResourceEntry* e = IsModule(hinst) ? EntryOf(hrsrc) : nullptr;
    return e ? e->size : 0;
}

// Strings live in blocks of 16: string id is entry id % 16 of block id / 16 + 1, each entry a
// WORD length and that many UTF-16 units.
int WINAPI LoadString(HINSTANCE hinst, UINT idResource, LPSTR lpszBuffer, int cbBuffer) {
    if (!lpszBuffer || cbBuffer <= 0) return 0;
    lpszBuffer[0] = '\0';
    if (!IsModule(hinst)) return 0;
    auto block = FindResourceData(RT_STRING, MAKEINTRESOURCE(idResource / 16 + 1));
    if (!block) return 0;
    const uint8_t* p = block->data;
    size_t left = block->size;
    for (unsigned i = 0; i < idResource % 16; ++i) {
        if (left < 2) return 0;
        size_t len = win16::ReadLe16(p);
        if (left - 2 < len * 2) return 0;
        p += 2 + len * 2;
        left -= 2 + len * 2;
    }
    if (left < 2) return 0;
    size_t len = win16::ReadLe16(p);
    p += 2;
    left -= 2;
    if (len * 2 > left) len = left / 2;
    size_t n = len < static_cast<size_t>(cbBuffer - 1) ? len : static_cast<size_t>(cbBuffer - 1);
    for (size_t i = 0; i < n; ++i) {
        lpszBuffer[i] = AnsiFromUtf16(win16::ReadLe16(p + 2 * i));
    }
    lpszBuffer[n] = '\0';
    return static_cast<int>(n);
}

}
