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

QByteArray Local(const QString& text) {
    return text.toLocal8Bit();
}

} // namespace

std::optional<int> HandleCommandLine(const QStringList& arguments, std::ostream& out,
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
    for (const TToolkitOption& option : kToolkitOptions) {
        QCommandLineOption toolkit(QString::fromLatin1(option.Name));
        if (option.TakesValue) {
            toolkit.setValueName(QStringLiteral("value"));
        }
        toolkit.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(toolkit);
    }

    if (!parser.parse(arguments)) {
        err << "kvirlan: " << Local(parser.errorText()).constData() << '\n';
        return kUsageError;
    }
    if (parser.isSet(help)) {
        out << Local(parser.helpText()).constData();
        return 0;
    }
    if (parser.isSet(version)) {
        out << "kvirlan " << kVersion << '\n';
        return 0;
    }
    return std::nullopt;
}

std::optional<int> HandleCommandLine(int argc, char** argv) {
    // A start without arguments, the usual one, has nothing to answer and makes no
    // application object of its own: each costs the start-up some milliseconds.
    if (argc <= 1) {
        return std::nullopt;
    }
    // No display is needed to answer: a plain core application reads the arguments,
    // and is gone before the real one comes.
    const QCoreApplication core(argc, argv);
    return HandleCommandLine(QCoreApplication::arguments(), std::cout, std::cerr);
}
