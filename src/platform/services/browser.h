#pragma once
// Opens a web address in the system's browser. Only http and https addresses are opened, and
// the store's page of an application ("market://details?id="), so that a setting can never
// start a program or open a local file. Without a window (headless,
// tests) the address is logged instead and kept as the last one asked for.
#include <string>
#include <string_view>

namespace korvane::Browser {

// False when the address was refused or the system could not open it.
bool OpenUrl(std::string_view url);
// The last address asked for (opened or logged); empty before.
const std::string& LastUrl();

}  // namespace korvane::Browser
