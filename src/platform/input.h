#pragma once
// Input as the portable vocabulary of the system: the Windows message codes and virtual-key codes
// that its queue carries. Every back end translates its native events into these.
#include <cstdint>

#include "draw/types.h"

namespace saver {

// Windows' own headers define these names as macros of the same values: the Windows back end
// includes this header before them (backends/win32/windows_api.h), and the macros then stand for
// the constants.
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_NCACTIVATE = 0x0086;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;

constexpr uint32_t SC_SCREENSAVE = 0xF140;

constexpr uint32_t VK_RETURN = 13;
constexpr uint32_t VK_ESCAPE = 27;
constexpr uint32_t VK_SPACE = 32;
constexpr uint32_t VK_LEFT = 37;
constexpr uint32_t VK_RIGHT = 39;
constexpr uint32_t VK_F1 = 112;
constexpr uint32_t VK_F2 = 113;

struct TInputMessage {
  uint32_t Msg = 0;
  uint32_t WParam = 0;  // virtual-key code for key messages
  TPoint Pos;           // cursor position in screen coordinates for mouse messages
};

}  // namespace saver
