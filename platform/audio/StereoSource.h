#pragma once

namespace dioravel {

// Something that makes stereo sound in blocks on the audio thread. render() fills `frames`
// samples of each side and must not allocate, lock or log.
class StereoSource {
public:
    virtual ~StereoSource() = default;
    virtual void render(float* left, float* right, int frames) = 0;
};

}
