/*
 * Holds the drawer that custom props are drawn with and supplies a default built on
 * CustomProps::render. The default renders once and finishes with that result unless it is
 * primitive; then it shows it as a preview and renders a second time with a richer description.
 * Each path ends in one call of the finish function, which both render callbacks share.
 */
#include "core/HalfWorld/Library/CustomPropHook.h"

#include "core/HalfWorld/CustomProps/Fallback.h"
#include "core/HalfWorld/CustomProps/Render.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "core/HalfWorld/Props/PropResolve.h"

#include <memory>

namespace dioravel::CustomPropHook {

namespace {

// Empty until setDraw is called; the store treats an empty drawer as a drawing that failed.
Drawer& current()
{
    static Drawer instance;
    return instance;
}

bool catalogKnows(std::string_view description) { return PropLibrary::resolve(CustomProps::nameOf(description)).kind.has_value(); }

std::optional<PropArt> catalogDrawing(std::string_view description, const Palette& palette, std::int64_t seed)
{
    if (!catalogKnows(description))
        return std::nullopt;
    // A job carries its world's palette alone: catalog art drawn for it is never snow-capped.
    return PropLibrary::art(CustomProps::nameOf(description), seed, { palette, false });
}

CustomProps::Drawing shapeProgram(const Job& job)
{
    CustomProps::Drawing drawing;
    drawing.description = job.text;
    drawing.palette = job.palette;
    drawing.seed = job.seed;
    drawing.model = CustomProps::Model::sonnet;
    drawing.representation = CustomProps::Representation::shapes;
    // Without a target size the drawing keeps its own default.
    if (job.target)
        drawing.target = CustomProps::Target { job.target->width, job.target->height };
    return drawing;
}

// A plain first drawing shows while a richer one is asked for; when that is plain too, a prop the
// catalog knows falls back to the catalog (through the store's fallback), any other keeps it.
void drawAgain(const Job& job, CustomProps::Result first, const Partial& partial, std::shared_ptr<Finish> finish)
{
    partial(first.art);
    CustomProps::Drawing second = shapeProgram(job);
    second.description += richDetail;
    // Another seed and no cache, so that the second try does not simply bring the plain drawing
    // back.
    second.seed += 1;
    second.useCache = false;
    // Worked out now and captured by value, because the job is only borrowed and may be gone when
    // the render answers.
    bool known = catalogKnows(job.text);
    CustomProps::render(std::move(second), [first = std::move(first), known, finish](CustomProps::Outcome<CustomProps::Result> outcome) {
        const CustomProps::Result* result = std::get_if<CustomProps::Result>(&outcome);
        if (result && !CustomProps::isPrimitive(*result))
            (*finish)(result->art);
        else if (known)
            (*finish)(std::nullopt);
        else
            (*finish)(first.art);
    });
}

void drawDefault(Job job, Partial partial, Finish finish)
{
    CustomProps::Drawing first = shapeProgram(job);
    first.draft = CustomProps::Model::haiku;
    first.onPartial = partial;
    // Shared because the first callback may hand it on to the second render.
    auto done = std::make_shared<Finish>(std::move(finish));
    CustomProps::render(std::move(first), [job = std::move(job), partial, done](CustomProps::Outcome<CustomProps::Result> outcome) {
        CustomProps::Result* result = std::get_if<CustomProps::Result>(&outcome);
        if (!result) {
            (*done)(std::nullopt);
            return;
        }
        if (!CustomProps::isPrimitive(*result)) {
            (*done)(result->art);
            return;
        }
        drawAgain(job, std::move(*result), partial, done);
    });
}

}

const Drawer& draw() { return current(); }

void setDraw(Drawer drawer) { current() = std::move(drawer); }

void installDefault()
{
    CustomProps::setFallback(catalogDrawing);
    setDraw(drawDefault);
}

}
