/*
 * Lays the dressing reply over the layout reply's plan, then offers two readings of the result:
 * how large a prop should be and which words of the prompt it leaves out. Custom props are placed
 * in the order the dressing lists them, and a placement depends on the earlier ones, through the
 * landmark cells they used up and the cell of the first prop kept. Sizing and the search for
 * missing words return new values and leave the plan they are given as it is.
 */
#include "core/HalfWorld/WorldBuild/PlanMerge.h"

#include "core/HalfWorld/Foundation/PromptWords.h"
#include "core/HalfWorld/Planning/KeywordSketch.h"
#include "core/HalfWorld/WorldBuild/BuildWords.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <limits>

namespace dioravel::WorldBuild {

namespace {

struct Cell {
    int c;
    int r;
};

bool isWet(char cell) { return cell == '~' || cell == 'r'; }

// The nearest cell by column plus row distance that is neither water, a plateau nor a building;
// the first in reading order among equals.
std::optional<Cell> nearestDry(const LayoutPlan& plan, Cell from)
{
    std::optional<Cell> best;
    // Starting from the largest int lets the first dry cell win whatever its distance; a map with
    // no dry cell leaves best empty, which callers must handle.
    int bestDistance = std::numeric_limits<int>::max();
    for (int r = 0; r < LayoutPlan::rows; ++r) {
        for (int c = 0; c < LayoutPlan::columns; ++c) {
            char cell = plan.cell(c, r);
            if (isWet(cell) || cell == '#' || cell == 'B')
                continue;
            int distance = std::abs(c - from.c) + std::abs(r - from.r);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = Cell { c, r };
            }
        }
    }
    return best;
}

std::vector<Cell> landmarks(const LayoutPlan& plan)
{
    std::vector<Cell> cells;
    for (int r = 0; r < LayoutPlan::rows; ++r) {
        for (int c = 0; c < LayoutPlan::columns; ++c) {
            if (plan.cell(c, r) == '*')
                cells.push_back({ c, r });
        }
    }
    return cells;
}

constexpr std::array<std::string_view, 13> smallCreatures { "flamingo", "bird", "duck", "swan", "goose", "sheep", "cow", "deer", "fish",
    "frog", "cat", "dog", "flag" };

}

std::optional<LayoutPlan> mergedPlan(const State& state)
{
    std::optional<LayoutPlan> merged = state.draft.plan();
    if (!merged)
        return std::nullopt;
    LayoutPlan& plan = *merged;
    const PlanDraft& dress = state.dress;
    // Style and note change together, even when the dressing has no note, so a note of the
    // layout's never describes the dressing's style.
    if (dress.style) {
        plan.style = dress.style;
        plan.styleNote = dress.styleNote;
    }
    // An empty list means the dressing said nothing here, and the layout's own buildings stay;
    // decor works the same way.
    if (!dress.buildings.empty())
        plan.buildings = dress.buildings;
    if (!dress.decor.empty())
        plan.decor = dress.decor;

    // Landmark cells not yet taken. Each larger prop removes the one it gets, so two of them
    // cannot be moved onto the same landmark.
    std::vector<Cell> free = landmarks(plan);
    std::optional<Cell> anchor;
    std::vector<LayoutPlan::CustomProp> customs;
    for (LayoutPlan::CustomProp prop : dress.customs) {
        if (isLandscape(prop.name)) {
            state.note("dressing: dropping landscape custom " + prop.name);
            continue;
        }
        // Comes before the size test below; a house then competes for a landmark just as a large
        // prop does.
        if (prop.size == "large" && isDwelling(prop.name))
            prop.size = "house";
        // Larger props move to the closest free landmark. For a prop asked at column 10, row 5, a
        // landmark at 8, 5 scores 4 and one at 10, 8 scores 9, so the first is taken. Once the
        // landmarks run out, a prop keeps the cell it asked for.
        if (prop.size != "small") {
            if (!free.empty()) {
                auto squared = [&](const Cell& cell) { return (cell.c - prop.c) * (cell.c - prop.c) + (cell.r - prop.r) * (cell.r - prop.r); };
                auto nearest = free.begin();
                for (auto cell = free.begin(); cell != free.end(); ++cell) {
                    if (squared(*cell) < squared(*nearest))
                        nearest = cell;
                }
                prop.c = nearest->c;
                prop.r = nearest->r;
                free.erase(nearest);
            }
        } else {
            // Small props gather just below the anchor: for non-negative requests, within two
            // columns of it and two to four rows down, before clamping to the map. With the anchor
            // at 10, 6, a request for 13, 7 gives column 10 - 2 + 3 = 11 and row 6 + 2 + 1 = 9.
            if (anchor) {
                // The remainder keeps the sign of the number divided, as C++'s does.
                prop.c = std::clamp(anchor->c - 2 + prop.c % 5, 0, LayoutPlan::columns - 1);
                prop.r = std::clamp(anchor->r + 2 + prop.r % 3, 0, LayoutPlan::rows - 1);
            }
            // Tested after the move towards the anchor, since that move can itself end in water. A
            // map without dry ground leaves the prop where it is.
            if (isWet(plan.cell(prop.c, prop.r))) {
                if (std::optional<Cell> dry = nearestDry(plan, { prop.c, prop.r })) {
                    prop.c = dry->c;
                    prop.r = dry->r;
                }
            }
        }
        // Set from the final cell of the first prop kept, whatever its size, so later small props
        // follow where it really stands and not where it was asked for.
        if (!anchor)
            anchor = Cell { prop.c, prop.r };
        customs.push_back(std::move(prop));
    }
    // Replaces the layout's own custom props even when the dressing gave none or all of its props
    // were dropped.
    plan.customs = std::move(customs);
    return merged;
}

LayoutPlan::CustomProp subjectSized(const State& state, const LayoutPlan::CustomProp& given)
{
    LayoutPlan::CustomProp prop = given;
    // Any other size counts as a deliberate choice and passes through unchanged.
    if (prop.size != "medium")
        return prop;
    if (isDwelling(prop.name)) {
        prop.size = "house";
        return prop;
    }
    // The dwelling test above still applies to photo-only worlds; only the subject test is
    // skipped, because the prompt may then be a caption and not the user's words.
    if (state.photoThings && state.userText.empty())
        return prop;
    const Keywords::WordSet promptWords = KeywordSketch::words(state.prompt);
    bool subject = false;
    for (const std::string& word : KeywordSketch::words(prop.name)) {
        // One shared word is enough. The added "s" lets a prop's "lantern" match "lanterns" in the
        // prompt; words under three characters are too short to count.
        if (Text::graphemes(word).size() >= 3 && (promptWords.contains(word) || promptWords.contains(word + "s")))
            subject = true;
    }
    if (!subject)
        return prop;
    const std::string name = Text::lowercased(prop.name);
    // Searched as part of the name, so plurals such as "flamingos" stay medium too.
    const bool small = std::ranges::any_of(smallCreatures, [&](std::string_view creature) { return name.find(creature) != std::string::npos; });
    if (!small)
        prop.size = "large";
    return prop;
}

std::vector<std::string> missingThings(const State& state, const LayoutPlan& plan)
{
    // Everything the plan says is gathered into one lowercase text, so that a word counts as
    // covered wherever it turns up: in a name, a description, the style or a prop kind.
    std::string text = plan.biome.value_or("") + " " + plan.style.value_or("") + " " + plan.styleNote.value_or("") + " " + plan.liquid.value_or("");
    auto describe = [&](const std::vector<LayoutPlan::CustomProp>& props) {
        for (const LayoutPlan::CustomProp& prop : props)
            text += " " + prop.name + " " + prop.description;
    };
    describe(plan.customs);
    describe(plan.decor.value_or(std::vector<LayoutPlan::CustomProp> {}));
    describe(plan.buildings.value_or(std::vector<LayoutPlan::CustomProp> {}));
    text += " ";
    for (std::size_t i = 0; i < plan.props.size(); ++i)
        text += (i ? " " : "") + plan.props[i].kind;
    text = Text::lowercased(text);

    // With photos the prompt may be a caption, so the words come from what the user typed,
    // followed by the things kept from the photos.
    std::string source = state.prompt;
    if (state.photoThings) {
        source = state.userText;
        for (const std::string& thing : *state.photoThings)
            source += " " + thing;
    }

    // Three rough filters for words that name no single object: endings typical of adjectives and
    // adverbs, landscape pieces found anywhere in a word (as in "riverside"), and moods matched
    // whole.
    static constexpr std::array<std::string_view, 10> endings { "ly", "ful", "ous", "ed", "ing", "ive", "ish", "less", "ic", "al" };
    static constexpr std::array<std::string_view, 11> fragments { "river", "lake", "sea", "hill", "side", "land", "town", "wood", "shore", "field", "bank" };
    static constexpr std::array<std::string_view, 9> moods { "lazy", "busy", "sleepy", "cozy", "cosy", "tiny", "huge", "steampunk", "cyberpunk" };
    std::vector<std::string> missing;
    for (const std::string& word : PromptWords::words(source)) {
        const std::size_t length = Text::graphemes(word).size();
        if (length < 3 || notThings().contains(word) || PromptWords::filler().contains(word) || PromptWords::places().contains(word))
            continue;
        if (std::ranges::any_of(endings, [&](std::string_view end) { return word.ends_with(end); }) || isLandscape(word))
            continue;
        if (std::ranges::any_of(fragments, [&](std::string_view piece) { return word.find(piece) != std::string::npos; }))
            continue;
        if (std::ranges::find(moods, word) != moods.end())
            continue;
        const std::string singular = PromptWords::singularBySuffix(word);
        if (text.find(singular) != std::string::npos)
            continue;
        const std::vector<std::string_view> characters = Text::graphemes(singular);
        // A second, looser search by stem: the word less its last character, but at least four
        // characters where it has them. "bakery" gives "baker", so a baker's shop in the plan
        // covers it; "tower" gives "towe"; "cat" stays whole.
        const std::size_t stemLength = characters.size() - 1 < 5 ? 4 : characters.size() - 1;
        std::string stem;
        for (std::size_t i = 0; i < std::min(stemLength, characters.size()); ++i)
            stem += characters[i];
        // Comparing singulars keeps "tower" and "towers" from being listed twice.
        if (text.find(stem) != std::string::npos || std::ranges::find(missing, singular) != missing.end())
            continue;
        missing.push_back(singular);
    }
    return missing;
}

}
