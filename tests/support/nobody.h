#pragma once
// Running a piece of a test as the unprivileged user nobody, in a forked child of a test that
// runs as root: the only way to see what a user without rights on a device is told.

#include "tests/support/scratch_dir.h"

#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

// A copy of a program of the build that nobody may run. The build tree may lie where nobody
// cannot go (a root user's clone under /root, a mktemp -d folder); Path() is empty when the
// copy could not be made.
class ProgramForNobody {
public:
    explicit ProgramForNobody(const std::filesystem::path& program) {
        namespace fs = std::filesystem;
        std::error_code code;
        const fs::path copy = m_dir.Path() / program.filename();
        fs::permissions(m_dir.Path(), fs::perms(0755), code);
        if (m_dir.Path().empty() || code || !fs::copy_file(program, copy, code) || code)
            return;
        fs::permissions(copy, fs::perms(0755), code);
        if (!code)
            m_path = copy.string();
    }

    const std::string& Path() const { return m_path; }

private:
    ScratchDir m_dir{"nobody"};
    std::string m_path;
};

// Forks; the child becomes nobody with no supplementary groups, its standard output goes to
// a pipe, its working directory is / (the test's own may be closed to nobody), and it runs
// `child` (which may exec) and exits 0. What it wrote, or nothing when
// it could not drop its rights or did not exit 0.
inline std::optional<std::string> RunAsNobody(const std::function<void()>& child) {
    // Looked up before the fork: the child of a test with threads makes only system calls
    // before `child` runs.
    const passwd* entry = getpwnam("nobody");
    const uid_t uid = entry ? entry->pw_uid : 65534;
    const gid_t gid = entry ? entry->pw_gid : 65534;
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
            setresuid(uid, uid, uid) != 0 || dup2(channel[1], STDOUT_FILENO) < 0 || chdir("/") != 0)
            _exit(127);
        child();
        _exit(0);
    }
    close(channel[1]);
    std::string out;
    char chunk[4096];
    ssize_t count = 0;
    while ((count = read(channel[0], chunk, sizeof chunk)) > 0)
        out.append(chunk, static_cast<std::size_t>(count));
    close(channel[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}
