/*
 * Wraps malloc and free; a zero-size request allocates one byte.
 */
#include "OdPlatform.h"

#include <cstdlib>

void* odrxAlloc(std::size_t bytes)
{
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void odrxFree(void* memory)
{
    std::free(memory);
}
