// Logical palettes inside GDI.
#pragma once

#include <memory>

#include "gdi_state.h"

namespace win16::gdi {

// The 20 static colours of the default palette.
std::unique_ptr<PaletteObj> MakeDefaultPalette();
// The palette selected in the DC (the default palette when none).
const PaletteObj& SelectedPalette(const DCObj& dc);

}  // namespace win16::gdi
