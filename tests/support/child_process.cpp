/*
 * Starts a program with pipes on its three standard streams and reads what it prints, for tests
 * that must not hang on a silent child. ChildProcess sets up the pipes and holds the pid, and a
 * ChildOutput owns the read end of each output. RunChild puts them together for programs that end
 * by themselves. A positive m_pid means a child not yet reaped; Reap and Stop set it back to -1,
 * so the destructor cannot signal a pid the system has since given to another process.
 */
#include "tests/support/child_process.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Rounds up, so 0.4 ms left counts as 1 and not as expired. The floor of 0 matters because poll
// takes a negative timeout as no limit.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

} // namespace

ChildOutput::~ChildOutput() {
    close(m_fd);
}

// Lines already buffered are searched before the clock is looked at. A last line without a newline
// is never returned here; it stays in m_buffer for Rest.
std::string ChildOutput::LineWith(const std::string& part, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            if (line.find(part) != std::string::npos)
                return line;
            continue;
        }
        const int left = MillisecondsUntil(deadline);
        pollfd entry{m_fd, POLLIN, 0};
        if (left <= 0 || poll(&entry, 1, left) <= 0)
            return {};
        char chunk[256];
        // A read may bring half a line or several, so the loop goes back to the buffer after each
        // one.
        const ssize_t count = read(m_fd, chunk, sizeof chunk);
        if (count <= 0)
            return {};
        m_buffer.append(chunk, static_cast<std::size_t>(count));
    }
}

// Has no time limit: it returns once every copy of the write end is closed. It begins with what
// LineWith had read but not used.
std::string ChildOutput::Rest() {
    std::string text = std::move(m_buffer);
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    m_buffer.clear();
    char chunk[256];
    ssize_t count = 0;
    while ((count = read(m_fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(count));
    return text;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& input) {
    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // Close-on-exec leaves the child only the copies made by dup2. If it inherited the write end
    // of its own input, it would never see that input end.
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 ||
        pipe2(errPipe, O_CLOEXEC) != 0) {
        // Descriptors still at -1 were never opened. After this return Started() is false and
        // Out() and Err() have no object to refer to.
        for (const int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            if (fd >= 0)
                close(fd);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Returns an error number instead of setting errno, and does not search PATH. Passing environ
    // lets the child see variables a test has set.
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop the child's ends: while it held a write end itself, reading the outputs
    // would never reach their end.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    m_out = std::make_unique<ChildOutput>(outPipe[0]);
    m_err = std::make_unique<ChildOutput>(errPipe[0]);
    if (failed == 0) {
        m_pid = pid;
        // The inputs of the tests fit the pipe's buffer, so this never waits for the child.
        std::signal(SIGPIPE, SIG_IGN);
        // With SIGPIPE ignored, a child that has already ended makes this write fail instead of
        // ending the test process.
        [[maybe_unused]] const ssize_t written = write(inPipe[1], input.data(), input.size());
    }
    close(inPipe[1]);
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0) {
        // SIGKILL cannot be caught, so the wait below does not depend on the child's cooperation.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

// Meant for one call on a started child. Without one it returns 0, which decodes as a normal exit
// with code 0.
int ChildProcess::Reap() {
    int status = 0;
    if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid)
        m_pid = -1;
    return status;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    // WNOHANG gives 0 while the child runs and its pid once reaped, so the loop ends within about
    // 5 ms of the exit.
    while (waitpid(m_pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_pid = -1;
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& input) {
    ChildResult result;
    ChildProcess child(program, args, input);
    if (!child.Started())
        return result;
    const auto deadline = std::chrono::steady_clock::now() + kChildWaitLimit;
    // Both outputs are polled together: reading one to its end first could block for good while
    // the child waits on the other's full pipe.
    std::array<pollfd, 2> fds{{{child.Out().Fd(), POLLIN, 0}, {child.Err().Fd(), POLLIN, 0}}};
    std::array<std::string*, 2> texts{&result.out, &result.err};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const int left = MillisecondsUntil(deadline);
        if (left <= 0 || poll(fds.data(), fds.size(), left) <= 0)
            return result; // still running: the destructor kills it
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // A hang-up also sets revents, and the read then returns 0, which retires that
            // descriptor.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char chunk[4096];
            const ssize_t count = read(fds[i].fd, chunk, sizeof chunk);
            if (count > 0)
                texts[i]->append(chunk, static_cast<std::size_t>(count));
            else
                fds[i].fd = -1; // poll skips negative descriptors
        }
    }
    const int status = child.Reap();
    // A child ended by a signal has no exit code and is reported as -1, like one that ran out of
    // time.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
