#include "menu/heap.h"

namespace {
// Without a limit the program may take this much: far more than 50 pages of items and 255 icon
// cache entries need.
constexpr std::size_t DefaultAvail = std::size_t(256) << 20;
std::size_t Limit = NoHeapLimit;
std::size_t Taken = 0;
}  // namespace

std::size_t MaxAvail() {
    std::size_t cap = Limit == NoHeapLimit ? DefaultAvail : Limit;
    return Taken >= cap ? 0 : cap - Taken;
}

void HeapTake(std::size_t bytes) { Taken += bytes; }
void HeapGive(std::size_t bytes) { Taken = bytes > Taken ? 0 : Taken - bytes; }

void SetHeapLimit(std::size_t bytes) { Limit = bytes == NoHeapLimit ? NoHeapLimit : Taken + bytes; }

void ResetHeap() {
    Taken = 0;
    Limit = NoHeapLimit;
}
