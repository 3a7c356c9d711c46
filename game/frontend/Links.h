// The outbound addresses of the front end. They are build settings: CMake
// passes FURROW_STORE_URL, FURROW_DEVELOPER_URL, FURROW_PRIVACY_URL and
// FURROW_CONNECTIVITY_URL (see game/CMakeLists.txt; the store page is the
// same setting as game/services/StorePage.h); the defaults below are used
// when a build does not set them.
#pragma once

#ifndef FURROW_STORE_URL
#define FURROW_STORE_URL "https://furrow-game.example.org/store"
#endif
#ifndef FURROW_DEVELOPER_URL
#define FURROW_DEVELOPER_URL "https://furrow-game.example.org/developer"
#endif
#ifndef FURROW_PRIVACY_URL
#define FURROW_PRIVACY_URL "https://furrow-game.example.org/privacy"
#endif
// Fetched by the connectivity check. Plain http:// only (see ConnectivityProbe.h).
#ifndef FURROW_CONNECTIVITY_URL
#define FURROW_CONNECTIVITY_URL "http://example.com/"
#endif

namespace furrow::links {

inline constexpr const char* kStorePage = FURROW_STORE_URL;          // the game's page in the app store
inline constexpr const char* kDeveloperPage = FURROW_DEVELOPER_URL;  // the makers' page in the app store
inline constexpr const char* kPrivacyPage = FURROW_PRIVACY_URL;      // the privacy policy
inline constexpr const char* kConnectivityCheck = FURROW_CONNECTIVITY_URL;

}  // namespace furrow::links
