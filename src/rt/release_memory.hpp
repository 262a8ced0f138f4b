#pragma once
// Giving memory the program no longer uses back to the system. The allocator keeps freed blocks
// in per-thread pools for reuse; after work on a large input those pools hold far more than
// the program needs while idle.

namespace vh::rt {

// Returns the free memory of every allocator pool to the system.
void release_free_memory();

}  // namespace vh::rt
