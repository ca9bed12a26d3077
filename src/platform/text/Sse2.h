#pragma once

// Where the processor has SSE2 (every x86-64 one), the text scans look at eight UTF-16 code units
// at a time; PELWICK_SSE2 says so, and the intrinsics come with it.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define PELWICK_SSE2 1
#endif
