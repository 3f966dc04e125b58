/*
 * Handles a build's custom art from the first guesses to the end of the build. Guesses are
 * requested early, before a plan exists; later, each arrival shortens the set of pending keys and
 * redraws the world. The build finishes when that set holds nothing unready, or when the time
 * limit cuts the wait. Nothing is redrawn or finished until the world is finalized, and the done
 * stage turns late calls away.
 */
#include "core/HalfWorld/Foundation/PromptWords.h"
#include "core/HalfWorld/Planning/KeywordSketch.h"
#include "core/HalfWorld/WorldBuild/BuildWords.h"
#include "core/HalfWorld/WorldBuild/WorldBuildJob.h"
#include "platform/base/Log.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>

namespace dioravel::WorldBuild {

namespace {

constexpr double partialRedraw = 0.5;
// A provisional place in the middle of the 24 by 16 grid, since no plan has given the prop a cell
// yet.
constexpr int earlyCell = 12;
constexpr int earlyRow = 8;

constexpr std::array<std::string_view, 17> smallWords { "flamingo", "bird", "duck", "swan", "goose", "sheep", "cow", "deer", "fish", "frog",
    "cat", "dog", "horse", "yak", "goat", "camel", "chicken" };
constexpr std::array<std::string_view, 5> notThingEndings { "ly", "ful", "ous", "ive", "ish" };

bool contains(std::string_view text, std::string_view piece) { return text.find(piece) != std::string_view::npos; }

// A guessed thing worth drawing early: its last word is long enough, no filler, no place, no
// adjective, and the whole is no landscape.
bool keeps(const std::string& thing)
{
    const std::vector<std::string> words = PromptWords::words(thing);
    if (words.empty())
        return false;
    // The last word is taken as the noun: "red lighthouse" is judged by "lighthouse".
    const std::string& last = words.back();
    if (Text::graphemes(last).size() < 3 || PromptWords::filler().contains(last) || PromptWords::places().contains(last))
        return false;
    if (std::ranges::any_of(notThingEndings, [&](std::string_view end) { return last.ends_with(end); }))
        return false;
    return !isLandscape(thing);
}

}

void Job::startEarlyCustoms()
{
    std::vector<std::string> candidates;
    const bool photos = m_state.photoThings.has_value();
    if (!photos) {
        candidates = KeywordSketch::namedThings(m_state.prompt);
    } else if (m_state.userText.empty()) {
        candidates = *m_state.photoThings;
    } else {
        candidates = KeywordSketch::namedThings(m_state.userText);
        // Photo things are compared with this copy of the typed ones, not with the list being
        // extended. A typed "old windmill" already covers a photo's "windmill", which is then not
        // added.
        const std::vector<std::string> typed = candidates;
        for (const std::string& thing : *m_state.photoThings) {
            if (std::ranges::none_of(typed, [&](const std::string& said) { return contains(said, thing); }))
                candidates.push_back(thing);
        }
    }
    // Filtering comes before the cut to two or three, so a rejected guess does not use up a place.
    // The minimum keeps resize from adding empty names to a shorter list.
    std::erase_if(candidates, [](const std::string& thing) { return !keeps(thing); });
    candidates.resize(std::min(candidates.size(), std::size_t(photos ? 3 : 2)));
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::string& thing = candidates[i];
        LayoutPlan::CustomProp prop { thing, thing + ", as it appears in " + m_state.prompt, earlyCell, earlyRow, "large", std::nullopt };
        // From a typed prompt, a lighthouse followed by a windmill become large and medium. With
        // photos no guess stays large: it becomes a house, small or medium. The small words are
        // searched inside the name and win over the position in the list.
        if (photos && isDwelling(thing))
            prop.size = "house";
        else if (std::ranges::any_of(smallWords, [&](std::string_view word) { return contains(thing, word); }))
            prop.size = "small";
        else if (i > 0 || photos)
            prop.size = "medium";
        m_services.props->prefetchEarly(prop, m_state.id, m_spec.palette);
    }
}

void Job::customArrived(const std::string& key)
{
    // Erasing nothing means the key is not awaited by this build or was handled before, so
    // repeated arrivals are harmless.
    if (!m_pendingCustoms.erase(key))
        return;
    // Art that arrives before the world is finalized needs no redraw of its own; its key simply
    // leaves the pending set.
    if (m_finalized && m_stage != Stage::done) {
        render(true);
        emit(Stage::world, "Custom art arrived");
    }
    checkCustoms();
}

void Job::customPartial(const std::string& key)
{
    // One redraw at a time is scheduled: partial drawings that come in while it waits are all
    // picked up by it.
    if (!m_pendingCustoms.contains(key) || !m_finalized || m_stage == Stage::done || m_partialRedrawPending)
        return;
    m_partialRedrawPending = true;
    later(partialRedraw, [](Job& build) {
        build.m_partialRedrawPending = false;
        // The build may have finished during the delay, and a finished world must not go back to
        // an earlier stage.
        if (build.m_stage == Stage::done)
            return;
        build.render(true);
        build.emit(Stage::world, "Drawing custom props");
    });
}

void Job::checkCustoms()
{
    if (!m_finalized || m_stage == Stage::done)
        return;
    // True for an empty set as well, so a world without awaited props finishes right here.
    const bool allReady = std::ranges::all_of(m_pendingCustoms, [&](const std::string& key) { return m_services.props->ready(key); });
    if (!allReady)
        return;
    if (!m_marks.customs)
        m_marks.customs = elapsed();
    render(true);
    finish();
}

void Job::customCut()
{
    if (m_stage == Stage::done)
        return;
    // Time is up: the store is told to settle the pending keys, and the build ends whether or not
    // their art is ready.
    m_services.props->finalizeNow(m_pendingCustoms);
    finish();
}

void Job::finish()
{
    if (m_stage == Stage::done)
        return;
    // Zero when checkCustoms led here; after a cut it counts the props still without art.
    const auto missing = std::ranges::count_if(m_pendingCustoms, [&](const std::string& key) { return !m_services.props->ready(key); });
    note("placeholders at done: " + std::to_string(missing));
    m_marks.done = elapsed();
    emit(Stage::done, m_spec.name + " is ready");
    m_outputs.push_back(Output { Output::Kind::done, {}, false, false, {}, {} });
    pump();
}

}
