/*
 * Runs the commands of a text file, or of standard input, one after another on a port that is
 * opened once. RunFile reads the whole text, ReadSteps turns it into checked steps, and only then
 * is the port chosen and connected, so a mistake in the last line stops the run before the first
 * command is sent. Each step then goes through RunStep and PrintStep. The message place is shared
 * state: it is set for each line while checking and again while running, and cleared in between
 * and at the end, so that errors name the line they belong to.
 */
#include "cli/run_file.h"

#include "cli/commands.h"
#include "cli/config_commands.h"
#include "cli/output.h"
#include "cli/ports.h"
#include "link/serial_port.h"
#include "profile/text_encoding.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

namespace {

// A run of thousands of lines is far below this; anything larger is no run file.
constexpr std::size_t kLargestRunFile = 16 << 20;

// ReadSteps fills `block` for a ConfigWrite step, so the content is settled during the check and
// RunStep does not read it again.
struct Step {
    int lineNumber;
    std::string text; // the line without its comment, for the results
    Invocation invocation;
    std::optional<ConfigBlock> block; // config write: what it writes
};

// The whole file as UTF-8, or nothing with the reason in `error`.
std::optional<std::string> ReadRunFile(const std::string& file, std::string& error) {
    const bool standardInput = file == "-";
    std::FILE* stream = standardInput ? stdin : OpenTextFile(file, error);
    if (stream == nullptr)
        return std::nullopt;
    const std::optional<std::string> bytes =
        ReadStream(stream, kLargestRunFile, "larger than 16 MiB, no run file", error);
    // Standard input was not opened here, so it is not closed here either.
    if (!standardInput)
        std::fclose(stream);
    return bytes ? TextAsUtf8(*bytes, error) : std::nullopt;
}

// The carriage return counts as a blank, so lines ending in CR LF work. From "  play 3\r" the
// first kept character is at 2 and the last at 7, giving the 6 characters "play 3".
std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

// The line up to its comment.
std::string WithoutComment(std::string_view line) {
    // Must agree with RunLineWords on where a comment starts: a # outside quotes, at the start of
    // the line or after a blank. "a#b # c" gives "a#b". Unlike there, the quotes stay in the text.
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return Trimmed(line.substr(0, i));
        }
    }
    return Trimmed(line);
}

// Every line checked; nothing, with the first error printed, when one is wrong.
std::optional<std::vector<Step>> ReadSteps(const Invocation& run, const std::string& name,
                                           const std::string& text) {
    std::vector<Step> steps;
    std::size_t start = 0;
    // Blank and comment lines are counted too, so the number matches what an editor shows.
    for (int number = 1; start < text.size(); ++number) {
        // The last line may lack its newline: find then gives npos, which is cut to the size of
        // the text, and start ends up past it.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        // Set before the line is parsed, so that an error in it is printed with "site.run:3: " in
        // front.
        SetMessagePlace(name + ":" + std::to_string(number) + ": ");
        std::string error;
        const std::optional<std::vector<std::string>> words = RunLineWords(line, error);
        if (!words) {
            Fail(kExitUsage, error);
            return std::nullopt;
        }
        if (words->empty())
            continue;
        RunLine parsed = ParseRunLine(*words, run);
        if (!parsed.invocation) {
            Fail(kExitUsage, parsed.error);
            return std::nullopt;
        }
        Step step{number, WithoutComment(line), *parsed.invocation, std::nullopt};
        // This status is not handed on: RunFile gives kExitUsage whenever the check of a line
        // fails.
        int status = kExitDone;
        if (step.invocation.action == Action::ConfigWrite) {
            step.block = ConfigToWrite(step.invocation, status);
            if (!step.block)
                return std::nullopt;
        }
        if (step.invocation.action == Action::ConfigRead &&
            !BackupFolderFits(step.invocation, status))
            return std::nullopt;
        steps.push_back(std::move(step));
    }
    return steps;
}

// The step must come from ReadSteps, since `block` is dereferenced unchecked for ConfigWrite.
CommandResult RunStep(const Step& step, const ChosenPort& port, int rate) {
    const Invocation& invocation = step.invocation;
    switch (invocation.action) {
    case Action::DeviceCommand:
        return RunDeviceCommand(invocation, port, rate);
    case Action::ConfigRead:
        return RunConfigRead(invocation);
    case Action::ConfigWrite:
        return RunConfigWrite(invocation, port, rate, *step.block);
    case Action::Wait: {
        std::this_thread::sleep_for(std::chrono::milliseconds(invocation.waitMs));
        CommandResult result;
        result.json = {{"waited_ms", invocation.waitMs}};
        result.lines.push_back("waited " + std::to_string(invocation.waitMs) + " ms");
        return result;
    }
    case Action::Ports:
    case Action::Scan:
    case Action::Run:
        break;
    }
    return {};
}

// One line of output for a step: "3: play 3: TX ...; RX ...", or one JSON object.
void PrintStep(const Step& step, const CommandResult& result, bool json) {
    if (json) {
        // A configuration goes whole under "config", so its keys cannot mix with those of the
        // line; other objects are merged key by key.
        Json line{{"line", step.lineNumber}, {"command", step.text}};
        if (result.alwaysJson)
            line["config"] = result.json;
        else if (result.json.is_object())
            for (const auto& [key, value] : result.json.items())
                line[key] = value;
        // Set after the merge, so the step's own status wins over a key of that name in the
        // result.
        line["status"] = result.status;
        if (result.status != kExitDone)
            line["error"] = result.error;
        if (PortLineEchoes())
            line["line_echoes"] = true;
        std::printf("%s\n", line.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
    } else {
        std::string text;
        for (const std::string& part : result.lines)
            text += (text.empty() ? "" : "; ") + part;
        if (result.status != kExitDone)
            text += (text.empty() ? "" : "; ") + std::string("failed: ") + result.error;
        std::printf("%d: %s: %s\n", step.lineNumber, step.text.c_str(), text.c_str());
    }
    // Flushed after each step, so a program reading through a pipe sees the result before the next
    // command runs.
    std::fflush(stdout);
}

} // namespace

// A quote may open or close inside a word: a"b c"d is the one word "ab cd". There is no escape
// character, but either kind of quote may stand inside the other, as in "it's".
std::optional<std::vector<std::string>> RunLineWords(std::string_view line, std::string& error) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (const char c : line) {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                word += c;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord)
                words.push_back(std::exchange(word, {}));
            inWord = false;
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == '"' || c == '\'') {
            quote = c;
            // Marks a word even if nothing follows before the closing quote, so "" gives an empty
            // word instead of none.
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote != 0) {
        error = std::string("a quote (") + quote + ") is left open";
        return std::nullopt;
    }
    // The last word has no blank after it to end it.
    if (inWord)
        words.push_back(word);
    return words;
}

int RunFile(const Invocation& run) {
    const std::string name = run.runFile == "-" ? "standard input" : run.runFile;
    std::string error;
    const std::optional<std::string> text = ReadRunFile(run.runFile, error);
    if (!text)
        return Fail(kExitUsage, "cannot read " + name + ": " + error);
    const std::optional<std::vector<Step>> steps = ReadSteps(run, name, *text);
    // Errors in choosing or opening the port belong to no line.
    SetMessagePlace({});
    if (!steps)
        return kExitUsage;
    // A file of only blanks and comments succeeds without a port being chosen or opened.
    if (steps->empty())
        return kExitDone;
    int exitStatus = kExitDone;
    const std::optional<ChosenPort> port = ChoosePort(run.port, exitStatus);
    if (!port)
        return exitStatus;
    const std::optional<int> rate = ConnectPort(*port, run.rate, exitStatus);
    if (!rate)
        return exitStatus;
    // Later failures do not replace the first: with --keep-going, steps ending in 0, 4 and 5 give
    // 4.
    int firstFailure = kExitDone;
    for (const Step& step : *steps) {
        SetMessagePlace(name + ":" + std::to_string(step.lineNumber) + ": ");
        const CommandResult result = RunStep(step, *port, *rate);
        PrintStep(step, result, run.json);
        if (result.status != kExitDone) {
            // The error was already part of the result on standard output; this repeats it on
            // standard error with file and line.
            Fail(result.status, result.error);
            if (firstFailure == kExitDone)
                firstFailure = result.status;
            // A lost line fails every line after it alike.
            if (!run.keepGoing || PortLineLost())
                break;
        }
    }
    SetMessagePlace({});
    return firstFailure;
}
