/*
 * Fills in the three callables of VoiceDevices, for a live microphone or for sound files, with the
 * same recogniser loader behind both. No device is opened and no model loaded until a callable is
 * run.
 */
#include "core/Voice/VoiceDevices.h"

#include "platform/speech/AlsaCapture.h"
#include "platform/speech/FileCapture.h"
#include "platform/speech/PocketSphinxRecognizer.h"

namespace dioravel {

namespace {

template<typename Interface, typename Made>
Result<std::unique_ptr<Interface>> asInterface(Result<std::unique_ptr<Made>> made)
{
    if (!made)
        return made.error();
    // The move hands ownership from the concrete type to the interface, so that callers never name
    // a platform class.
    return std::unique_ptr<Interface>(std::move(*made));
}

Result<std::unique_ptr<SpeechRecognizer>> loadPocketSphinx()
{
    return asInterface<SpeechRecognizer>(PocketSphinxRecognizer::load());
}

}

VoiceDevices VoiceDevices::system(std::function<bool()> canRequest)
{
    return {
        std::move(canRequest),
        [] { return asInterface<AudioCapture>(AlsaCapture::open()); },
        loadPocketSphinx,
    };
}

VoiceDevices VoiceDevices::playing(std::vector<std::filesystem::path> files, double gapSeconds)
{
    return {
        [] { return true; },
        [files = std::move(files), gapSeconds] { return asInterface<AudioCapture>(FileCapture::open(files, gapSeconds, 1)); },
        loadPocketSphinx,
    };
}

}
