/*
 * Takes the program from its command line to the end of its event loop. Parsing may end it at
 * once; then the log file is opened, the display is checked, and the application is built and run.
 * A step that fails before the application exists returns its exit status directly.
 */
#include "app/command_line.h"
#include "app/display_check.h"
#include "app/log_file_failure.h"
#include "app/program_output.h"
#include "app/running_mark.h"
#include "app/translators.h"
#include "app/voice_ctl_app.h"
#include "link/host.h"
#include "protocol/traffic_file.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

int main(int argc, char** argv) {
#ifdef _WIN32
    MarkProgramRunning();
#endif
    // UTF-8 on every system, so that a log file under C:\用户\… is named and opened as typed.
    QStringList arguments;
    for (const std::string& argument : CommandLineArguments(argc, argv))
        arguments.append(QString::fromStdString(argument));
    const CommandLineOutcome command = ParseCommandLine(arguments);
    // Tests that a status is present, not its value, so a status of 0 ends the program here too.
    if (command.exitStatus)
        return *command.exitStatus;

    // Declared before the application, so that it is destroyed after it.
    std::unique_ptr<TrafficFile> log;
    if (command.line.logFile) {
        std::string error;
        log = TrafficFile::Open(command.line.logFile->toStdString(), error);
        if (!log) {
            ShowProgramOutput(OutputKind::Error, QString::fromStdString(error + "\n"),
                              command.line.language.value_or(LanguageFromEnvironment()));
            return 1;
        }
    }

    if (const std::string problem = DisplayProblem(); !problem.empty()) {
        std::fprintf(stderr, "orvantis: %s\n", problem.c_str());
        return 1;
    }
    // In an optional, so that the guard can end right after the application is constructed instead
    // of at the end of main.
    std::optional<DisplayConnectGuard> connecting(std::in_place);
    CVoiceCtlApp app(argc, argv);
    connecting.reset();
    const UiTranslation translation(command.line.language.value_or(LanguageFromEnvironment()));
    if (log)
        ShowLogFileFailure(*log);
    return app.InitInstance();
}
