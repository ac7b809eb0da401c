#pragma once
// The addresses a package names (the exit address, the F1 address, the banners' links, the web
// page) are outside text: the player opens a web page or a mail address with the user's default
// program, never a program, a file or any other kind of address.
#include <optional>
#include <string>
#include <string_view>

namespace saver {

class IShell;

// The address as it is opened: "http://", "https://" and "mailto:" addresses as they stand (the
// scheme in any letter case); an address without a scheme that names a host ("example.org/beach")
// with "http://" in front. Nothing for anything else: another scheme, a path of this system
// ("C:\...", "/usr/...", "\\server\..."), or text with control characters.
std::optional<std::string> OpenableAddress(std::string_view address);

// Opens the address with the shell when it is openable; otherwise says on standard error that it
// was refused. An empty address is no address and is not reported.
void OpenPackageAddress(IShell& shell, std::string_view address);

}  // namespace saver
