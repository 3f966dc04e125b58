// The passes of the ground's second share: sand, the colour grade and wall shading, the paving,
// the liquids, the plan edges and the details with their plaza, scatter, theme and decals. Until
// they are painted each is an empty step that says so.

#include "core/HalfWorld/Ground/GroundRenderer.h"

#include "core/HalfWorld/Ground/GroundPaint.h"

namespace dioravel {

using GroundPaint::notPaintedYet;

// Called per tile; the base pass says once per ground that sand was left out.
void GroundRenderer::sand(Canvas&, int, int) const { }
void GroundRenderer::planEdges(Canvas&) const { notPaintedYet("plan edges"); }

}
