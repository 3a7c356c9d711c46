// The game's own page in the app store, a setting of the build
// (-DFURROW_STORE_URL=...), opened by the rating prompt and the main menu.
#pragma once

#ifndef FURROW_STORE_URL
#define FURROW_STORE_URL "https://furrow-game.example.org/store"
#endif

namespace furrow {
inline const char* storePageAddress() { return FURROW_STORE_URL; }
}  // namespace furrow
