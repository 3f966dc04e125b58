/*
 * Points the log sink at this object's own lines, and detaches it on destruction.
 */
#include "tests/support/CapturedLog.h"

#include "platform/base/Log.h"

namespace dioravel::test {

CapturedLog::CapturedLog()
{
    Log::setSink([this](std::string_view line) { lines.emplace_back(line); });
}

CapturedLog::~CapturedLog()
{
    Log::setSink({});
    Log::setDebug(false);
}

}
