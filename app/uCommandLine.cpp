#include "uCommandLine.h"

#include "Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <iostream>

namespace {

struct TToolkitOption {
    const char* Name;
    bool TakesValue;
};

// The options QGuiApplication and QApplication take out of the command line themselves.
constexpr TToolkitOption kToolkitOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"name", true},
    {"title", true},
    {"style", true},
    {"stylesheet", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
};

// The parser reads each byte as one Latin-1 character: a file name in any encoding comes back
// byte for byte, and so does an argument the parser quotes in an error.
QString Latin1View(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string Bytes(const QString& latin1View) {
    return latin1View.toLatin1().toStdString();
}

} // namespace

TCommandLine HandleCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                               std::ostream& err) {
    QCommandLineParser parser;
    // The toolkit's options are words after one dash, as in "-platform xcb".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Makes up comic Russian phrases from a dictionary base."));
    // Not addHelpOption(): its --help-all promises the toolkit's options, which stay unlisted.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on command-line options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("The base to make phrases from in this run, in place of the one found "
                       "beside the program, in ~/.local/share/kvirlan or the system's."),
        QStringLiteral("[FILE]"));
    for (const TToolkitOption& option : kToolkitOptions) {
        QCommandLineOption toolkit(QString::fromLatin1(option.Name));
        if (option.TakesValue) {
            toolkit.setValueName(QStringLiteral("value"));
        }
        toolkit.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(toolkit);
    }

    QStringList views;
    views.reserve(static_cast<qsizetype>(arguments.size()));
    for (const std::string& argument : arguments) {
        views.append(Latin1View(argument));
    }
    TCommandLine result;
    auto usageError = [&](const std::string& line) {
        err << "kvirlan: " << line << '\n';
        result.ExitCode = kUsageError;
        return result;
    };
    if (!parser.parse(views)) {
        return usageError(Bytes(parser.errorText()));
    }
    if (parser.isSet(help)) {
        out << Bytes(parser.helpText());
        result.ExitCode = 0;
        return result;
    }
    if (parser.isSet(version)) {
        out << "kvirlan " << kVersion << '\n';
        result.ExitCode = 0;
        return result;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        return usageError("one base at a time, not '" + Bytes(files[0]) + "' and '" +
                          Bytes(files[1]) + "'");
    }
    if (!files.isEmpty()) {
        if (files[0].isEmpty()) {
            return usageError("the base's file name is empty");
        }
        result.BaseFile = Bytes(files[0]);
    }
    return result;
}

TCommandLine HandleCommandLine(int argc, char** argv) {
    // A start without arguments, the usual one, has nothing to answer and makes no
    // application object of its own: each costs the start-up some milliseconds.
    if (argc <= 1) {
        return {};
    }
    // No display is needed to answer: a plain core application reads the arguments,
    // and is gone before the real one comes.
    const QCoreApplication core(argc, argv);
    return HandleCommandLine(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
