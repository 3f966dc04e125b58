/*
 * Runs a child process without a shell and collects its standard output through a pipe. run()
 * spawns, drains the pipe to its end and then reaps the child; a non-zero exit is still a
 * successful Result carrying that status. output() builds on it and turns such a status into an
 * Error.
 */
#include "platform/backdrop/StoreCommand.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dioravel::StoreCommand {

namespace {

struct Pipe {
    // -1 marks an end that is not open, so the destructor closes just what is still held on
    // whichever path leaves run().
    int fds[2] = { -1, -1 };
    ~Pipe()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
};

int waitFor(pid_t pid)
{
    int status = 0;
    // A signal handler can interrupt the wait; retrying keeps the child from being left as a
    // zombie.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 127;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string commandText(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments)
        text += (text.empty() ? "" : " ") + argument;
    return text;
}

}

Result<Output> run(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return Error { "no program to run" };
    Pipe pipe;
    if (::pipe2(pipe.fds, O_CLOEXEC) != 0)
        return Error { std::string("no pipe: ") + std::strerror(errno) };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy, so of the pipe only the child's standard output
    // survives the exec.
    posix_spawn_file_actions_adddup2(&actions, pipe.fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int failure = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent must drop its write end: while it stays open, read() would never report the end
    // of output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe.fds[1]);
    pipe.fds[1] = -1;
    if (failure != 0)
        return Error { arguments[0] + " did not start: " + std::strerror(failure) };

    Output output;
    bool tooLong = false;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(pipe.fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (output.text.size() + std::size_t(got) > maxOutputBytes)
            tooLong = true; // read on, so the program is not stopped by a full pipe
        else
            output.text.append(buffer, std::size_t(got));
    }
    // Waiting comes after draining; the other way round, a child blocked on a full pipe would
    // never exit.
    output.exitStatus = waitFor(pid);
    if (tooLong)
        return Error { commandText(arguments) + " printed more than " + std::to_string(maxOutputBytes) + " bytes" };
    return output;
}

Result<std::string> output(const std::vector<std::string>& arguments)
{
    Result<Output> ran = run(arguments);
    if (!ran)
        return ran.error();
    if (ran->exitStatus != 0)
        return Error { commandText(arguments) + " failed with status " + std::to_string(ran->exitStatus) };
    return std::move(ran->text);
}

}
