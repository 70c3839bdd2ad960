#pragma once
// Identifiers that belong to a build, not to the code: the crash-reporting service's
// application id and the browser's start page. Each is a CMake cache variable of the net
// library (ZELMORA_CRASH_APP_ID, ZELMORA_BROWSER_START_URL); the values below are the dummies a
// build without them gets.

#ifndef ZELMORA_CRASH_APP_ID
#define ZELMORA_CRASH_APP_ID "0a1b2c3d4e"
#endif
#ifndef ZELMORA_BROWSER_START_URL
#define ZELMORA_BROWSER_START_URL "http://127.0.0.1:8080/dev/index.html"
#endif

namespace XBuildSettings {
// 10 lower-case hexadecimal characters.
inline constexpr const char* kCrashReportAppId = ZELMORA_CRASH_APP_ID;
inline constexpr const char* kBrowserStartUrl = ZELMORA_BROWSER_START_URL;
}  // namespace XBuildSettings
