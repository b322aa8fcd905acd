// zarqctl: the ZARQ voice controller from the command line, for scripts and for many units.

#include "cli/commands.h"
#include "cli/config_commands.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/ports.h"
#include "cli/run_file.h"
#include "link/host.h"
#include "link/serial_port.h"
#include "protocol/traffic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

int RunCommand(const Invocation& invocation) {
    if (invocation.action == Action::Ports)
        return ListPorts(invocation.json);
    if (invocation.action == Action::Run)
        return RunFile(invocation);
    int exitStatus = kExitDone;
    // A configuration that would be refused is refused before any port is touched.
    std::optional<ConfigBlock> block;
    if (invocation.action == Action::ConfigWrite) {
        block = ConfigToWrite(invocation, exitStatus);
        if (!block)
            return exitStatus;
    }
    if (invocation.action == Action::ConfigRead && !BackupFolderFits(invocation, exitStatus))
        return exitStatus;
    const std::optional<ChosenPort> port = ChoosePort(invocation.port, exitStatus);
    if (!port)
        return exitStatus;
    if (invocation.action == Action::Scan)
        return RunScan(invocation, *port);
    const std::optional<int> rate = ConnectPort(*port, invocation.rate, exitStatus);
    if (!rate)
        return exitStatus;
    switch (invocation.action) {
    case Action::DeviceCommand:
        return PrintResult(RunDeviceCommand(invocation, *port, *rate), invocation.json);
    case Action::ConfigRead:
        return PrintResult(RunConfigRead(invocation), invocation.json);
    case Action::ConfigWrite:
        return PrintResult(RunConfigWrite(invocation, *port, *rate, *block), invocation.json);
    case Action::Ports:
    case Action::Scan:
    case Action::Run:
    case Action::Wait:
        break;
    }
    return kExitDone;
}

// With --log, the same records as the window's traffic log, from before the port is opened
// until after it is closed.
int Run(const Invocation& invocation) {
    std::unique_ptr<TrafficFile> log;
    if (invocation.logFile) {
        std::string error;
        log = TrafficFile::Open(*invocation.logFile, error);
        if (!log)
            return Fail(kExitUsage, error);
    }
    const int status = RunCommand(invocation);
    if (PortLineEchoes() && !invocation.json)
        Note(kEchoingLineNote);
    // After an exchange without a valid reply, its late answer must not reach the next run.
    QuietPortLine();
    // Clears the exclusive mode, which would outlive us on a terminal another process holds.
    ClosePort();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    PrepareStandardStreams();
    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(argument.c_str());
    const ParsedCommandLine line =
        ParseCommandLine(static_cast<int>(pointers.size()), pointers.data());
    int status = line.invocation ? Run(*line.invocation) : line.exitStatus;
    // A script must not take output that never arrived (a full disk) for success.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if ((!flushed || std::ferror(stdout) != 0) && status == kExitDone)
        status = Fail(kExitUsage, std::string("cannot write standard output: ") +
                                      (error != 0 ? std::strerror(error) : "write error"));
    return status;
}
