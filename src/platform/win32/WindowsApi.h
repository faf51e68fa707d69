#pragma once
// windows.h as every Win32 source here takes it: without the min and max macros, which
// clash with the standard library, and without its rarely used parts (winsock.h among
// them, so that a source may take winsock2.h as well).

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
