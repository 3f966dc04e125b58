#include "core/Voice/VoiceDevices.h"

#include "platform/speech/AlsaCapture.h"
#include "platform/speech/PocketSphinxRecognizer.h"

namespace dioravel {

VoiceDevices VoiceDevices::system(std::function<bool()> canRequest)
{
    return {
        std::move(canRequest),
        []() -> Result<std::unique_ptr<AudioCapture>> {
            auto capture = AlsaCapture::open();
            if (!capture)
                return capture.error();
            return std::unique_ptr<AudioCapture>(std::move(*capture));
        },
        []() -> Result<std::unique_ptr<SpeechRecognizer>> {
            auto recognizer = PocketSphinxRecognizer::load();
            if (!recognizer)
                return recognizer.error();
            return std::unique_ptr<SpeechRecognizer>(std::move(*recognizer));
        },
    };
}

}
