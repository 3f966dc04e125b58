/*
 * Decodes queued requests one after another on a single thread. recognize queues a job, work takes
 * it and publishes its request as m_current, and decode pulls audio from that request until take
 * returns false. Handlers run on this thread: after each piece with the words so far, and once
 * more with the final words unless the request was cancelled. A slow handler therefore delays
 * decoding.
 */
#include "platform/speech/PocketSphinxRecognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

namespace dioravel {

namespace {

// A tenth of a second: 1600 samples.
constexpr std::size_t pieceSamples = RecognitionRequest::sampleRate / 10;

std::string hypothesis(ps_decoder_t* decoder)
{
    int32 score = 0;
    const char* text = ps_get_hyp(decoder, &score);
    // The decoder gives null while it has no words, and a string cannot be built from null.
    return text ? text : "";
}

}

Result<std::unique_ptr<PocketSphinxRecognizer>> PocketSphinxRecognizer::load(const std::filesystem::path& folder)
{
    const std::filesystem::path acoustic = folder / "en-us";
    const std::filesystem::path language = folder / "en-us.lm.bin";
    const std::filesystem::path dictionary = folder / "cmudict-en-us.dict";
    std::error_code error;
    for (const auto& part : { acoustic, language, dictionary }) {
        if (!std::filesystem::exists(part, error))
            return Error { "no speech model at " + part.string() };
    }
    // The library's diagnostics would flood standard error.
    err_set_logfp(nullptr);
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.c_str(), "-lm", language.c_str(), "-dict",
        dictionary.c_str(), "-logfn", "/dev/null", nullptr);
    if (!config)
        return Error { "the speech model's settings were refused" };
    ps_decoder_t* decoder = ps_init(config);
    cmd_ln_free_r(config); // the decoder keeps its own reference
    if (!decoder)
        return Error { "the speech model at " + folder.string() + " does not load" };
    return std::make_unique<PocketSphinxRecognizer>(decoder);
}

// m_thread is declared last, so the lock, queue and flags that work uses exist before the thread
// starts.
PocketSphinxRecognizer::PocketSphinxRecognizer(ps_decoder_t* decoder)
    : m_decoder(decoder)
    , m_thread([this] { work(); })
{
}

PocketSphinxRecognizer::~PocketSphinxRecognizer()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
        // Wakes a decode waiting in take for more audio; without this the join could wait for
        // sound that never comes.
        if (m_current)
            m_current->cancel();
    }
    m_wake.notify_one();
    m_thread.join();
    ps_free(m_decoder);
}

void PocketSphinxRecognizer::recognize(std::shared_ptr<RecognitionRequest> request, Handler handler)
{
    {
        std::lock_guard guard(m_lock);
        m_jobs.push_back({ std::move(request), std::move(handler) });
    }
    m_wake.notify_one();
}

void PocketSphinxRecognizer::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [this] { return m_stopping || !m_jobs.empty(); });
            // Checked before the queue, so jobs not yet begun are dropped without a call to their
            // handlers.
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Set under the lock that the destructor holds: either it finds this request and
            // cancels it, or this thread has already seen m_stopping.
            m_current = job.request;
        }
        // A request may have been cancelled while it was queued.
        if (!job.request->cancelled())
            decode(job);
        std::lock_guard guard(m_lock);
        m_current.reset();
    }
}

void PocketSphinxRecognizer::decode(const Job& job)
{
    if (ps_start_utt(m_decoder) < 0) {
        job.handler({ {}, false, "the recogniser could not start an utterance" });
        return;
    }
    std::vector<std::int16_t> audio;
    std::string last;
    std::size_t heard = 0;
    // Counts only samples the decoder accepted: 24000 of them are 1.5 s.
    auto seconds = [&heard] { return double(heard) / RecognitionRequest::sampleRate; };
    // The sound is worked through in short pieces, each reported with how far it got (the words
    // unchanged or not): pauses are measured on the sound rather than on when the words came out,
    // and a recogniser behind holds little sound that belongs to the next utterance.
    while (job.request->take(audio, pieceSamples)) {
        if (ps_process_raw(m_decoder, audio.data(), audio.size(), FALSE, FALSE) < 0) {
            // The utterance is closed on failure too, since the decoder is used again for the next
            // job.
            ps_end_utt(m_decoder);
            job.handler({ last, false, "the recogniser could not read the audio", seconds() });
            return;
        }
        heard += audio.size();
        last = hypothesis(m_decoder);
        job.handler({ last, false, std::nullopt, seconds() });
    }
    // Ending the utterance completes the search, so the final words are read only after it.
    ps_end_utt(m_decoder);
    if (!job.request->cancelled())
        job.handler({ hypothesis(m_decoder), true, std::nullopt, seconds() });
}

}
