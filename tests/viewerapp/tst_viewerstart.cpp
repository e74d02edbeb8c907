// The viewer program itself, started as the client starts it, once per case. The
// program writes what its start and end left to the file SKETVON_TEST_REPORT names.

#include "ForeignDrawing.h"
#include "TestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Command names the report must list after every successful start. The comparison near the end of
// start() checks order as well as content, so any change in the program's order fails every row
// that exits with 0.
const QStringList kCommandOrder{"SelectObject", "UnselectObject", "InsertPoint", "AddSectionBoundary",
                                "AddSectionBase", "AddStretch", "MeasurePP", "MoveStretch", "CircleTag",
                                "AddSectionCalEdge", "ZoomWin", "RectTag", "RectCloudTag", "TextTag",
                                "EllipseCloudTag", "ArrowTag", "CrossTag"};

// Uses SKETVON_SAMPLE_DIR from the environment when it is set and non-empty, and otherwise the
// compile-time value of the same name. An empty variable counts as unset.
QString sampleDir()
{
    const QString configured = qEnvironmentVariable("SKETVON_SAMPLE_DIR");
    return configured.isEmpty() ? QStringLiteral(SKETVON_SAMPLE_DIR) : configured;
}

// Hex SHA-256 of the UTF-8 bytes of text. start() compares it with the report's tokenSha256 field,
// so the test checks the token only through its digest.
QString sha256(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A missing or non-array value gives an empty list, and non-string items become empty strings,
// because these are the QJsonValue conversion defaults.
QStringList toStrings(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        list << item.toString();
    return list;
}

} // namespace

// Starts the viewer as a child process once per data row, then reads the JSON report it leaves
// behind and checks it. m_dir holds the reports, the generated foreign drawing and the config home
// for all rows.
class TestViewerStart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Stops the run before any row if the temporary directory could not be made or the built
    // program is not executable.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo(QStringLiteral(SKETVON_PROGRAM)).isExecutable(), SKETVON_PROGRAM);
    }

    // In each row, placeholders are swapped for real paths in start(). The box column holds the
    // single expected message box as "text|caption", and an empty value means no box.
    void start_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "<dwg>", "<dxf>": sample paths
        QTest::addColumn<QString>("environmentToken"); // null: not set
        QTest::addColumn<QString>("expectedPath"); // "<dwg>", "<dxf>", or literal
        QTest::addColumn<QString>("expectedToken");
        QTest::addColumn<QStringList>("expectedFields"); // workspaceId, fileId, userId, userName, name
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("box");

        // The first argument is the path, the second is the token, and the next five map in order
        // to the checked fields. The eighth argument, "7", appears in no checked field.
        QTest::newRow("client's eight arguments")
            << QStringList{"<dwg>", "token-arg", "ws-1", "file-1", "user-1", "张三", "Line.dwg", "7"} << QString()
            << "<dwg>" << "token-arg" << QStringList{"ws-1", "file-1", "user-1", "张三", "Line.dwg"} << 0 << QString();
        // An empty token argument lets the environment token through.
        QTest::newRow("token from the environment")
            << QStringList{"<dwg>", "", "ws-1", "file-1", "user-1", "张三", "Line.dwg", "7"} << "token-env" << "<dwg>"
            << "token-env" << QStringList{"ws-1", "file-1", "user-1", "张三", "Line.dwg"} << 0 << QString();
        // When both are given, the argument wins over the environment.
        QTest::newRow("argument before environment")
            << QStringList{"<dwg>", "token-arg", "ws-1", "file-1", "user-1", "u", "Line.dwg", "7"} << "token-env"
            << "<dwg>" << "token-arg" << QStringList{"ws-1", "file-1", "user-1", "u", "Line.dwg"} << 0 << QString();
        // Values shaped like Qt command-line options must come back verbatim as the five launch
        // fields.
        QTest::newRow("user named like Qt options")
            << QStringList{"<dwg>", "t", "-style", "-platform", "-style", "-platformpluginpath", "x.dwg", "1"}
            << QString() << "<dwg>" << "t"
            << QStringList{"-style", "-platform", "-style", "-platformpluginpath", "x.dwg"} << 0 << QString();
        // A lone path leaves the token and all five fields empty.
        QTest::newRow("path only") << QStringList{"<dxf>"} << QString() << "<dxf>" << QString()
                                   << QStringList{"", "", "", "", ""} << 0 << QString();
        QTest::newRow("drawing another program wrote") << QStringList{"<foreign>"} << QString() << "<foreign>" << QString()
                                                       << QStringList{"", "", "", "", ""} << 0 << QString();
        // This path resolves against the working directory set in start(), which is
        // <samples>/2018. So "./../2018/./Leader.dxf" must be reported as the cleaned absolute
        // <dxf> path.
        QTest::newRow("relative path") << QStringList{"./../2018/./Leader.dxf"} << QString() << "<dxf>" << QString()
                                       << QStringList{"", "", "", "", ""} << 0 << QString();
        // Without a path the program still exits 0, and resolve("") leaves the expected localPath
        // empty.
        QTest::newRow("no arguments") << QStringList() << QString() << QString() << QString()
                                      << QStringList{"", "", "", "", ""} << 0 << QString();
        QTest::newRow("empty path") << QStringList{""} << QString() << QString() << QString()
                                    << QStringList{"", "", "", "", ""} << 0 << QString();
        // This is the only row that expects failure: exit code 1 and exactly one box. start()
        // returns before the launch checks.
        QTest::newRow("missing file")
            << QStringList{"<missing>", "t", "ws", "f", "u", "n", "missing.dwg", "3"} << QString() << "<missing>"
            << "t" << QStringList{"ws", "f", "u", "n", "missing.dwg"} << 1
            << QStringLiteral("Unable to read file|File Read Error");
    }

    void start()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environmentToken);
        QFETCH(QString, expectedPath);
        QFETCH(QString, expectedToken);
        QFETCH(QStringList, expectedFields);
        QFETCH(int, exitCode);
        QFETCH(QString, box);

        const QString dwg = sampleDir() + QStringLiteral("/2018/Line.dwg");
        const QString dxf = sampleDir() + QStringLiteral("/2018/Leader.dxf");
        // "<d" matches both "<dwg>" and "<dxf>" but not "<missing>" or "<foreign>". The "relative
        // path" row needs samples through its expected "<dxf>" as well as through the literal
        // Leader.dxf.
        const bool needsSamples = (arguments + QStringList{expectedPath}).join('|').contains(QLatin1String("<d"))
                                  || arguments.join('|').contains(QLatin1String("Leader.dxf"));
        // Both samples must exist, even for a row that uses only one of them.
        if (needsSamples && !(QFileInfo::exists(dwg) && QFileInfo::exists(dxf)))
            QSKIP("sample drawings not present");
        // No code here creates missing.dwg, so that row passes a path to an absent file.
        const QString missing = m_dir.filePath(QStringLiteral("missing.dwg"));
        const QString foreign = m_dir.filePath(QStringLiteral("other-program.dxf"));
        // The file is rewritten from foreignDrawing() for each row that names it.
        if (arguments.contains(QStringLiteral("<foreign>"))) {
            QFile file(foreign);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(foreignDrawing());
        }
        // Applied to the arguments now and to expectedPath later, so both sides of each path
        // comparison are built from the same cleaned paths.
        const auto resolve = [&](QString text) {
            text.replace(QLatin1String("<dwg>"), QDir::cleanPath(dwg));
            text.replace(QLatin1String("<dxf>"), QDir::cleanPath(dxf));
            text.replace(QLatin1String("<missing>"), missing);
            text.replace(QLatin1String("<foreign>"), foreign);
            return text;
        };
        for (QString& argument : arguments)
            argument = resolve(argument);

        // The data tag makes each row's report file distinct, so a row never reads another row's
        // report.
        const QString reportPath = m_dir.filePath(QStringLiteral("report-%1.json").arg(QTest::currentDataTag()));
        // Starts from the full system environment and then overrides the offscreen platform, the
        // report path, a private config home and the leak-sanitizer suppressions.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("SKETVON_TEST_REPORT"), reportPath);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           QStringLiteral("suppressions=%1:print_suppressions=0").arg(QStringLiteral(SKETVON_LSAN_FILE)));
        // Any inherited token is always removed first. Only rows with a non-null environmentToken
        // set it again, and an empty but non-null value would be set as empty.
        environment.remove(QStringLiteral("SKETVON_ACCESS_TOKEN"));
        // The launch drawing asks the services for its views: none answers here.
        environment.insert(QStringLiteral("TRV_COLLABORATION_HOST"), QStringLiteral("127.0.0.1:1"));
        environment.insert(QStringLiteral("TRV_MODELVIEW_HOST"), QStringLiteral("127.0.0.1:1"));
        if (!environmentToken.isNull())
            environment.insert(QStringLiteral("SKETVON_ACCESS_TOKEN"), environmentToken);

        QProcess program;
        program.setProcessEnvironment(environment);
        // The relative-path row depends on this directory. When the samples are absent, m_dir is
        // used instead, and only rows that need no samples get this far.
        program.setWorkingDirectory(sampleDir() + QStringLiteral("/2018"));
        if (!QFileInfo(program.workingDirectory()).isDir())
            program.setWorkingDirectory(m_dir.path());
        program.setProcessChannelMode(QProcess::SeparateChannels);
        // Standard output is discarded, while standard error is kept separate for the failure
        // message below.
        program.setStandardOutputFile(QProcess::nullDevice());
        program.start(QStringLiteral(SKETVON_PROGRAM), arguments);
        // Allows 60 s to start and 900000 ms (15 minutes) to finish. After a timeout the process
        // is killed and given 30 s more before the row fails.
        QVERIFY2(program.waitForStarted(60000), qPrintable(program.errorString()));
        if (!program.waitForFinished(900000)) {
            program.kill();
            program.waitForFinished(30000);
            QFAIL("the viewer did not end");
        }
        const QByteArray errors = program.readAllStandardError();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // On a wrong exit code, the message shows the last 3000 bytes of standard error.
        QVERIFY2(program.exitCode() == exitCode, errors.right(3000).constData());

        QFile file(reportPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An unreadable report gives an empty object. Either the exitCode check fails (0 against
        // 1) or the started check fails (false against true).
        const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(report.value("exitCode").toInt(), exitCode);
        QCOMPARE(report.value("started").toBool(), exitCode == 0);
        // Whether the start succeeds or fails, no commands and no kernel classes may remain after
        // exit.
        QCOMPARE(toStrings(report.value("commandsAfterExit")), QStringList());
        QVERIFY(!report.value("kernelClassesAfterExit").toBool());
        QStringList boxes;
        // Each box is flattened to "text|caption" to match the box column.
        for (const QJsonValue& value : report.value("boxes").toArray())
            boxes << value.toObject().value("text").toString() + "|" + value.toObject().value("caption").toString();
        QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList{box});
        if (exitCode != 0)
            return;

        const QJsonObject launch = report.value("launch").toObject();
        // For the no-argument and empty-path rows, both sides are "".
        QCOMPARE(launch.value("localPath").toString(), resolve(expectedPath));
        // When no token is expected, the report must hold an empty string, not the hash of "".
        QCOMPARE(launch.value("tokenSha256").toString(), expectedToken.isEmpty() ? QString() : sha256(expectedToken));
        const QStringList fields{launch.value("workspaceId").toString(), launch.value("fileId").toString(),
                                 launch.value("userId").toString(), launch.value("userName").toString(),
                                 launch.value("name").toString()};
        QCOMPARE(fields, expectedFields);
        // These launch values are the same in every row. For example, rev is expected as "-1" even
        // though the first row passes "7" as its eighth argument.
        QCOMPARE(launch.value("rev").toString(), QStringLiteral("-1"));
        QCOMPARE(launch.value("version").toString(), QStringLiteral("3.0"));
        QCOMPARE(launch.value("screenshotName").toString(), QStringLiteral("1"));
        QCOMPARE(launch.value("screenshotType").toString(), QStringLiteral("1"));
        QCOMPARE(launch.value("subjectType").toString(), QStringLiteral("Dwg"));
        QVERIFY(!report.value("tokenInEnvironment").toBool());
        QVERIFY(!report.value("childSeesToken").toBool());

        const QJsonArray documents = report.value("documents").toArray();
        // Exactly one document must be open, at the launch path, with its database loaded.
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documents.at(0).toObject().value("path").toString(), resolve(expectedPath));
        QVERIFY(documents.at(0).toObject().value("hasDatabase").toBool());
        QCOMPARE(toStrings(report.value("commandsAfterStart")), kCommandOrder);
        QVERIFY(report.value("kernelClassesAfterStart").toBool());
        // The folder includes a trailing slash, and the importer directory is expected directly
        // beneath it.
        const QString folder = QFileInfo(QStringLiteral(SKETVON_PROGRAM)).absolutePath() + QLatin1Char('/');
        QCOMPARE(report.value("programFolder").toString(), folder);
        QCOMPARE(report.value("importerDir").toString(), folder + QStringLiteral("dwgimport"));
    }
};

// The .moc include is needed because a Q_OBJECT class is declared in this .cpp file.
TRV_TEST_MAIN(TestViewerStart)
#include "tst_viewerstart.moc"
