/*
 * Turns the stored cause of a failed schedule reading into one sentence. The kind picks the
 * wording, and status, bytes or text fill in the figures of the kinds that use them.
 */
#include "core/Campus/ScheduleFailure.h"

#include "core/Campus/SchedulePicture.h"

#include <cstdio>

namespace dioravel {

namespace {

std::string megabytesText(std::size_t bytes)
{
    // Megabytes are binary: 6000000 bytes divided by 1048576 is 5.72, written "5.7".
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(bytes) / double(1 << 20));
    return text;
}

}

std::string ScheduleFailure::description() const
{
    switch (kind) {
    case Kind::http:
        return "Claude returned HTTP " + std::to_string(status) + ": " + text;
    case Kind::unreadable:
        return "Couldn't understand Claude's answer (" + text + ").";
    case Kind::noKey:
        return "No Anthropic API key (ANTHROPIC_API_KEY, the repo .env, or ~/.config/dioravel/anthropic_key).";
    case Kind::noImage:
        return "Couldn't read that image.";
    case Kind::refused:
        return "Claude declined to read this image.";
    case Kind::tooLarge:
        return "That image is " + megabytesText(bytes) + " MB; Claude reads images of at most "
            + megabytesText(SchedulePicture::maxBytes) + " MB. Try a smaller screenshot.";
    case Kind::transport:
        return text;
    }
    // Reached just when kind holds a value outside the enum, since each named kind returns above.
    return text;
}

}
