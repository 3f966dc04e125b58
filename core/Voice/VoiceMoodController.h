#pragma once

#include "core/Voice/OllamaMood.h"
#include "core/Voice/RecognitionBackoff.h"
#include "core/Voice/VoiceDevices.h"
#include "core/World/ChatMood.h"
#include "core/World/MoodListener.h"
#include "platform/runloop/SourceHandle.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dioravel {

class MainQueue;
class WorkerPool;

// Turns what the user says near the machine into a chat mood: listens to the microphone,
// recognises speech on the machine, cuts the transcript into utterances at pauses, has each judged
// by the local model server, then writes the verdict to the mood file and pushes it into the
// scenes. One per process; main thread only, but for the capture thread's share of the current
// request. Lines it prints begin "[voice] ".
class VoiceMoodController {
public:
    static constexpr double pauseCheckInterval = 0.1;
    static constexpr double pauseSeconds = 0.8;
    static constexpr double longestUtterance = 45;

    VoiceMoodController(MainQueue& queue, WorkerPool& workers, VoiceDevices devices, OllamaMood::Endpoint endpoint,
        std::filesystem::path moodFile);
    ~VoiceMoodController();
    VoiceMoodController(const VoiceMoodController&) = delete;
    VoiceMoodController& operator=(const VoiceMoodController&) = delete;

    // On starts listening (a second call while starting or listening changes nothing); off stops.
    void setEnabled(bool on);
    // Does nothing while not listening; a start under way is called off.
    void stop();
    // Judges one sentence as if it had been spoken; `judged` runs once the outcome is told (not
    // when the controller is gone first).
    void analyze(const std::string& text, std::function<void()> judged = {});
    // Where accepted verdicts go after the mood file is written: the scenes on screen. `listener`
    // must outlive the controller.
    void setListener(MoodListener* listener) { m_listener = listener; }

    // Published state; observers are told after every change.
    bool listening() const { return m_listening; }
    bool analyzing() const { return m_analyzing; }
    const std::string& liveTranscript() const { return m_liveTranscript; }
    double level() const { return m_level; }
    std::optional<ChatMood> mood() const { return m_mood; }
    double score() const { return m_score; }
    const std::string& reason() const { return m_reason; }
    const std::string& lastHeard() const { return m_lastHeard; }
    const std::optional<std::string>& failure() const { return m_failure; }
    void observe(std::function<void()> onChange) { m_observers.push_back(std::move(onChange)); }

private:
    // The current request as the capture thread sees it; the thread appends to it under the lock,
    // so that a request handed over under the lock misses none of the microphone's sound.
    struct LiveRequest {
        std::mutex lock;
        std::shared_ptr<RecognitionRequest> request;
    };
    // A closed utterance whose final words the recogniser still owes.
    struct Closing {
        std::shared_ptr<RecognitionRequest> request;
        std::string transcript;
    };

    void start();
    void finishStart(std::shared_ptr<AudioCapture> capture);
    // On `request`, already taking the microphone's sound (see endUtterance), or on a new one.
    void beginUtterance(std::shared_ptr<RecognitionRequest> request = nullptr);
    void handle(const std::shared_ptr<RecognitionRequest>& request, RecognitionResult result);
    void checkPause();
    double heardUpTo() const;
    // Ends the current utterance and, while listening, begins the next at once.
    void closeUtterance(bool recognitionEnded = false);
    // Ends the current utterance: its words are judged (at once when the recogniser is done with
    // it, else once its final words arrive). `next`, when given, takes the microphone in the same
    // step, starting with the sound the recogniser had not reached.
    void endUtterance(bool recognitionEnded, std::shared_ptr<RecognitionRequest> next = nullptr);
    void recognitionFailed(const std::string& why);
    void setLive(std::shared_ptr<RecognitionRequest> request);
    void judged(int number, double began, const std::string& text, Result<OllamaMood::Verdict> outcome);
    void fail(std::string text);
    void changed();

    MainQueue& m_queue;
    WorkerPool& m_workers;
    VoiceDevices m_devices;
    OllamaMood::Endpoint m_endpoint;
    std::filesystem::path m_moodFile;
    MoodListener* m_listener = nullptr;
    std::vector<std::function<void()>> m_observers;

    bool m_listening = false;
    bool m_analyzing = false;
    std::string m_liveTranscript;
    double m_level = 0;
    std::optional<ChatMood> m_mood;
    double m_score = 0;
    std::string m_reason;
    std::string m_lastHeard;
    std::optional<std::string> m_failure;

    std::shared_ptr<AudioCapture> m_capture;
    std::shared_ptr<SpeechRecognizer> m_recognizer; // kept after stop()
    std::shared_ptr<RecognitionRequest> m_request;
    std::shared_ptr<LiveRequest> m_live = std::make_shared<LiveRequest>();
    std::vector<Closing> m_closing;
    SourceHandle m_silenceTimer;
    SourceHandle m_restart;
    RecognitionBackoff m_backoff;
    // On the clock of heardUpTo().
    double m_lastSpeechAt = 0;
    // How far the recogniser has worked through the current utterance's audio.
    double m_heardSeconds = 0;
    double m_utteranceBeganAt = 0;
    std::optional<double> m_utteranceStartedAt;
    int m_sequence = 0;
    int m_inFlight = 0;
    // The judge request of the latest sentence while it runs.
    std::shared_ptr<HttpStream> m_judging;
    // Set while a start waits for the recogniser; stop() clears it, which calls that start off, and
    // each start has its own number.
    bool m_starting = false;
    int m_startNumber = 0;
    // Posted tasks hold this weakly, so they find no controller once it is gone.
    std::shared_ptr<VoiceMoodController*> m_self;
};

}
