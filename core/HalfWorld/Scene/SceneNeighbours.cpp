/*
 * Holds the one shared set of hooks, created on first use.
 */
#include "core/HalfWorld/Scene/SceneNeighbours.h"

namespace dioravel {

SceneNeighbours& SceneNeighbours::shared()
{
    static SceneNeighbours neighbours;
    return neighbours;
}

}
