#pragma once
// The Windows API as this back end includes it: its wide (UTF-16) forms, without the min and max
// macros, and without the MessageBox macro, which would rename the dialogs' method of that name.
// The portable input vocabulary comes first: the system's macros of the same names and values
// (WM_KEYDOWN, VK_ESCAPE ...) stand for its constants from here on. Every file of the back end
// includes the system's headers through this one.
#include "platform/input.h"

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef MessageBox
