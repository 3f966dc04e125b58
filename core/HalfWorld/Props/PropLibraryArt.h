#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/PropKind.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The doors to the prop library: they build a drawing context and hand it to the recipes'
// dispatch. The recipes see only the context (PropDraw.h), never these doors.
namespace dioravel::PropLibrary {

// The kind's share of a prop's random stream: the low 16 bits of the 64-bit FNV-1a hash of its
// name, so a prop looks the same on every launch.
std::uint64_t kindTerm(Kind kind);

// The generator state a prop's drawing starts from: seed * 7919 + the SplitMix64 increment + the
// kind term (none without a kind), wrapping.
std::uint64_t startState(std::int64_t seed, std::optional<Kind> kind);

// The drawing contexts the two doors hand to the recipes: the phrase's resolved kind and request,
// or the kind alone; the caller's seed and a copy of its paint context; the generator at startState().
Draw context(std::string_view phrase, std::int64_t seed, const PaintContext& paint);
Draw context(Kind kind, std::int64_t seed, const PaintContext& paint);

// A phrase drawn as a prop: its catalog kind when it names one, else the fallback drawing.
PropArt art(std::string_view phrase, std::int64_t seed, const PaintContext& paint);
// A kind drawn as a prop; animals are drawn alive.
PropArt art(Kind kind, std::int64_t seed, const PaintContext& paint);

}
