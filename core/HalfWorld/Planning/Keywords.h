#pragma once

#include "core/HalfWorld/Planning/WorldIdea.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// World ideas from the words of a description, without a model: fourteen presets chosen by
// counting trigger words, a Meadow default, and modifier words that edit an idea.
namespace dioravel::Keywords {

struct Biome {
    std::string key;
    std::vector<std::string> words;
    WorldIdea idea;
};

using WordSet = std::unordered_set<std::string>;

// The description lower-cased and cut at every character that is not a letter.
WordSet wordSet(std::string_view prompt);
// Whether the set holds one of the words, or one of them followed by "s".
bool says(const WordSet& set, std::span<const std::string_view> words);
bool says(const WordSet& set, std::initializer_list<std::string_view> words);

// The fourteen presets in tie-breaking order; made once, read-only.
const std::vector<Biome>& biomes();
const WorldIdea& meadow();

// The idea of the preset with the most trigger words (the earlier preset on a tie); absent
// when no trigger word occurs.
std::optional<WorldIdea> matched(std::string_view prompt);
// The idea of the preset with exactly this key, else Meadow.
WorldIdea biome(std::string_view key);

// Edits the idea by the modifier words of the prompt: snow, shore, ruins, flat or bare land,
// tree kinds, landmarks, cliffs, temple colours; then names it after the prompt unless keepName.
// A shore's side is drawn from the random source.
void applyModifiers(WorldIdea& idea, std::string_view prompt, bool keepName, RandomSource& random);

}
