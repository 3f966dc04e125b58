/*
 * Runs a prop request from description to finished art. A Race starts the main drawing and, if
 * asked for and the main reply is not cached, a draft by another model. Each OneDrawing tries the
 * reply cache first, then streams one or two replies from the service, parses and finishes them,
 * and reports one outcome. Previews pass through a PartialGate shared by both, which decides what
 * may be shown. Previews are made on the thread that reads the reply and cached or final replies
 * are drawn on the worker pool, so state shared across threads sits behind locks or is copied.
 */
#include "core/HalfWorld/CustomProps/Render.h"

#include "core/HalfWorld/CustomProps/ClaudeStream.h"
#include "core/HalfWorld/CustomProps/Finisher.h"
#include "core/HalfWorld/CustomProps/GridSketch.h"
#include "core/HalfWorld/CustomProps/Prompts.h"
#include "core/HalfWorld/CustomProps/ShapeSketch.h"
#include "core/HalfWorld/CustomProps/StoneBias.h"
#include "core/HalfWorld/Planning/LayoutPlanner.h"
#include "core/HalfWorld/Sway/Sway.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/WorkerPool.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace dioravel::CustomProps {

namespace {

constexpr double lastDeadline = 14;
// Both deadlines count from the start of the drawing, not of the request. A silhouette that
// arrives at 6.3 still leaves 7.7 for the colouring.
constexpr double silhouetteDeadline = 6.3;
constexpr int minimumCells = 4;

struct Service {
    // Empty: the configured address, read when a drawing starts.
    std::string url;
    MainQueue* queue = nullptr;
    WorkerPool* pool = nullptr;

    // Without an explicit queue or pool the shared ones are used.
    MainQueue& mainQueue() const { return queue ? *queue : MainQueue::shared(); }
    WorkerPool& workers() const { return pool ? *pool : WorkerPool::shared(); }
};

Service& service()
{
    static Service instance;
    return instance;
}

ServiceKey::Setting& keySetting()
{
    static ServiceKey::Setting instance;
    return instance;
}

// Filled by position in the calls to ask, so the order of the fields matters.
struct Request {
    Model model;
    int maxTokens;
    double deadline;
};

// A reply's drawing: parsed, biased toward stone when the description asks, and finished; none
// when fewer than 4 cells hold a material.
std::optional<PropArt> drawable(std::string_view text, const Drawing& drawing, bool partial)
{
    PropMaterials materials(drawing.palette);
    // The two-stage form ends in a legend and grid as well, so everything but shapes goes to the
    // grid parser. The partial flag matters to that parser alone.
    std::optional<Sketch> sketch = drawing.representation == Representation::shapes ? ShapeSketch::parse(text, materials)
                                                                                    : GridSketch::parse(text, materials, partial);
    if (!sketch)
        return std::nullopt;
    if (std::optional<StoneBias::Kind> kind = StoneBias::kind(drawing.description))
        StoneBias::biasToStone(*sketch, *kind);
    // A negative material marks an empty cell. Counting comes before finishing, so a nearly empty
    // reply costs no rendering.
    if (std::ranges::count_if(sketch->mat, [](int m) { return m >= 0; }) < minimumCells)
        return std::nullopt;
    PropArt art = Finisher::finish(*sketch, drawing.palette, drawing.seed);
    art.sway = Sway::base(nameOf(drawing.description));
    return art;
}

// The key covers description, target size, palette, model and format, but not the seed: the cache
// holds the reply's text, which is drawn again with the seed of the current request.
std::string cacheName(const Drawing& drawing, Model model)
{
    return cacheKey(sized(drawing.description, drawing.target), drawing.palette, model, drawing.representation);
}

// The timing a drawing shares with the thread that reads its reply.
class SharedTiming {
public:
    void sawFirst(double at)
    {
        std::lock_guard guard(m_lock);
        // Later calls leave the first time in place.
        if (!m_timing.firstVisual)
            m_timing.firstVisual = at;
    }
    Timing finished(double total, std::int64_t outputTokens)
    {
        std::lock_guard guard(m_lock);
        m_timing.total = total;
        m_timing.outputTokens = outputTokens;
        // When no preview was drawn, the finished art is the first thing to see.
        if (!m_timing.firstVisual)
            m_timing.firstVisual = total;
        return m_timing;
    }

private:
    std::mutex m_lock;
    Timing m_timing;
};

// One model's drawing of a prop: the reply cache, else the service's one or two replies.
class OneDrawing : public std::enable_shared_from_this<OneDrawing> {
public:
    // The service settings are taken here, so a later setService does not affect a drawing that
    // already exists. The queue and pool are held by reference and must outlive it. m_cacheName
    // reads m_drawing, which is declared earlier and so already set.
    OneDrawing(Drawing drawing, Model model, std::shared_ptr<PartialGate> gate, Rendered done)
        : m_drawing(std::move(drawing))
        , m_model(model)
        , m_gate(std::move(gate))
        , m_done(std::move(done))
        , m_queue(service().mainQueue())
        , m_pool(service().workers())
        , m_url(service().url.empty() ? ServiceKey::serviceURL() : service().url)
        , m_start(m_queue.now())
        , m_cacheName(cacheName(m_drawing, model))
    {
    }

    void run()
    {
        if (!m_drawing.useCache) {
            // Goes through the queue, as the cached path does, and miss checks for a cancel in
            // between.
            m_queue.post([self = shared_from_this()] { self->miss(); });
            return;
        }
        // A cached reply needs no key and never touches the gate.
        m_pool.submit(
            [drawing = m_drawing, name = m_cacheName]() -> std::optional<Result> {
                // The job works on copies and leaves the drawing's own members alone. A cached
                // text that no longer draws counts as a miss, so the service is asked again.
                std::optional<std::string> text = ReplyCache::read(cacheFolder(), name);
                if (!text)
                    return std::nullopt;
                std::optional<PropArt> art = drawable(*text, drawing, false);
                if (!art)
                    return std::nullopt;
                return Result { std::move(*art), std::move(*text), {} };
            },
            [self = shared_from_this()](std::optional<Result> cached) {
                // An empty callback means the drawing was cancelled while the job ran.
                if (!self->m_done)
                    return;
                if (!cached) {
                    self->miss();
                    return;
                }
                double total = self->m_queue.now() - self->m_start;
                // The art appears all at once, so both times are the total, and no tokens were
                // spent.
                cached->timing = Timing { total, total, 0, true };
                self->end(std::move(*cached));
            });
    }

    void cancel()
    {
        // Cleared before the exchange is cancelled, so whatever outcome still arrives finds nobody
        // to report to.
        m_done = nullptr;
        if (m_exchange)
            m_exchange->cancel();
    }

private:
    void miss()
    {
        if (!m_done)
            return;
        // The key is fetched after the cache has missed, so cached props work without one.
        std::optional<std::string> key = apiKey();
        if (!key) {
            end(Failure { Failure::NoKey {} });
            return;
        }
        m_key = std::move(*key);
        if (m_drawing.representation == Representation::twoStage) {
            // The silhouette streams without previews. It is shown once, when it is complete.
            ask({ m_model, 1200, silhouetteDeadline }, std::string(Prompts::silhouette), Prompts::silhouetteText(m_drawing.palette, m_drawing.description), false,
                [self = shared_from_this()](ClaudeStream::Reply reply) { self->silhouetteArrived(std::move(reply)); });
            return;
        }
        bool shapes = m_drawing.representation == Representation::shapes;
        // A single-stage reply may use 1400 tokens as shapes or 2600 as a grid, and is previewed
        // while it streams.
        ask({ m_model, shapes ? 1400 : 2600, lastDeadline }, shapes ? Prompts::shapes() : Prompts::grid(),
            Prompts::singleStage(m_drawing.palette, m_drawing.description, m_drawing.target), true,
            [self = shared_from_this()](ClaudeStream::Reply reply) { self->lastArrived(std::move(reply)); });
    }

    template<typename OnReply>
    void ask(Request request, std::string system, std::string user, bool previews, OnReply onReply)
    {
        ClaudeStream::OnText onText;
        if (previews)
            onText = previewer();
        // The exchange is kept so that cancel can reach it. The callback holds the drawing alive
        // until the outcome arrives.
        m_exchange = ClaudeStream::stream(m_queue, m_url, { request.model, m_key, std::move(system), std::move(user), request.maxTokens, m_start + request.deadline }, std::move(onText),
            [self = shared_from_this(), onReply = std::move(onReply)](Outcome<ClaudeStream::Reply> outcome) mutable {
                // Released before onReply runs, because silhouetteArrived starts a second request
                // that stores its own exchange here. Resetting afterwards would drop that one.
                self->m_exchange.reset();
                if (Failure* failure = std::get_if<Failure>(&outcome))
                    self->end(std::move(*failure));
                else
                    onReply(std::move(std::get<ClaudeStream::Reply>(outcome)));
            });
    }

    // Parses the complete lines of the reply so far whenever a new line completed, and offers
    // what draws. Runs on the thread that reads the reply.
    ClaudeStream::OnText previewer()
    {
        // The count is shared, so it carries over from one call to the next and between copies of
        // the callback.
        auto seen = std::make_shared<std::size_t>(0);
        // Captures copies and shared pointers instead of the drawing itself, because the reading
        // thread must not touch members that the queue uses. The clock is captured as a pointer
        // and must outlive the stream.
        return [seen, drawing = m_drawing, gate = m_gate, timing = m_timing, clock = &m_queue.clock(), start = m_start](const std::string& text) {
            std::size_t lines = std::size_t(std::ranges::count(text, '\n'));
            if (lines <= *seen)
                return;
            *seen = lines;
            // There is at least one line feed here, so rfind finds it. From "size 30 34\nline 2
            // wo" just the first line is parsed, and the half-written shape waits for its end.
            std::optional<PropArt> art = drawable(std::string_view(text).substr(0, text.rfind('\n')), drawing, true);
            if (!art)
                return;
            timing->sawFirst(clock->now() - start);
            // A draft has no gate, so its previews are timed but not shown.
            if (gate)
                gate->offer(std::move(*art), false);
        };
    }

    void silhouetteArrived(ClaudeStream::Reply reply)
    {
        std::optional<std::vector<std::string>> rows = GridSketch::parseSilhouette(reply.text);
        if (!rows) {
            end(Failure { Failure::Empty {} });
            return;
        }
        // Kept so that the final token count covers both replies. It stays 0 for a single-stage
        // drawing.
        m_silhouetteTokens = reply.outputTokens;
        // Shows the plain stone form while the colouring is still to come.
        PropArt preview = Finisher::finish(GridSketch::silhouetteSketch(*rows, m_drawing.palette), m_drawing.palette, m_drawing.seed);
        m_timing->sawFirst(m_queue.now() - m_start);
        if (m_gate)
            m_gate->offer(std::move(preview), false);
        // The service gets the cleaned rows rather than its own raw reply. This second request
        // still runs against the original start time.
        ask({ m_model, 2600, lastDeadline }, Prompts::fill(), Prompts::colouring(m_drawing.palette, m_drawing.description, *rows), false,
            [self = shared_from_this()](ClaudeStream::Reply reply) { self->lastArrived(std::move(reply)); });
    }

    void lastArrived(ClaudeStream::Reply reply)
    {
        std::int64_t tokens = m_silhouetteTokens + reply.outputTokens;
        m_pool.submit(
            [drawing = m_drawing, name = m_cacheName, text = reply.text]() -> std::optional<PropArt> {
                std::optional<PropArt> art = drawable(text, drawing, false);
                // Stored once it has proved drawable, so a reply that yields no art does not fill
                // the cache.
                if (art)
                    ReplyCache::write(cacheFolder(), name, text);
                return art;
            },
            [self = shared_from_this(), text = reply.text, tokens](std::optional<PropArt> art) {
                if (!self->m_done)
                    return;
                if (!art) {
                    self->end(Failure { Failure::Empty {} });
                    return;
                }
                // Measured after drawing, so the total includes parsing and finishing.
                Timing timing = self->m_timing->finished(self->m_queue.now() - self->m_start, tokens);
                self->end(Result { std::move(*art), text, timing });
            });
    }

    void end(Outcome<Result> outcome)
    {
        // The callback is emptied before it is called, so a second outcome does nothing. This also
        // drops its reference to the race, which in turn holds this drawing, and so breaks the
        // cycle that would keep both alive.
        if (Rendered done = std::exchange(m_done, nullptr))
            done(std::move(outcome));
    }

    Drawing m_drawing;
    Model m_model;
    std::shared_ptr<PartialGate> m_gate;
    Rendered m_done;
    MainQueue& m_queue;
    WorkerPool& m_pool;
    std::string m_url;
    double m_start;
    std::string m_cacheName;
    std::string m_key;
    std::shared_ptr<SharedTiming> m_timing = std::make_shared<SharedTiming>();
    std::int64_t m_silhouetteTokens = 0;
    std::shared_ptr<ClaudeStream::Exchange> m_exchange;
};

// The main drawing and, while its reply is not cached, a draft raced against it.
class Race : public std::enable_shared_from_this<Race> {
public:
    explicit Race(Rendered done)
        : m_done(std::move(done))
        , m_queue(service().mainQueue())
        , m_start(m_queue.now())
    {
    }

    void run(Drawing drawing)
    {
        m_gate = std::make_shared<PartialGate>(m_queue.clock(), drawing.onPartial, drawing.streamPartials);
        std::error_code error;
        // The error code keeps the file check from throwing. On an error the answer is false and
        // the draft runs.
        if (drawing.draft && !std::filesystem::exists(ReplyCache::file(cacheFolder(), cacheName(drawing, drawing.model)), error)) {
            // The draft gets no gate: its unfinished previews stay hidden, and draftEnded offers
            // the finished art instead. The drawing is copied here because the main one still
            // needs it.
            m_draft = std::make_shared<OneDrawing>(drawing, *drawing.draft, nullptr, [self = shared_from_this()](Outcome<Result> outcome) { self->draftEnded(std::move(outcome)); });
            m_draft->run();
        }
        // Read before the drawing is moved, since the order in which the arguments below are
        // evaluated is not fixed.
        Model model = drawing.model;
        m_main = std::make_shared<OneDrawing>(std::move(drawing), model, m_gate, [self = shared_from_this()](Outcome<Result> outcome) { self->mainEnded(std::move(outcome)); });
        m_main->run();
    }

private:
    void draftEnded(Outcome<Result> outcome)
    {
        m_draftEnded = true;
        if (Result* result = std::get_if<Result>(&outcome)) {
            // Offered as a copy, since the result is kept in case the main drawing fails. After
            // the main drawing has ended the gate is closed and ignores it.
            m_gate->offer(result->art, true);
            m_draftResult = std::move(*result);
        }
        // The main drawing failed earlier and was waiting for this outcome, good or bad.
        if (m_mainFailure)
            settleOnDraft();
    }

    void mainEnded(Outcome<Result> outcome)
    {
        // Closed first, so the gate takes no more previews once the final outcome is in.
        m_gate->close();
        if (Result* result = std::get_if<Result>(&outcome)) {
            if (m_draft)
                m_draft->cancel();
            if (std::optional<double> first = m_gate->first()) {
                double t = *first - m_start;
                // A draft image may have come first: shown at 2.1 against the main drawing's own
                // 3.4, it makes the first visual 2.1.
                result->timing.firstVisual = std::min(result->timing.firstVisual.value_or(t), t);
            }
            m_done(std::move(outcome));
            return;
        }
        if (!m_draft) {
            m_done(std::move(outcome));
            return;
        }
        // A failure is held back while the draft may still deliver. If the draft has already
        // ended, it is settled at once.
        m_mainFailure = std::get<Failure>(std::move(outcome));
        if (m_draftEnded)
            settleOnDraft();
    }

    void settleOnDraft()
    {
        // When both fail, the main drawing's failure is the one reported.
        if (!m_draftResult) {
            m_done(std::move(*m_mainFailure));
            return;
        }
        // Measured again, because the caller also waited for the main drawing to fail.
        m_draftResult->timing.total = m_queue.now() - m_start;
        m_done(std::move(*m_draftResult));
    }

    Rendered m_done;
    MainQueue& m_queue;
    double m_start;
    std::shared_ptr<PartialGate> m_gate;
    std::shared_ptr<OneDrawing> m_main;
    std::shared_ptr<OneDrawing> m_draft;
    // Needed beside the result, since a failed draft and a running one both leave that empty.
    bool m_draftEnded = false;
    std::optional<Result> m_draftResult;
    std::optional<Failure> m_mainFailure;
};

}

// Takes what stands before the first colon: "well: old and mossy" gives "well". With nothing
// before it the rest is used, and a lone ":" comes back whole. The result is a view into the
// description.
std::string_view nameOf(std::string_view description)
{
    std::size_t colon = description.find(':');
    if (colon == std::string_view::npos)
        return description;
    std::string_view before = description.substr(0, colon);
    std::string_view after = description.substr(colon + 1);
    if (!before.empty())
        return before;
    return after.empty() ? description : after;
}

void setApiKey(ServiceKey::Provider provider) { keySetting().set(std::move(provider)); }

std::optional<std::string> apiKey() { return keySetting().key(); }

void setService(std::string baseURL, MainQueue* queue, WorkerPool* pool)
{
    // Replaces all three settings together. Drawings made earlier keep the ones they took.
    service() = Service { std::move(baseURL), queue, pool };
}

PartialGate::PartialGate(const Clock& clock, std::function<void(PropArt)> sink, bool mainPartials)
    : m_clock(clock)
    , m_sink(std::move(sink))
    , m_mainPartials(mainPartials)
{
}

void PartialGate::offer(PropArt art, bool draft)
{
    {
        std::lock_guard guard(m_lock);
        double now = m_clock.now();
        if (m_closed)
            return;
        // A finished draft passes as long as the gate is open. An unfinished main image is dropped
        // once a draft was shown, when previews are off, or when it comes too soon after the last
        // one. The small tolerance lets an image through that rounding puts just short of the
        // interval.
        if (!draft && (m_draftShown || !m_mainPartials || now - m_last < interval - 1e-9))
            return;
        if (!m_first)
            m_first = now;
        m_draftShown |= draft;
        m_last = now;
    }
    // Called after the lock is released, so the receiver can use the gate again without a
    // deadlock. It runs on the thread that made the offer, which for streamed previews is the one
    // reading the reply.
    if (m_sink)
        m_sink(std::move(art));
}

void PartialGate::close()
{
    std::lock_guard guard(m_lock);
    m_closed = true;
}

std::optional<double> PartialGate::first() const
{
    std::lock_guard guard(m_lock);
    return m_first;
}

void render(Drawing drawing, Rendered done)
{
    // The callbacks given to the drawings hold the race, so it lives on after this function
    // returns.
    auto race = std::make_shared<Race>(std::move(done));
    race->run(std::move(drawing));
}

}
