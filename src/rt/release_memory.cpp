#include "rt/release_memory.hpp"

#include <malloc.h>

namespace vh::rt {

void release_free_memory() { (void)malloc_trim(0); }

}  // namespace vh::rt
