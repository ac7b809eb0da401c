#pragma once
// The Windows API as this back end includes it: its wide (UTF-16) forms, without the min and max
// macros, and without the MessageBox macro, which would rename the dialogs' method of that name.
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
