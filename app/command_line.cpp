#include "app/command_line.h"

#include <QCommandLineParser>

#include <array>
#include <cstdio>

namespace {

struct OptionRow {
    QStringList names; // the first one is the name looked up after parsing
    const char* description;
    const char* valueName; // nullptr for a switch
    // Puts the option's value (empty for a switch) into the command line; nullptr for
    // --help and --version, which end the program instead.
    void (*apply)(CommandLine& line, const QString& value);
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
              [](CommandLine& line, const QString& value) { line.logFile = value; }},
};

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

QString HelpText(const QCommandLineParser& parser) {
    // Without an application object Qt cannot name the program itself.
    return parser.helpText().replace(QStringLiteral("<executable_name>"),
                                     QStringLiteral("orvantis"));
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
    if (!parsed || !parser.positionalArguments().isEmpty()) {
        const QString error = !parsed ? parser.errorText()
                                      : QStringLiteral("Unexpected argument '%1'.")
                                            .arg(parser.positionalArguments().constFirst());
        Print(stderr, QStringLiteral("orvantis: %1\nTry 'orvantis --help'.\n").arg(error));
        outcome.exitStatus = 2;
        return outcome;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        Print(stdout, HelpText(parser));
        outcome.exitStatus = 0;
        return outcome;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        Print(stdout, QStringLiteral("orvantis %1\n").arg(ProgramVersion()));
        outcome.exitStatus = 0;
        return outcome;
    }
    for (const OptionRow& row : kOptions) {
        if (row.apply && parser.isSet(row.names.constFirst()))
            row.apply(outcome.line, parser.value(row.names.constFirst()));
    }
    return outcome;
}
