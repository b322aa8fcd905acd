#pragma once
// A program of the project run as a child process, as a user would start it: its standard
// input fed, its output and errors read with time limits, stopped by its own pid.

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

inline constexpr auto kChildWaitLimit = std::chrono::seconds(20);

// Output of a child process, read line by line with a time limit.
class ChildOutput {
public:
    explicit ChildOutput(int fd) : m_fd(fd) {}
    ~ChildOutput();
    ChildOutput(const ChildOutput&) = delete;
    ChildOutput& operator=(const ChildOutput&) = delete;

    // The next line that contains `part` (earlier lines are skipped); empty at the end of the
    // output or after `limit`.
    std::string LineWith(const std::string& part,
                         std::chrono::milliseconds limit = std::chrono::seconds(5));

    // Everything until the child closes its end.
    std::string Rest();

    int Fd() const { return m_fd; }

private:
    int m_fd;
    std::string m_buffer;
};

class ChildProcess {
public:
    // Starts `program` with `args` in the current environment; `input` is its standard input,
    // which is closed after it.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& input = {});
    ~ChildProcess(); // kills a child that still runs, and reaps it
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    ChildOutput& Out() { return *m_out; }
    ChildOutput& Err() { return *m_err; }

    // Waits for the end; the wait status.
    int Reap();
    // Asks the child to end (SIGTERM) and reaps it; one still running after `grace` (ser2net
    // at times hangs in its shutdown) is killed.
    void Stop(std::chrono::milliseconds grace = std::chrono::seconds(2));

private:
    pid_t m_pid = -1;
    std::unique_ptr<ChildOutput> m_out;
    std::unique_ptr<ChildOutput> m_err;
};

struct ChildResult {
    int exitStatus = -1; // -1 when it did not exit by itself within kChildWaitLimit
    std::string out;
    std::string err;
};

// Runs the program to its end, reading both outputs as they come.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& input = {});
