#pragma once

#include "platform/base/Result.h"
#include "platform/speech/SpeechRecognizer.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

typedef struct ps_decoder_s ps_decoder_t;

namespace dioravel {

// Recognition on the machine with pocketsphinx and its US English model, on a thread of its own.
class PocketSphinxRecognizer final : public SpeechRecognizer {
public:
    // Where Debian's model package puts it.
    static constexpr const char* modelFolder = "/usr/share/pocketsphinx/model/en-us";

    // Loads the model: about a second of work, so not on the main thread.
    static Result<std::unique_ptr<PocketSphinxRecognizer>> load(const std::filesystem::path& folder = modelFolder);
    explicit PocketSphinxRecognizer(ps_decoder_t* decoder);
    ~PocketSphinxRecognizer() override;

    bool supportsOnDeviceRecognition() const override { return true; }
    void recognize(std::shared_ptr<RecognitionRequest> request, Handler handler) override;

private:
    struct Job {
        std::shared_ptr<RecognitionRequest> request;
        Handler handler;
    };
    void work();
    void decode(const Job& job);

    ps_decoder_t* m_decoder;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::shared_ptr<RecognitionRequest> m_current;
    bool m_stopping = false;
    std::thread m_thread;
};

}
