/*
 * Exercises notes sent between processes as JSON datagrams over Unix sockets in a shared folder. A
 * listening centre puts its own socket in the folder; post sends a note to the sockets found there
 * and returns how many it reached; observers hear it later, when the main queue turns. The tests
 * therefore post first, then run the queue, then look at what was heard. They also cover malformed
 * notes, leftover sockets, folders with the wrong mode or owner, and the choice of the standard
 * folder.
 */
#include "platform/notify/NoteCentre.h"
#include "platform/notify/NoteFolder.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/RunUntil.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dioravel;
namespace fs = std::filesystem;

namespace {

TEST(Note, ReadsOnlyAJsonObjectWithAName)
{
    // Either note is set and decoding must give it, or it is empty and failure is a part of the
    // expected message.
    struct Case {
        std::string bytes;
        std::optional<Note> note;
        std::string failure;
    };
    // An object that is not text is dropped and the note kept, while a name that is missing, empty
    // or not text refuses the whole note. The byte e9 alone is not valid UTF-8. The 200 nested
    // brackets are well-formed, so depth is what refuses them. In the last case the name fills the
    // limit by itself and the 12 bytes of JSON around it go past.
    const Case cases[] = {
        { R"({"name": "show", "object": "lake"})", Note { "show", "lake" }, "" },
        { R"({"name": "show"})", Note { "show", std::nullopt }, "" },
        { R"({"name": "show", "object": 7, "extra": true})", Note { "show", std::nullopt }, "" },
        { R"({"object": "lake"})", std::nullopt, "no \"name\" text" },
        { R"({"name": 3})", std::nullopt, "no \"name\" text" },
        { R"({"name": ""})", std::nullopt, "no \"name\" text" },
        { R"(["show", "lake"])", std::nullopt, "not a JSON object" },
        { "{\"name\": \"caf\xe9\"}", std::nullopt, "not valid JSON" },
        { "{\"name\": ", std::nullopt, "not valid JSON" },
        { std::string(200, '[') + std::string(200, ']'), std::nullopt, "nested deeper" },
        { R"({"name": ")" + std::string(Note::maxBytes, 'a') + R"("})", std::nullopt, "larger than 4096 bytes" },
    };
    for (const Case& test : cases) {
        Result<Note> note = Note::decode(test.bytes);
        if (test.note) {
            ASSERT_TRUE(note.ok()) << test.bytes << ": " << note.error().message;
            EXPECT_EQ(*note, *test.note) << test.bytes;
            EXPECT_EQ(Note::decode(note->encode()).value(), *test.note) << "an encoded note reads back";
        } else {
            // Cut to 80 characters because one of the cases is over 4000 bytes long.
            ASSERT_FALSE(note.ok()) << test.bytes.substr(0, 80);
            EXPECT_NE(note.error().message.find(test.failure), std::string::npos) << note.error().message;
        }
    }
}

// Notes heard by centres listening in a folder of the test's own.
class NoteCentreTest : public ::testing::Test {
protected:
    test::TempFolder temp;
    // Not created here: listen makes it, and the tests for bad folders make their own.
    fs::path folder = temp / "notes";
    VirtualClock clock;
    // Declared after the clock it is built on, so it is also destroyed before it. Centres are
    // given this queue and live as locals in the tests, which end before the fixture does.
    MainQueue queue { clock };
    test::CapturedLog log;

    std::unique_ptr<NoteCentre> listen()
    {
        Result<std::unique_ptr<NoteCentre>> centre = NoteCentre::listen(queue, folder);
        EXPECT_TRUE(centre.ok()) << centre.error().message;
        // The failure is already recorded above; the null pointer lets the caller's ASSERT stop
        // the test before it is used.
        return centre ? std::move(*centre) : nullptr;
    }

    // Sends raw bytes to a socket, as a hostile copy could.
    static void sendRaw(const fs::path& socketPath, const std::string& bytes)
    {
        // A datagram socket keeps each send whole, so one call is one note. Going round
        // NoteCentre::post lets a test send bytes that are no Note at all.
        int socket = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath.c_str());
        EXPECT_EQ(::sendto(socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address), ssize_t(bytes.size()));
        ::close(socket);
    }
};

TEST_F(NoteCentreTest, APostReachesEveryListeningCopyOnItsMainQueue)
{
    // Two centres in one process stand for two running copies; each has a socket of its own.
    auto first = listen();
    auto second = listen();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    std::vector<std::string> heard;
    first->observe("show", [&](const Note& note) { heard.push_back("first " + note.object.value_or("-")); });
    second->observe("show", [&](const Note& note) { heard.push_back("second " + note.object.value_or("-")); });
    second->observe("other", [&](const Note&) { heard.push_back("other"); });

    Result<int> reached = NoteCentre::post(folder, { "show", "lake" });
    ASSERT_TRUE(reached.ok()) << reached.error().message;
    // Counts sockets, not observers: second has two observers but adds one to the total.
    EXPECT_EQ(*reached, 2);
    EXPECT_TRUE(heard.empty()) << "nothing is heard off the main queue";
    ASSERT_TRUE(test::runUntil(queue, [&] { return heard.size() == 2; }));
    // The order in which the two centres hear the note is not fixed, so sort before comparing.
    std::ranges::sort(heard);
    EXPECT_EQ(heard, (std::vector<std::string> { "first lake", "second lake" }));

    // A stopped observer hears nothing more; a copy that ends takes its socket away.
    fs::path gone = second->socketPath();
    // The path was copied beforehand because the centre that knows it is destroyed here.
    second.reset();
    EXPECT_FALSE(fs::exists(gone));
    // 1 is the number of the first observer made on this centre.
    first->stopObserving(1);
    // The centre still listens without an observer, so its socket still counts as reached.
    EXPECT_EQ(NoteCentre::post(folder, { "show", "lake" }).value(), 1);
    // Gives the loop a turn to read the note; without it the unchanged count would prove nothing.
    queue.runOnce(0.05);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(NoteCentreTest, ANoteFromAnotherProcessIsHeard)
{
    // Must listen before the fork, or the child could post before there is a socket to reach.
    auto centre = listen();
    ASSERT_TRUE(centre);
    std::optional<Note> heard;
    centre->observe("show", [&](const Note& note) { heard = note; });
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's exit status carries the result back: 0 if the post reached exactly one copy.
        Result<int> reached = NoteCentre::post(folder, { "show", "kestrow-map" });
        ::_exit(reached.ok() && *reached == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child has ended by now; its note has been waiting in the parent's socket.
    ASSERT_TRUE(test::runUntil(queue, [&] { return heard.has_value(); }));
    EXPECT_EQ(*heard, (Note { "show", "kestrow-map" }));
}

TEST_F(NoteCentreTest, HostileNotesAreRefusedAndTheNextOneIsHeard)
{
    auto centre = listen();
    ASSERT_TRUE(centre);
    std::vector<Note> heard;
    centre->observe("show", [&](const Note& note) { heard.push_back(note); });
    // Well-formed JSON, so its size is what must refuse it.
    sendRaw(centre->socketPath(), R"({"name": "show", "object": ")" + std::string(5000, 'x') + R"("})");
    sendRaw(centre->socketPath(), "{\"name\": \"show\", \"object\": \"la\xffke\"}");
    sendRaw(centre->socketPath(), "not json");
    sendRaw(centre->socketPath(), R"({"object": "lake"})");
    // The good note goes last. Datagrams on one Unix socket arrive in order, so once it is heard
    // the four before it have been dealt with and their log lines can be counted.
    sendRaw(centre->socketPath(), R"({"name": "show", "object": "lake"})");
    ASSERT_TRUE(test::runUntil(queue, [&] { return !heard.empty(); }));
    EXPECT_EQ(heard, (std::vector<Note> { { "show", "lake" } }));
    ASSERT_EQ(log.lines.size(), 4u);
    const std::string pid = std::to_string(::getpid());
    // The bytes sent hold no process number, so the one logged cannot have come from the note's
    // own text.
    EXPECT_EQ(log.lines[0], "notes: refused a note from process " + pid + ": larger than 4096 bytes");
    EXPECT_NE(log.lines[1].find("not valid JSON"), std::string::npos) << log.lines[1];
    EXPECT_NE(log.lines[2].find("not valid JSON"), std::string::npos) << log.lines[2];
    EXPECT_EQ(log.lines[3], "notes: refused a note from process " + pid + ": no \"name\" text");
}

// A note for one process reaches its sockets alone: "12-1.sock" is a process 12's, not a 1's.
TEST_F(NoteCentreTest, ANoteForOneProcessReachesThatProcessAlone)
{
    auto ours = listen();
    ASSERT_TRUE(ours);
    std::vector<fs::path> others;
    std::vector<int> sockets;
    // Plain sockets bound under these names stand for processes 1 and 12. The folder is there
    // because ours made it.
    for (const char* name : { "1-1.sock", "12-1.sock" }) {
        int socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, (folder / name).c_str());
        ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        sockets.push_back(socket);
    }
    // Tells whether a datagram has arrived, and takes it off the socket. MSG_DONTWAIT makes an
    // empty socket fail instead of blocking, and MSG_TRUNC returns the datagram's real length
    // although the buffer holds one byte.
    auto waiting = [](int socket) {
        char byte;
        return ::recv(socket, &byte, 1, MSG_DONTWAIT | MSG_TRUNC) > 0;
    };
    EXPECT_EQ(NoteCentre::post(folder, { "show", "lake" }, ::getpid()).value(), 1);
    EXPECT_EQ(NoteCentre::post(folder, { "show", "lake" }, 1).value(), 1);
    EXPECT_TRUE(waiting(sockets[0]));
    EXPECT_FALSE(waiting(sockets[1]));
    // No socket bears this number: that is a count of zero, not an error.
    EXPECT_EQ(NoteCentre::post(folder, { "show", "lake" }, 999999).value(), 0);
    for (int socket : sockets)
        ::close(socket);
}

TEST_F(NoteCentreTest, StaleSocketsGoAndOtherEntriesStay)
{
    auto centre = listen();
    ASSERT_TRUE(centre);
    // A socket whose copy ended without removing it.
    fs::path stale = folder / "99999-1.sock";
    int socket = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, stale.c_str());
    // bind creates the file and closing the descriptor does not remove it, which leaves a socket
    // nobody reads.
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(socket);
    // Named like a socket but a plain file, so the name alone must not decide what is sent to or
    // deleted.
    std::ofstream(folder / "12-1.sock") << "a plain file";
    // Following this link would deliver the note to the live centre a second time and make the
    // count 2.
    fs::create_symlink(centre->socketPath(), folder / "13-1.sock");
    std::ofstream(folder / "notes.txt") << "not ours to touch";

    EXPECT_EQ(NoteCentre::post(folder, { "show", "lake" }).value(), 1) << "only the live socket is reached, once";
    // The post itself clears the dead socket away; the centre was already listening when it
    // appeared.
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(folder / "12-1.sock"));
    EXPECT_TRUE(fs::is_symlink(folder / "13-1.sock"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
}

// A folder someone made first, or made wrong, is neither listened in nor posted to, and is left
// as it was.
TEST_F(NoteCentreTest, AFolderThatIsNotTheUsersAloneIsRefused)
{
    struct Case {
        const char* what;
        fs::perms mode;
        std::optional<uid_t> owner; // another user's folder; only root can make one
        std::string failure;
    };
    const Case cases[] = {
        { "open to the group", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, {}, "has mode 0750, not 0700" },
        { "open to all", fs::perms::all, {}, "has mode 0777, not 0700" },
        { "sticky, as /tmp", fs::perms::all | fs::perms::sticky_bit, {}, "has mode 1777, not 0700" },
        { "not ours to write", fs::perms::owner_read | fs::perms::owner_exec, {}, "has mode 0500, not 0700" },
        { "another user's", fs::perms::owner_all, 65534, "belongs to another user" },
    };
    for (const Case& c : cases) {
        // Giving a folder to another user takes root, so the case is passed over for anyone else.
        if (c.owner && ::geteuid() != 0)
            continue;
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Set separately because the umask would strip bits at creation: under 022, a folder asked
        // for as 0777 comes out as 0755.
        fs::permissions(folder, c.mode);
        if (c.owner) {
            ASSERT_EQ(::chown(folder.c_str(), *c.owner, *c.owner), 0);
        }
        Result<std::unique_ptr<NoteCentre>> centre = NoteCentre::listen(queue, folder);
        ASSERT_FALSE(centre.ok()) << c.what;
        EXPECT_EQ(centre.error().message, "the note folder " + folder.string() + " " + c.failure) << c.what;
        EXPECT_FALSE(NoteCentre::post(folder, { "show", "lake" }).ok()) << c.what;
        // The refusal must not repair the mode either, even where the folder is the user's own.
        EXPECT_EQ(fs::status(folder).permissions(), c.mode) << c.what;
        EXPECT_TRUE(fs::is_empty(folder)) << c.what;
        fs::permissions(folder, fs::perms::owner_all);
    }

    fs::path link = temp / "link";
    fs::create_symlink(folder, link);
    // The link leads to a real folder, so this message shows that the link itself is examined and
    // not its target.
    Result<std::unique_ptr<NoteCentre>> linked = NoteCentre::listen(queue, link);
    ASSERT_FALSE(linked.ok());
    EXPECT_EQ(linked.error().message, "the note folder " + link.string() + " is not a folder");
    EXPECT_FALSE(NoteCentre::post(link, { "show", "lake" }).ok());

    // Posting to a missing folder succeeds with nobody reached and does not create it; making the
    // folder is left to listen.
    EXPECT_EQ(NoteCentre::post(temp / "none", { "show", "lake" }).value(), 0) << "no folder, no copy to reach";
    EXPECT_FALSE(fs::exists(temp / "none"));
}

TEST(NoteFolder, LivesInTheRuntimeFolderElseInTheUsersCache)
{
    // All three variables are pinned, so the settings of the machine running the test do not
    // matter.
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1234");
    test::ScopedEnv cache("XDG_CACHE_HOME", "/home/someone/.cache-elsewhere");
    test::ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(NoteFolder::standard(), fs::path("/run/user/1234/dioravel-notes"));
    // A relative path is treated as if the variable were not set, as the XDG rules ask; otherwise
    // the folder would depend on the working directory.
    runtime.set("relative");
    EXPECT_EQ(NoteFolder::standard(), fs::path("/home/someone/.cache-elsewhere/dioravel/notes"));
    runtime.set(std::nullopt);
    EXPECT_EQ(NoteFolder::standard(), fs::path("/home/someone/.cache-elsewhere/dioravel/notes"));
    cache.set(std::nullopt);
    EXPECT_EQ(NoteFolder::standard(), fs::path("/home/someone/.cache/dioravel/notes"));
}

// As `--organize` tells the running wallpaper, on a system without a runtime folder.
TEST_F(NoteCentreTest, WithoutARuntimeFolderAnotherProcessStillReachesTheRunningCopy)
{
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    test::ScopedEnv cache("XDG_CACHE_HOME", (temp / "cache").string());
    // None of the three nested folders exists yet, so listen has to make the whole path.
    Result<std::unique_ptr<NoteCentre>> centre = NoteCentre::listen(queue, NoteFolder::standard());
    ASSERT_TRUE(centre.ok()) << centre.error().message;
    EXPECT_EQ((*centre)->socketPath().parent_path(), temp / "cache" / "dioravel" / "notes");
    EXPECT_EQ(fs::status(temp / "cache" / "dioravel" / "notes").permissions(), fs::perms::owner_all);
    std::optional<Note> heard;
    (*centre)->observe("show", [&](const Note& note) { heard = note; });
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child works out the folder again from the environment it inherited, so both sides
        // must come to the same path with nothing passed between them.
        Result<int> reached = NoteCentre::post(NoteFolder::standard(), { "show", "kestrow-map" });
        ::_exit(reached.ok() && *reached == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(test::runUntil(queue, [&] { return heard.has_value(); }));
    EXPECT_EQ(*heard, (Note { "show", "kestrow-map" }));
}

}
