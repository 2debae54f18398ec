// A screen's size in pixels, which the pictures are fitted to.
#pragma once

namespace orvanel_import {

struct Size {
    int width = 0;
    int height = 0;
};

}  // namespace orvanel_import
