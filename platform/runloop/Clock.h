#pragma once

namespace dioravel {

// Where the program's time comes from: seconds on a monotonic scale with an arbitrary origin.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

}
