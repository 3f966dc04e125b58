/*
 * Stands in for the course organizer: it holds no courses, and reading and organizing answer at
 * once, inside the call, with a message saying why nothing happened.
 */
#include "core/Studio/ClassSchedule.h"

namespace dioravel {

namespace {

// The common end of both messages, after their colon.
constexpr const char* missing = "this build has no course organizer.";

class NoOrganizer final : public ClassSchedule {
public:
    std::size_t courses() const override { return 0; }
    void read(const std::filesystem::path&, ReadDone done) override
    {
        done(Error { std::string("Reading a schedule is not available yet: ") + missing });
    }
    void organize(OrganizeDone done) override { done({ std::string("Organizing is not available yet: ") + missing }); }
    // Without an organizer no folder was placed: nothing comes back.
    void returnToSide(OrganizeDone done) override { done({}); }
};

}

std::unique_ptr<ClassSchedule> ClassSchedule::notThereYet() { return std::make_unique<NoOrganizer>(); }

}
