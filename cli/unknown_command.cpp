#include "cli/unknown_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <numeric>
#include <string_view>
#include <vector>

namespace {

// The edits (insert, delete, replace, swap of two neighbours) that turn `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    std::iota(d[0].begin(), d[0].end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t replace = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + replace});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The command of `level` nearest to `word`, when it is near enough to be what was meant.
std::optional<std::string> Nearest(const CLI::App& level, std::string_view word) {
    constexpr std::size_t kMostEdits = 2;
    std::optional<std::string> nearest;
    std::size_t best = kMostEdits + 1;
    for (const CLI::App* command : level.get_subcommands({})) {
        const std::size_t edits = EditDistance(word, command->get_name());
        if (edits < best && edits < word.size()) {
            best = edits;
            nearest = command->get_name();
        }
    }
    return nearest;
}

// The option `name` ("--port") of `level` or of a level above it, whose options it takes too.
const CLI::Option* FindOption(const CLI::App& level, const std::string& name) {
    for (const CLI::App* app = &level; app != nullptr; app = app->get_parent())
        if (const CLI::Option* option = app->get_option_no_throw(name))
            return option;
    return nullptr;
}

const CLI::App* FindCommand(const CLI::App& level, std::string_view word) {
    for (const CLI::App* command : level.get_subcommands({}))
        if (command->get_name() == word)
            return command;
    return nullptr;
}

} // namespace

std::optional<std::string> UnknownCommandMessage(const CLI::App& app, int argc,
                                                 const char* const* argv) {
    const CLI::App* level = &app;
    std::string path; // the commands so far, "config "
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i] == nullptr ? "" : argv[i];
        if (word == "--")
            return std::nullopt;
        if (word.size() > 1 && word.front() == '-') {
            const std::string name(word.substr(0, word.find('=')));
            const CLI::Option* option = FindOption(*level, name);
            // Its value is the next word, which is no command then.
            if (option != nullptr && option->get_items_expected_max() > 0 &&
                word.find('=') == std::string_view::npos)
                ++i;
            continue;
        }
        if (const CLI::App* command = FindCommand(*level, word)) {
            level = command;
            path += std::string(word) + " ";
            continue;
        }
        // An argument of the command chosen so far.
        if (level->get_require_subcommand_min() == 0)
            return std::nullopt;
        std::string message = "unknown command '" + path + std::string(word) + "'";
        if (const std::optional<std::string> meant = Nearest(*level, word))
            return message + " (did you mean '" + path + *meant + "'?)";
        return message + " (see --help)";
    }
    return std::nullopt;
}
