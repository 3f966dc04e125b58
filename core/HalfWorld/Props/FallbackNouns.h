#pragma once

#include <string_view>

// The nouns outside the catalog that the fallback drawing turns into an animal, a bird, a plant
// a building or a vehicle of its own rather than a lettered plaque.
namespace dioravel::FallbackNouns {

bool isAnimal(std::string_view noun);
bool isBird(std::string_view noun);
bool isPlant(std::string_view noun);
bool isBuilding(std::string_view noun);
bool isVehicle(std::string_view noun);

// Any of the five: a real word the fallback draws as itself, never a misspelling.
bool isKnown(std::string_view noun);

}
