/*
 * Lets the post effect through for generated worlds unless the run configuration turns it off.
 */
#include "core/HalfWorld/PostEffect/PostFX.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "platform/base/RunConfig.h"

#include <cstdlib>

namespace dioravel::PostFX {

bool applies(const WorldSpec& spec)
{
    return spec.layout == WorldSpec::Layout::generated && !RunConfig::current().noPostFX;
}

}
