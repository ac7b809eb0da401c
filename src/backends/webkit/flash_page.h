#pragma once
// The page that hosts the web Flash player: its markup, its script (the commands the saver sends
// and the answers it posts back), and the scheme every file of it is served through.
#include <string_view>

namespace saver {

// The page, the player's files and the movies are all served through this scheme; nothing else
// loads.
inline constexpr std::string_view kFlashScheme = "saverflash";
inline constexpr std::string_view kFlashPageUri = "saverflash://player/index.html";
inline constexpr std::string_view kFlashPageFolder = "saverflash://player/";
// The channel the page posts its answers on (window.webkit.messageHandlers.<name>).
inline constexpr std::string_view kFlashPageChannel = "saver";

extern const std::string_view kFlashPageHtml;
extern const std::string_view kFlashPageScript;
// Only what the page itself needs may load: scripts, WebAssembly and fetches from our scheme.
extern const std::string_view kFlashPagePolicy;

}  // namespace saver
