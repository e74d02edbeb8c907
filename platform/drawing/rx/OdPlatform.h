#pragma once

// Fixed-width types and the text literal macro used throughout the drawing runtime.

#include <cstddef>
#include <cstdint>

using OdInt8 = std::int8_t;
using OdUInt8 = std::uint8_t;
using OdInt16 = std::int16_t;
using OdUInt16 = std::uint16_t;
using OdInt32 = std::int32_t;
using OdUInt32 = std::uint32_t;
using OdInt64 = std::int64_t;
using OdUInt64 = std::uint64_t;
using OdChar = wchar_t;

// Wide literals keep printf-style "%ls" formats working for runtime texts.
#define OD_T(x) L##x

// The runtime's allocator: null when no memory is left (callers decide how to fail).
void* odrxAlloc(std::size_t bytes);
void odrxFree(void* memory);
