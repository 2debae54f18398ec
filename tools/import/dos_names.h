// 8.3 names for the pictures, taken from the photos' own names, so that the settings dialog's
// list says which photo is which: holiday-1.jpg becomes HOLIDAY1.BMP.
#pragma once

#include <functional>
#include <string>

namespace orvanel_import {

// The photo's file name without its folder and extension, in the letters an 8.3 name may hold
// (A-Z, 0-9, - and _; accented Latin letters lose their accents, the rest is left out), at most
// eight of them, the - and _ dropped first when there are more; "PHOTO" when none is left, and a DOS device name (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9) gets a "_" so the file can be opened.
std::string DosStem(const std::string& photoPath);

// STEM.BMP, else the first free of STEM~1.BMP ... (the stem cut to make room, as Windows makes
// short names); `taken` says whether a name (upper case) is in use. Empty when all are taken.
std::string UniqueDosName(const std::string& stem, const std::function<bool(const std::string&)>& taken);

}  // namespace orvanel_import
