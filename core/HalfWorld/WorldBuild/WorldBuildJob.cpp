/*
 * Sets up a build's starting state and orders what it shows. The constructor settles the prompt,
 * seed, id and keyword sketch, so a valid spec exists before any stream answers. After that, steps
 * put renders and frames in one queue, and pump works through it: a render goes to the worker pool
 * and holds back what is behind it until its picture returns, while frames are handed over at
 * once. Timers and worker results reach the build through weak pointers.
 */
#include "core/HalfWorld/WorldBuild/WorldBuildJob.h"

#include "core/HalfWorld/Planning/KeywordSketch.h"
#include "core/HalfWorld/Planning/WorldBuildWords.h"
#include "core/HalfWorld/Planning/WorldIdea.h"
#include "core/HalfWorld/WorldBuild/Composition.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/WorkerPool.h"
#include "platform/text/Text.h"

#include <array>
#include <cstdio>

namespace dioravel::WorldBuild {

namespace {

// The order must match the Stage enum: rawValue uses the stage as an index, and stageFromRawValue
// turns an index back into a stage.
constexpr std::array<std::string_view, 5> stageNames { "sketch", "layout", "ground", "world", "done" };

// The result is a view into the given text, so that text must outlive it. For "  a b " the first
// kept index is 2 and the last is 4, giving a length of 3; text of blanks alone gives an empty
// view.
std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}

std::string_view rawValue(Stage stage)
{
    return stageNames[std::size_t(stage)];
}

std::optional<Stage> stageFromRawValue(std::string_view text)
{
    for (std::size_t i = 0; i < stageNames.size(); ++i) {
        if (stageNames[i] == text)
            return Stage(i);
    }
    return std::nullopt;
}

std::shared_ptr<Job> Job::make(std::string_view description, std::vector<ReferenceImage> images, double started, Services services)
{
    // The constructor is private, which std::make_shared cannot reach. A job has to be owned by a
    // shared_ptr because later and pump call weak_from_this.
    return std::shared_ptr<Job>(new Job(description, std::move(images), started, std::move(services)));
}

Job::Job(std::string_view description, std::vector<ReferenceImage> images, double started, Services services)
    : m_services(std::move(services))
    , m_images(std::move(images))
    , m_started(started)
{
    m_state.userText = std::string(trimmed(description));
    std::string words = ReferenceImage::draftWords(m_images);
    // The user's words come first, then words drawn from the photos, then "meadow", so the prompt
    // is not empty even when nothing was given.
    m_state.prompt = !m_state.userText.empty() ? m_state.userText : (!words.empty() ? words : "meadow");
    // The photo count is part of the seed text: "harbour" with two photos is seeded from
    // "harbour#2", and without photos from "harbour".
    m_state.seed = stableSeed(m_images.empty() ? m_state.prompt : m_state.prompt + "#" + std::to_string(m_images.size()));
    std::string name = !m_images.empty() && m_state.userText.empty() ? "Photo World" : title(m_state.prompt);
    if (name.empty())
        name = "World";
    m_state.id = WorldIdea::makeID(name, *m_services.random);
    // The sketch needs the prompt and seed, and composeSpec reads the whole state, so these two
    // steps come last.
    m_state.sketch = KeywordSketch::plan(m_state.prompt, m_state.seed);
    m_spec = composeSpec(m_state, m_state.sketch, *m_services.random);
}

int Job::groundsPainted() const
{
    return m_renderer->groundsPainted();
}

double Job::elapsed() const
{
    return m_services.queue->now() - m_started;
}

void Job::note(const std::string& line) const
{
    if (log)
        log(line);
}

std::string Job::stamped(const std::string& line) const
{
    char head[32];
    std::snprintf(head, sizeof head, "%6.2fs ", elapsed());
    return head + line;
}

void Job::emit(Stage stage, std::string caption)
{
    m_stage = stage;
    m_caption = std::move(caption);
    // Caption and time are fixed now, but the image stays null: renders queued earlier may still
    // be running, and pump fills it in on delivery.
    Output output { Output::Kind::frame, {}, false, false, {}, Frame { stage, m_caption, nullptr, elapsed() } };
    m_outputs.push_back(std::move(output));
    pump();
}

void Job::later(double seconds, std::function<void(Job&)> action)
{
    // The lock holds the build for the length of the action. Actions receive the build as an
    // argument, so they need no pointer of their own that could outlast it.
    m_services.queue->after(seconds, [weak = weak_from_this(), action = std::move(action)] {
        if (auto build = weak.lock())
            action(*build);
    });
}

std::string Job::draftName(std::string_view fallback) const
{
    return m_state.draft.name ? *m_state.draft.name : std::string(fallback);
}

std::string Job::storeKey(const LayoutPlan::CustomProp& prop) const
{
    // Requests and lookups in m_pendingCustoms both go through this key, so they compare the same
    // form. The id in front ties the key to this build.
    return m_services.props->resolved(m_state.id + "|" + prop.key());
}

void Job::request(const LayoutPlan::CustomProp& prop, const Palette& palette)
{
    m_services.props->prefetch(prop, m_state.id, palette);
    m_pendingCustoms.insert(storeKey(prop));
}

void Job::render(bool props, std::function<void(const PreviewRenderer::Picture&, const std::vector<std::string>&)> then)
{
    renderSpec(m_spec, props, false, std::move(then));
}

void Job::renderSpec(const WorldSpec& spec, bool props, bool grid,
    std::function<void(const PreviewRenderer::Picture&, const std::vector<std::string>&)> then)
{
    m_outputs.push_back(Output { Output::Kind::render, spec, props, grid, std::move(then), {} });
    pump();
}

void Job::pump()
{
    // Frames are delivered one after another until a render starts, which sets m_rendering and
    // ends the loop. The render's completion calls pump again for the rest.
    while (!m_rendering && !m_outputs.empty()) {
        // The output leaves the queue before any callback runs, so a callback that emits, and so
        // enters pump again, does not meet it twice.
        Output output = std::move(m_outputs.front());
        m_outputs.pop_front();
        if (output.kind == Output::Kind::frame) {
            output.frame.image = m_image;
            if (onFrame)
                onFrame(output.frame);
            continue;
        }
        if (output.kind == Output::Kind::done) {
            if (onDone)
                onDone(Finished { m_spec, m_state.source, m_saveError, m_serviceFailure });
            continue;
        }
        m_rendering = true;
        struct Drawn {
            PreviewRenderer::Picture picture;
            std::vector<std::string> grid;
        };
        // The renderer goes with the job, so a build released meanwhile leaves nothing dangling.
        auto job = [renderer = m_renderer, spec = std::move(output.spec), props = output.props, grid = output.grid] {
            Drawn drawn { renderer->render(spec, props), {} };
            // The coarse grid is worked out on the worker too, and only for a render that asked
            // for it.
            if (grid)
                drawn.grid = PreviewRenderer::coarseGrid(Theme { spec }, drawn.picture.items);
            return drawn;
        };
        m_services.workers->submit(std::move(job), [weak = weak_from_this(), then = std::move(output.then)](Drawn drawn) {
            auto build = weak.lock();
            if (!build)
                return;
            // The picture is stored and the flag cleared before the callback, so a render the
            // callback queues can start right away. In that case the pump at the end finds
            // m_rendering set and does nothing.
            build->m_image = drawn.picture.image;
            build->m_rendering = false;
            if (then)
                then(drawn.picture, drawn.grid);
            build->pump();
        });
    }
}

}
