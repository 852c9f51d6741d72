// The program's view of free memory. Every record the menu keeps on the heap (items, icon cache
// entries) asks here first, so that a shortage is reported instead of failing hard. The heap is
// unbounded unless a limit is set (tests and the benchmarks set one to reach the shortage paths).
#pragma once

#include <cstddef>

// The largest block that may still be taken.
std::size_t MaxAvail();
// Books an allocation or its release.
void HeapTake(std::size_t bytes);
void HeapGive(std::size_t bytes);
// Limits what may be taken from now on (bytes beyond what is taken already); NoHeapLimit lifts it.
constexpr std::size_t NoHeapLimit = static_cast<std::size_t>(-1);
void SetHeapLimit(std::size_t bytes);

// Back to the start-up state: nothing taken, no limit.
void ResetHeap();
