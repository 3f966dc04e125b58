#pragma once

#include "core/HalfWorld/Props/PropKind.h"

#include <string>
#include <string_view>
#include <vector>

// The catalog's word index and the scorer that ranks the kinds for a phrase, forgiving small
// misspellings of longer words.
namespace dioravel::PropLibrary {

inline constexpr double primaryWeight = 3.0;
inline constexpr double secondaryWeight = 1.2;

struct IndexEntry {
    // As the table writes it: one word, or words separated by single spaces.
    std::string text;
    double weight = 0;
    bool isPhrase = false;
    // What a phrase is matched by: its singular words, joined and padded with one space each
    // side for phrases; the singular itself for single words.
    std::string key;
};

// Entries of every kind, indexed by ordinal, each in table order.
const std::vector<std::vector<IndexEntry>>& index();
// The singular of every single-word entry, kinds in kind order and entries in table order, first
// occurrence kept: also the order in which correction walks it.
const std::vector<std::string>& vocabulary();

// A word of words() as the scorer reads it: itself when known or short, else the nearest
// vocabulary word within one edit (two for 8 characters or more), first met winning ties.
std::string corrected(const std::string& word);

struct KindScore {
    Kind kind;
    double score = 0;

    friend bool operator==(const KindScore&, const KindScore&) = default;
};

// Every kind that matched the phrase, highest score first, equal scores in kind order.
std::vector<KindScore> scores(std::string_view phrase);

}
