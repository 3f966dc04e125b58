#pragma once

namespace dioravel {

struct DelegateServices;
class VoiceMoodController;

// Puts the voice mood into the running program: `--voice-test` sentences go to the listener, and
// its accepted verdicts to the top-down scenes of the delegate's windows.
namespace VoiceWiring {

void install(DelegateServices& services, VoiceMoodController& voice);

// The listener's privacy check: whether this process declares the microphone and speech usage texts.
bool canRequest();

}

}
