// The demo host: loads the payment-type plug-in as a real host would and opens its window
// over the embedded SQLite database (or a server given on the command line).
#include "appserver/app_server_factory.h"
#include "appserver/schema.h"
#include "base/file_io.h"
#include "host/host_window.h"
#include "host/key_script.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QImage>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pq-demo-host"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Pagequill demo host for the payment-type plug-in."));
    cli.addHelpOption();
    const QCommandLineOption dbOpt(QStringLiteral("db"),
        QStringLiteral("SQLite database file (created with demo data when missing). Default: %1")
            .arg(pq::DefaultSqlitePath()),
        QStringLiteral("file"));
    const QCommandLineOption serverOpt(QStringLiteral("server"),
        QStringLiteral("Application server: sqlite:<file>, or a PostgreSQL connection string "
                       "(postgresql://user:password@host:port/dbname or \"host=... dbname=...\")."),
        QStringLiteral("spec"));
    const QCommandLineOption operatorOpt(QStringLiteral("operator"),
        QStringLiteral("Employee code of the signed-in operator. Default: %1").arg(pq::DemoOperatorCode()),
        QStringLiteral("code"), pq::DemoOperatorCode());
    const QCommandLineOption pluginOpt(QStringLiteral("plugin"),
        QStringLiteral("Path of the plug-in library."), QStringLiteral("file"));
    const QCommandLineOption quitOpt(QStringLiteral("quit-after"),
        QStringLiteral("Quit after this many milliseconds (for unattended runs)."), QStringLiteral("ms"));
    const QCommandLineOption shotOpt(QStringLiteral("screenshot"),
        QStringLiteral("Write a PNG of the host window once it is shown."), QStringLiteral("file"));
    const QCommandLineOption rowsOpt(QStringLiteral("demo-rows"),
        QStringLiteral("Add this many generated payment types (1 to 8999, codes 1001 on) that are not "
                       "there yet, so that the list pages."),
        QStringLiteral("n"));
    const QCommandLineOption keysOpt(QStringLiteral("keys"),
        QStringLiteral("Press these keys, comma-separated, into the window on top once the plug-in window "
                       "is open (for unattended runs), e.g. \"Ctrl+P,Return\". With --screenshot the "
                       "picture is taken after the last key, of the window then on top."),
        QStringLiteral("keys"));
    cli.addOptions({dbOpt, serverOpt, operatorOpt, pluginOpt, quitOpt, shotOpt, rowsOpt, keysOpt});
    cli.process(app);
    QList<QKeyCombination> keys;
    if (QString error; cli.isSet(keysOpt) && !pq::ParseKeyScript(cli.value(keysOpt), keys, &error)) {
        std::fprintf(stderr, "pq-demo-host: --keys: %s\n", qPrintable(error));
        return 1;
    }
    int demoRows = 0;
    if (cli.isSet(rowsOpt)) {
        bool ok = false;
        demoRows = cli.value(rowsOpt).toInt(&ok);
        if (!ok || demoRows < 1 || demoRows > 8999) {
            std::fprintf(stderr, "pq-demo-host: --demo-rows takes a number from 1 to 8999\n");
            return 1;
        }
    }

    QString serverSpec = cli.value(serverOpt);
    if (serverSpec.isEmpty())
        serverSpec = QStringLiteral("sqlite:") + (cli.isSet(dbOpt) ? cli.value(dbOpt) : pq::DefaultSqlitePath());

    pq::AppServerRef server;
    try {
        server = pq::CreateAppServer(serverSpec);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pq-demo-host: cannot open the application server: %s\n", e.what());
        return 2;
    }

    if (demoRows > 0) {
        pq::Variant statement(pq::DemoRowsStatement(demoRows));
        if (!pq::ExecuteSql(server.get(), statement)) {
            std::fprintf(stderr, "pq-demo-host: cannot add the demo rows: %s\n",
                qPrintable(statement.isArray() ? statement.at(statement.lowBound()).toText() : QString()));
            return 2;
        }
    }

    QString pluginPath = cli.value(pluginOpt);
    if (pluginPath.isEmpty())
        pluginPath = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("../plugins/libpqpaymenttype.so"));

    // Armed before anything can open a modal box: an error box at start-up must not hold an
    // unattended run forever. Once due, it ends every event loop that runs from then on (a
    // box's, the next box's, the main one).
    bool quitting = false;
    QTimer quitTimer;
    if (cli.isSet(quitOpt)) {
        QObject::connect(&quitTimer, &QTimer::timeout, &app, [&quitting, &quitTimer] {
            quitting = true;
            quitTimer.setInterval(50);
            QApplication::exit(0);
        });
        quitTimer.start(cli.value(quitOpt).toInt());
    }

    pq::HostWindow window(server, cli.value(operatorOpt));
    window.show();
    if (!window.LoadPlugin(pluginPath)) {
        std::fprintf(stderr, "pq-demo-host: %s\n", qPrintable(window.Host()->ErrorString()));
        return 3;
    }
    window.OpenPlugin();
    if (quitting)
        return 0;

    // The picture is of the window on top once the keys are pressed (the host without keys).
    pq::KeyScript script(keys, &window, 400);
    const QString shotFile = cli.value(shotOpt);
    script.Start([&script, shotFile] {
        if (shotFile.isEmpty())
            return;
        const QImage shot = script.TopWindow()->grab().toImage();
        QString error;
        const bool written = pq::WriteFileWhole(
            shotFile, [&shot](QIODevice& device, QString&) { return shot.save(&device, "PNG"); }, &error);
        if (!written)
            std::fprintf(stderr, "pq-demo-host: cannot write %s: %s\n", qPrintable(shotFile), qPrintable(error));
    });
    return app.exec();
}
