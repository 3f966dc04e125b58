#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Word helpers for the short descriptions worlds are made from.
namespace dioravel::PromptWords {

// The lower-cased text cut at every character that is not a letter; empty pieces dropped.
std::vector<std::string> words(std::string_view text);
// An English plural reduced to its singular by suffix rules alone, on whole characters; the word
// is taken as given (no lower-casing). It knows no irregular plural: "leaves" gives "leave", where
// the catalog's PropLibrary::singular, which looks irregular plurals up first, gives "leaf".
std::string singularBySuffix(std::string_view word);

// Words that say nothing about what a world contains, and names of places. Exact membership.
const std::unordered_set<std::string_view>& filler();
const std::unordered_set<std::string_view>& places();

}
