/*
 * Runs the chain from microphone to mood. The capture callback converts sound and appends it to
 * the live request; the recogniser's results are posted to the main queue and reach handle(); a
 * pause, a final result or an error ends the utterance, whose words go through analyze() to
 * judged(). The capture thread and the main thread share the live request under its lock, while
 * the published state changes on the main queue. An utterance closed by a pause waits in m_closing
 * for its final words while the next one already takes the sound.
 */
#include "core/Voice/VoiceMoodController.h"

#include "core/World/MoodFile.h"
#include "platform/base/Log.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/WorkerPool.h"
#include "platform/speech/Loudness.h"
#include "platform/speech/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dioravel {

namespace {

constexpr std::string_view privacyText = "Voice mood can't ask for microphone and speech access from here: the app that "
                                         "launched Dioravel has no usage description for them. Quit and start Dioravel again "
                                         "(dioravel --studio, or open the app).";
// What the Setup card says of a machine without a capture device.
constexpr std::string_view noMicrophoneText = "No microphone: the voice mood cannot listen.";
constexpr std::string_view unavailableText = "Speech recognition is not available right now.";
constexpr std::string_view noInputText = "No microphone input found.";

// Text of nothing but white space comes out empty, which the callers take as nothing to judge.
std::string trimmed(std::string_view text)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// The capture thread's side: the first channel brought to the recogniser's rate and sample type.
class Tap {
public:
    // finishStart() checks the format first, so the rate and the channel count are above zero
    // here.
    explicit Tap(AudioFormat format)
        : m_channels(format.channels)
        , m_resampler(format.sampleRate, RecognitionRequest::sampleRate)
    {
    }

    // The returned span points into m_pcm and holds until the next call, so the samples must be
    // appended before more are converted.
    std::span<const std::int16_t> convert(const float* interleaved, std::size_t frames)
    {
        m_mono.resize(frames);
        // Channel 0 of each frame: with two channels, the samples at 0, 2, 4 and so on.
        for (std::size_t i = 0; i < frames; ++i)
            m_mono[i] = interleaved[i * std::size_t(m_channels)];
        m_resampled.clear();
        m_resampler.process(m_mono.data(), frames, m_resampled);
        m_pcm.resize(m_resampled.size());
        // Clamping first keeps the product within 16 bits: 0.5 becomes 16384, and 1.7 becomes
        // 32767 instead of wrapping round.
        for (std::size_t i = 0; i < m_resampled.size(); ++i)
            m_pcm[i] = std::int16_t(std::lround(std::clamp(m_resampled[i], -1.0f, 1.0f) * 32767.0f));
        return m_pcm;
    }

private:
    int m_channels;
    Resampler m_resampler;
    std::vector<float> m_mono;
    std::vector<float> m_resampled;
    std::vector<std::int16_t> m_pcm;
};

}

VoiceMoodController::VoiceMoodController(MainQueue& queue, WorkerPool& workers, VoiceDevices devices, OllamaMood::Endpoint endpoint,
    std::filesystem::path moodFile)
    : m_queue(queue)
    , m_workers(workers)
    , m_devices(std::move(devices))
    , m_endpoint(std::move(endpoint))
    , m_moodFile(std::move(moodFile))
    , m_self(std::make_shared<VoiceMoodController*>(this))
{
}

VoiceMoodController::~VoiceMoodController()
{
    // Dropped first, so that tasks already posted, or set off by the calls below, fail to lock it
    // and leave the controller alone.
    m_self.reset();
    if (m_judging)
        m_judging->cancel();
    if (m_capture)
        m_capture->stop();
    if (m_request)
        m_request->cancel();
    for (Closing& closing : m_closing)
        closing.request->cancel();
}

void VoiceMoodController::setEnabled(bool on)
{
    if (on)
        start();
    else
        stop();
}

void VoiceMoodController::start()
{
    if (m_listening || m_starting)
        return;
    m_failure.reset();
    changed();
    if (!m_devices.canRequest()) {
        m_failure = std::string(privacyText);
        Log::tagged("voice", "refused: responsible process lacks usage descriptions");
        changed();
        return;
    }
    Result<std::unique_ptr<AudioCapture>> opened = m_devices.openMicrophone();
    if (!opened) {
        fail(std::string(noMicrophoneText));
        return;
    }
    std::shared_ptr<AudioCapture> capture = std::move(*opened);
    m_starting = true;
    // Start, stop and start again can leave two loads under way with m_starting true. The first
    // then holds number 1 against an m_startNumber of 2 and gives up, so only the latest start
    // goes on.
    int number = ++m_startNumber;
    if (m_recognizer) {
        finishStart(std::move(capture));
        return;
    }
    m_workers.submit(m_devices.loadRecognizer,
        [self = std::weak_ptr<VoiceMoodController*>(m_self), number, capture](Result<std::unique_ptr<SpeechRecognizer>> loaded) {
            auto alive = self.lock();
            if (!alive)
                return;
            VoiceMoodController& controller = **alive;
            // Kept even when this start was called off, so that the next one need not load again.
            // If another load got there first, its recogniser stays.
            if (loaded && !controller.m_recognizer)
                controller.m_recognizer = std::move(*loaded);
            if (!controller.m_starting || number != controller.m_startNumber)
                return; // stopped meanwhile
            // Looks at m_recognizer, not at this load's own outcome: a start whose load failed
            // still goes on when another load has supplied a recogniser.
            if (!controller.m_recognizer) {
                controller.m_starting = false;
                Log::tagged("voice", "the speech recogniser did not load: " + loaded.error().message);
                controller.fail(std::string(unavailableText));
                return;
            }
            controller.finishStart(capture);
        });
}

void VoiceMoodController::finishStart(std::shared_ptr<AudioCapture> capture)
{
    // Cleared before the first way out, so that a start that fails below can be tried again.
    m_starting = false;
    OllamaMood::warmUp(m_queue, m_endpoint);
    AudioFormat format = capture->format();
    if (!(format.sampleRate > 0) || format.channels <= 0) {
        fail(std::string(noInputText));
        return;
    }
    auto tap = std::make_shared<Tap>(format);
    // Runs on the capture thread, so it holds no pointer to use directly: the level reaches the
    // controller through a posted task. The queue is held by reference and must outlive the
    // capture.
    Result<void> started = capture->start([tap, live = m_live, channels = format.channels, &queue = m_queue,
                                              self = std::weak_ptr<VoiceMoodController*>(m_self)](const float* interleaved, std::size_t frames) {
        std::span<const std::int16_t> samples = tap->convert(interleaved, frames);
        {
            // Requests are swapped under this same lock, so each block of sound goes whole to one
            // request. With none live, as during the wait after a failure, the sound is dropped
            // but its level is still shown.
            std::lock_guard guard(live->lock);
            if (live->request)
                live->request->append(samples);
        }
        double level = Loudness::meter(Loudness::decibels(interleaved, frames, channels));
        queue.post([self, level] {
            if (auto alive = self.lock()) {
                (*alive)->m_level = level;
                (*alive)->changed();
            }
        });
    });
    if (!started) {
        fail("Could not start the microphone: " + started.error().message);
        return;
    }
    m_capture = std::move(capture);
    m_listening = true;
    Log::tagged("voice", std::string("VoiceMood started, on-device=") + (m_recognizer->supportsOnDeviceRecognition() ? "true" : "false") + ", model " + m_endpoint.model);
    beginUtterance();
    // At ten checks a second, a pause is noticed about 0.1 s late at worst on an idle queue.
    m_silenceTimer = m_queue.every(pauseCheckInterval, [this] { checkPause(); });
    changed();
}

// The words of the current utterance are dropped unjudged. Utterances already in m_closing still
// get their final words and are judged, and a judgment under way goes on.
void VoiceMoodController::stop()
{
    if (m_starting) {
        m_starting = false; // the start under way finds itself called off
        return;
    }
    if (!m_listening)
        return;
    m_silenceTimer.cancel();
    m_restart.cancel();
    m_capture->stop();
    m_capture.reset();
    if (m_request)
        m_request->cancel();
    // With m_request empty, a result still queued for the cancelled request matches nothing in
    // handle() and is ignored.
    m_request.reset();
    setLive(nullptr);
    m_listening = false;
    m_level = 0;
    m_liveTranscript.clear();
    Log::tagged("voice", "VoiceMood stopped");
    changed();
}

void VoiceMoodController::setLive(std::shared_ptr<RecognitionRequest> request)
{
    std::lock_guard guard(m_live->lock);
    m_live->request = std::move(request);
}

void VoiceMoodController::beginUtterance(std::shared_ptr<RecognitionRequest> request)
{
    if (!m_recognizer)
        return;
    // A new request goes live before recognition begins, so sound already gathers in it. One
    // handed over by closeUtterance() was made live by endUtterance() and must not be set again.
    if (!request) {
        request = std::make_shared<RecognitionRequest>();
        setLive(request);
    }
    m_request = request;
    m_liveTranscript.clear();
    // Stays empty until the first words arrive, which is how checkPause() and recognitionFailed()
    // tell silence from speech.
    m_utteranceStartedAt.reset();
    // Counts seconds of this request's audio alone; a value left from the one before would hide
    // the lag in heardUpTo().
    m_heardSeconds = 0;
    m_utteranceBeganAt = m_queue.now();
    // The result travels with its request, so that handle() can tell which utterance it belongs to
    // even after the next has begun.
    m_recognizer->recognize(request, [request, &queue = m_queue, self = std::weak_ptr<VoiceMoodController*>(m_self)](RecognitionResult result) {
        queue.post([request, self, result = std::move(result)]() mutable {
            if (auto alive = self.lock())
                (*alive)->handle(request, std::move(result));
        });
    });
    changed();
}

void VoiceMoodController::handle(const std::shared_ptr<RecognitionRequest>& request, RecognitionResult result)
{
    // Closed utterances are looked up first, since their request is no longer m_request and the
    // check further down would drop their final words.
    auto closing = std::find_if(m_closing.begin(), m_closing.end(), [&](const Closing& c) { return c.request == request; });
    if (closing != m_closing.end()) {
        if (!result.isFinal && !result.error)
            return;
        // When the recogniser ends with an error or with no text, the words kept at the close are
        // judged instead.
        std::string text = trimmed(result.text.empty() ? closing->transcript : result.text);
        m_closing.erase(closing);
        if (!text.empty())
            analyze(text);
        return;
    }
    // Results of a closed utterance never leak into the next one.
    if (request != m_request)
        return;
    m_heardSeconds = std::max(m_heardSeconds, result.heardSeconds);
    // The same words reported again are not new speech. If they moved m_lastSpeechAt, repeated
    // results would keep putting off the pause.
    if (!result.text.empty() && result.text != m_liveTranscript) {
        m_liveTranscript = result.text;
        m_lastSpeechAt = heardUpTo();
        if (!m_utteranceStartedAt)
            m_utteranceStartedAt = m_queue.now();
        m_backoff.heard();
        changed();
    }
    // Comes after the text is taken over, so words that arrive together with an error still count
    // as heard and are judged.
    if (result.error)
        recognitionFailed(*result.error);
    else if (result.isFinal)
        closeUtterance(true);
}

void VoiceMoodController::checkPause()
{
    // There is no request while a restart waits out its delay.
    if (!m_listening || !m_request)
        return;
    double now = m_queue.now();
    if (!m_utteranceStartedAt) {
        // Hours of words the recogniser cannot make out would grow its utterance without end.
        if (now - m_utteranceBeganAt > longestUtterance)
            closeUtterance();
        return;
    }
    // Say the last words were at 100.0, the clock shows 101.0 and the recogniser lags by 0.5 s:
    // heardUpTo() is 100.5, the pause 0.5 s, and the utterance stays open. The 45 s limit runs on
    // the plain clock from the first words.
    if (heardUpTo() - m_lastSpeechAt > pauseSeconds || now - *m_utteranceStartedAt > longestUtterance)
        closeUtterance();
}

// The moment of the microphone's sound the recogniser has reached. On a busy machine it lags behind
// the microphone; a pause measured on the queue's clock alone would cut a sentence wherever the lag
// fell, and the rest would start the next one.
double VoiceMoodController::heardUpTo() const
{
    // Held at zero, so that a recogniser reporting more seconds than were appended cannot push the
    // result past the present.
    double lag = m_request ? std::max(0.0, m_request->appendedSeconds() - m_heardSeconds) : 0;
    return m_queue.now() - lag;
}

void VoiceMoodController::closeUtterance(bool recognitionEnded)
{
    // Made before the old utterance ends, so that endUtterance() can switch the sound over without
    // a gap.
    auto next = m_listening && m_recognizer ? std::make_shared<RecognitionRequest>() : nullptr;
    endUtterance(recognitionEnded, next);
    if (next)
        beginUtterance(std::move(next));
}

void VoiceMoodController::endUtterance(bool recognitionEnded, std::shared_ptr<RecognitionRequest> next)
{
    std::string text = trimmed(m_liveTranscript);
    std::shared_ptr<RecognitionRequest> request = std::move(m_request);
    m_request.reset();
    {
        // In one step with the capture thread's appends: the sound after the close belongs to the
        // next utterance, and none comes while neither holds the microphone.
        std::lock_guard guard(m_live->lock);
        if (request && !recognitionEnded) {
            // The samples not yet taken go into the next request before the lock is released;
            // otherwise the capture thread could put newer sound ahead of them.
            std::vector<std::int16_t> rest = request->endAudioWhereTaken();
            if (next)
                next->append(rest);
        }
        m_live->request = next;
    }
    if (request && !recognitionEnded && !text.empty()) {
        // The recogniser's final words, after the end of the audio, are its best.
        m_closing.push_back({ std::move(request), text });
        return;
    }
    // Reached when the recogniser is done with the request or no words were heard, so no final
    // result is waited for.
    if (request)
        request->cancel();
    if (!text.empty())
        analyze(text);
}

void VoiceMoodController::recognitionFailed(const std::string& why)
{
    if (m_backoff.isNew(why))
        Log::tagged("voice", "recognition failed: " + why);
    // Failures in a row without words wait 1, 2, 4, 8, 16 and then 30 s; one after words restarts
    // at once.
    double delay = m_backoff.afterFailure(m_utteranceStartedAt.has_value());
    // No next request is given, so nothing takes the sound until beginUtterance() runs.
    endUtterance(true);
    if (!m_listening)
        return;
    if (delay <= 0) {
        beginUtterance();
        return;
    }
    m_restart = m_queue.after(delay, [this] {
        if (m_listening && !m_request)
            beginUtterance();
    });
}

void VoiceMoodController::analyze(const std::string& text, std::function<void()> judged)
{
    // The number tells a stale outcome apart: if sentence 4 reports after sentence 5 was sent,
    // judged() finds 4 against 5 and drops it.
    int number = ++m_sequence;
    ++m_inFlight;
    m_analyzing = true;
    m_lastHeard = text;
    double began = m_queue.now();
    changed();
    // One judgment at a time: the sentence before is no longer wanted, and its request is ended
    // (its outcome, if it still comes, is stale).
    if (m_judging)
        m_judging->cancel();
    // The caller's function runs after a failed or stale outcome too, not just an accepted one.
    m_judging = OllamaMood::classify(m_queue, m_endpoint, text,
        [self = std::weak_ptr<VoiceMoodController*>(m_self), number, began, text, then = std::move(judged)](Result<OllamaMood::Verdict> outcome) {
            auto alive = self.lock();
            if (!alive)
                return;
            (*alive)->judged(number, began, text, std::move(outcome));
            if (then)
                then();
        });
}

void VoiceMoodController::judged(int number, double began, const std::string& text, Result<OllamaMood::Verdict> outcome)
{
    --m_inFlight;
    m_analyzing = m_inFlight > 0;
    if (number != m_sequence) {
        changed(); // a newer sentence is being judged: this outcome is stale
        return;
    }
    // Only the latest sentence gets here. For a stale outcome m_judging already holds the newer
    // request, which must stay cancellable.
    m_judging.reset();
    // A failed judgment leaves the earlier mood, score and reason published.
    if (!outcome) {
        fail(outcome.error().message);
        return;
    }
    const OllamaMood::Verdict& verdict = *outcome;
    char line[96];
    std::snprintf(line, sizeof line, "scored in %.2f s: %s %.2f", m_queue.now() - began, ChatMoods::name(verdict.mood).data(), verdict.score);
    Log::tagged("voice", line);
    m_failure.reset();
    m_mood = verdict.mood;
    m_score = verdict.score;
    m_reason = verdict.reason;
    changed();
    MoodFile::write(verdict.mood, verdict.score, verdict.reason, text, m_moodFile);
    if (m_listener)
        m_listener->moodJudged(verdict.mood, verdict.score);
}

// Without a window of its own to show it, the program also prints each failure.
void VoiceMoodController::fail(std::string text)
{
    Log::tagged("voice", text);
    m_failure = std::move(text);
    changed();
}

void VoiceMoodController::changed()
{
    // Observers run inside the call that made the change. They must not call observe(), since
    // growing the vector would invalidate this loop.
    for (const auto& observer : m_observers)
        observer();
}

}
