#pragma once

namespace dioravel {
struct WorldSpec;
}

// Which worlds are shown through the post effect (PostFXShader.h).
namespace dioravel::PostFX {

// Generated worlds only, and never when HAVRELLE_NO_POSTFX is set (to any value).
bool applies(const WorldSpec& spec);

}
