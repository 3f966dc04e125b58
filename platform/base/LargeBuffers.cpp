#include "platform/base/LargeBuffers.h"

#include <malloc.h>

namespace dioravel::LargeBuffers {

bool mapApart()
{
    // A threshold set by hand also stops the library moving it.
    return mallopt(M_MMAP_THRESHOLD, int(mappedFrom)) == 1;
}

}
