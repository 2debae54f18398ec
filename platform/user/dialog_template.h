// Dialog templates: the DLGTEMPLATE (and DLGTEMPLATEEX) records of a compiled resource script,
// read into plain structures that dialog.cpp turns into windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win16.h"

namespace win16::user {

struct ItemTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::string className;  // "Button", "Edit"... (ordinals named) or the template's own name
    std::string title;      // an ordinal title becomes "#n" (an icon resource of the instance)
    std::vector<uint8_t> data;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string className;
    std::string title;
    bool hasFont = false;
    int pointSize = 0;
    int weight = FW_NORMAL;
    std::string face;
    std::vector<ItemTemplate> items;
};

// Reads a DLGTEMPLATE (or DLGTEMPLATEEX for DIALOGEX scripts); nullopt for any fault.
std::optional<DialogTemplate> ParseTemplate(const uint8_t* data, size_t size);
// The template of the RT_DIALOG resource `name` of `hinst`; nullopt when missing or broken.
std::optional<DialogTemplate> LoadTemplate(HINSTANCE hinst, LPCSTR name);

}  // namespace win16::user
