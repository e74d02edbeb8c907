#pragma once

// The main function of every test program. Besides what QTEST_MAIN does it turns
// some of Qt's warnings into a test failure: a failed connect (signals are connected
// across libraries by signature strings, and a misspelt one only warns), a slot
// named on_<object>_<signal> that connectSlotsByName finds nothing for, and a style
// sheet Qt could not parse (the rule is dropped without a word otherwise).

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#ifdef QT_GUI_LIB
#include <QGuiApplication>
#include <QScreen>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace TrvTest {

inline std::atomic<int>& failedConnects()
{
    static std::atomic<int> count{0};
    return count;
}

inline QtMessageHandler& previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The warnings that fail a test; empty for any other message.
inline const char* failureOf(const QString& message)
{
    if (message.contains(QLatin1String("QObject::connect")) || message.contains(QLatin1String("No such signal"))
        || message.contains(QLatin1String("No such slot")))
        return "a connect failed";
    if (message.contains(QLatin1String("QMetaObject::connectSlotsByName")))
        return "a slot found no signal";
    if (message.contains(QLatin1String("Could not parse")))
        return "a style sheet did not parse";
    return "";
}

inline void countFailure(const QString& message)
{
    const char* failure = failureOf(message);
    if (*failure) {
        ++failedConnects();
        std::fprintf(stderr, "FAIL! %s: %s\n", failure, qPrintable(message));
    }
}

// Sees the messages outside the test functions (construction, destruction).
inline void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    countFailure(message);
    if (previousHandler())
        previousHandler()(type, context, message);
}

// While the test functions run, QtTest's own message handler takes every message and
// hands none on; it writes the warnings to its log. So the run gets a second plain
// text log in a private folder, and its warnings are read back afterwards.
inline int exec(QObject* test, int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    static const QStringList singleFormats = {"-txt", "-xml", "-lightxml", "-xunitxml", "-csv", "-teamcity", "-tap",
                                              "-junitxml"};
    const bool namedOutput = arguments.contains(QStringLiteral("-o"));
    const bool singleFormat = std::any_of(singleFormats.cbegin(), singleFormats.cend(),
                                          [&arguments](const QString& format) { return arguments.contains(format); });
    QTemporaryDir folder;
    if (!folder.isValid() || (singleFormat && !namedOutput)) {
        std::fprintf(stderr, "note: warnings inside the test functions are not checked in this run\n");
        return QTest::qExec(test, arguments);
    }
    const QString logPath = folder.filePath(QStringLiteral("warnings.txt"));
    if (!namedOutput)
        arguments << QStringLiteral("-o") << QStringLiteral("-,txt");
    arguments << QStringLiteral("-o") << logPath + QStringLiteral(",txt");
    const int result = QTest::qExec(test, arguments);
    QFile log(logPath);
    if (log.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!log.atEnd()) {
            const QString line = QString::fromUtf8(log.readLine()).trimmed();
            if (line.startsWith(QLatin1String("QWARN")))
                countFailure(line);
        }
    }
    return result;
}

inline int finish(int result)
{
    if (failedConnects() > 0) {
        std::fprintf(stderr, "FAIL! %d failed connect(s), slot name(s) or style sheet(s)\n", failedConnects().load());
        return result ? result : 1;
    }
    return result;
}

#ifdef QT_GUI_LIB
// Qt's offscreen platform never frees its screens. A reference from static memory,
// which outlives every destructor, tells the leak checker they are kept on purpose.
inline void keepScreens()
{
    [[maybe_unused]] static QScreen* volatile kept[8] = {};
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size() && i < 8; ++i)
        kept[i] = screens.at(i);
}
#endif

// A test that opens a drawing starts the real viewer that the build puts beside the
// test programs. Told to answer its own boxes and end, it never outlives its test
// waiting for a user (which kept the test's output open until its time limit).
inline void endStartedViewers()
{
    if (qEnvironmentVariableIsSet("SKETVON_TEST_REPORT"))
        return;
    static QTemporaryDir reports;
    if (reports.isValid())
        qputenv("SKETVON_TEST_REPORT", QFile::encodeName(reports.filePath(QStringLiteral("viewer-report.json"))));
}

// Whether a thread of the process carries the name (as the kernel keeps it, at most 15
// bytes).
inline bool threadRunning(const std::string& name)
{
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            return true;
    }
    return false;
}

// When the application ends, Qt gives the thread behind its network manager's bearer
// tracking five seconds to end and then goes on without it. On a busy machine that
// thread can still be ending when the leak checker stops every thread at exit, and
// the checker then fails on it. So a test waits for it (a failure bound, not a pace).
inline void awaitQtBearerThread()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    bool waited = false;
    while (threadRunning("Qt bearer threa") && Clock::now() - start < std::chrono::minutes(2)) {
        waited = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (waited)
        std::fprintf(stderr, "note: waited %lld ms at exit for Qt's bearer thread to end\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()));
}

} // namespace TrvTest

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#define TRV_TEST_APPLICATION QApplication
#elif defined(TRV_TEST_GUI_APPLICATION)
// Programs that paint texts: fonts exist only for a GUI application.
#define TRV_TEST_APPLICATION QGuiApplication
#else
#define TRV_TEST_APPLICATION QCoreApplication
#endif

#ifdef QT_GUI_LIB
#define TRV_TEST_KEEP_SCREENS() TrvTest::keepScreens()
#else
#define TRV_TEST_KEEP_SCREENS() ((void)0)
#endif

#define TRV_TEST_MAIN(TestObject)                                                                                      \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);                                 \
        TrvTest::endStartedViewers();                                                                                  \
        int result = 0;                                                                                                \
        {                                                                                                              \
            TRV_TEST_APPLICATION app(argc, argv);                                                                      \
            TRV_TEST_KEEP_SCREENS();                                                                                   \
            TestObject tc;                                                                                             \
            QTEST_SET_MAIN_SOURCE_PATH                                                                                 \
            result = TrvTest::exec(&tc, argc, argv);                                                                   \
        }                                                                                                              \
        TrvTest::awaitQtBearerThread();                                                                                \
        return TrvTest::finish(result);                                                                                \
    }
