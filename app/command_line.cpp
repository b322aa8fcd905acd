#include "app/command_line.h"

#include "app/program_output.h"
#include "res/program_notice.h"

#include <QCommandLineParser>

#include <array>

namespace {

struct OptionRow {
    QStringList names; // the first one is the name looked up after parsing
    const char* description;
    const char* valueName; // nullptr for a switch
    // Puts the option's value (empty for a switch) into the command line and gives the
    // usage error of a value it refuses, else an empty text; nullptr for --help and
    // --version, which end the program instead.
    QString (*apply)(CommandLine& line, const QString& value);
};

// Every option of the program, in the order --help lists them.
const std::array kOptions{
    OptionRow{{QStringLiteral("h"), QStringLiteral("help")},
              "Show this help and exit.",
              nullptr,
              nullptr},
    OptionRow{{QStringLiteral("v"), QStringLiteral("version")},
              "Show the version and exit.",
              nullptr,
              nullptr},
    OptionRow{{QStringLiteral("log")},
              "Append every exchange on the serial line to FILE while the program runs, one "
              "line each (created if missing).",
              "FILE",
              [](CommandLine& line, const QString& value) {
                  line.logFile = value;
                  return QString();
              }},
    OptionRow{{QStringLiteral("lang")},
              "The window's language: zh (Chinese) or en (English). Without it the locale "
              "decides (LC_ALL, LC_MESSAGES, LANG; on Windows the display language): Chinese "
              "for zh* and the C locale, English for any other.",
              "zh|en",
              [](CommandLine& line, const QString& value) {
                  line.language = LanguageFromName(value.toStdString());
                  return line.language ? QString()
                                       : QStringLiteral("Unknown language '%1' for --lang: "
                                                        "use zh or en.")
                                             .arg(value);
              }},
};

// Shows what ends the program. Its status: 0, or 1 when the text did not arrive (a full
// disk), which a script must not take for success.
CommandLineOutcome ShowAndEnd(const QString& text, UiLanguage language) {
    CommandLineOutcome outcome;
    const QString failure = ShowProgramOutput(OutputKind::Information, text, language);
    outcome.exitStatus = failure.isEmpty() ? 0 : 1;
    if (!failure.isEmpty())
        ShowProgramOutput(OutputKind::Error,
                          QStringLiteral("cannot write standard output: %1\n").arg(failure),
                          language);
    return outcome;
}

QString HelpText(const QCommandLineParser& parser) {
    // Without an application object Qt cannot name the program itself.
    return parser.helpText().replace(QStringLiteral("<executable_name>"),
                                     QStringLiteral("orvantis")) +
           QStringLiteral(
               "\nEnvironment:\n"
               "  ORVANTIS_PORT_DIR  When set, COMn is the entry named COMn in this directory\n"
               "                     (such as the link zarq-sim publishes), and no other port\n"
               "                     exists.\n"
               "\n"
               "Exit status: 0 the window was closed, or --help or --version; 1 no display,\n"
               "--log FILE cannot be opened, or the output cannot be written; 2 usage error.\n");
}

CommandLineOutcome UsageError(const QString& error, UiLanguage language) {
    ShowProgramOutput(OutputKind::Error, QStringLiteral("%1\nTry 'orvantis --help'.\n").arg(error),
                      language);
    CommandLineOutcome outcome;
    outcome.exitStatus = 2;
    return outcome;
}

} // namespace

QString ProgramVersion() {
    return QStringLiteral(ORVANTIS_VERSION);
}

CommandLineOutcome ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Control and configure the ZARQ voice controller over a serial line or an RS-485 "
        "adapter:\nplayback and work-control commands in the plain protocol or Modbus RTU, "
        "and the\ndevice's stored configuration."));
    // "-platform" is then one unknown option, not eight unknown letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionRow& row : kOptions) {
        QCommandLineOption option(row.names, QString::fromUtf8(row.description));
        if (row.valueName)
            option.setValueName(QString::fromUtf8(row.valueName));
        parser.addOption(option);
    }

    CommandLineOutcome outcome;
    const bool parsed = parser.parse(arguments);
    // What is shown before the window follows the window's language where it can.
    const UiLanguage language =
        (parsed ? LanguageFromName(parser.value(QStringLiteral("lang")).toStdString())
                : std::nullopt)
            .value_or(LanguageFromEnvironment());
    if (!parsed || !parser.positionalArguments().isEmpty())
        return UsageError(!parsed ? parser.errorText()
                                  : QStringLiteral("Unexpected argument '%1'.")
                                        .arg(parser.positionalArguments().constFirst()),
                          language);
    if (parser.isSet(QStringLiteral("help")))
        return ShowAndEnd(HelpText(parser), language);
    if (parser.isSet(QStringLiteral("version")))
        return ShowAndEnd(QStringLiteral("orvantis %1\n%2\n")
                              .arg(ProgramVersion(), QString::fromUtf8(kProgramNotice)),
                          language);
    for (const OptionRow& row : kOptions) {
        if (!row.apply || !parser.isSet(row.names.constFirst()))
            continue;
        if (const QString error = row.apply(outcome.line, parser.value(row.names.constFirst()));
            !error.isEmpty())
            return UsageError(error, language);
    }
    return outcome;
}
