#pragma once

// The main function of every test program. Besides what QTEST_MAIN does it turns
// Qt's warning about a failed connect into a test failure: signals are connected
// across libraries by signature strings, and a misspelt one only warns.

#include <QtTest>

#include <atomic>
#include <cstdio>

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

inline void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("QObject::connect")) || message.contains(QLatin1String("No such signal"))
        || message.contains(QLatin1String("No such slot"))) {
        ++failedConnects();
        std::fprintf(stderr, "FAIL! a connect failed: %s\n", qPrintable(message));
    }
    if (previousHandler())
        previousHandler()(type, context, message);
}

inline int finish(int result)
{
    if (failedConnects() > 0) {
        std::fprintf(stderr, "FAIL! %d failed connect(s)\n", failedConnects().load());
        return result ? result : 1;
    }
    return result;
}

} // namespace TrvTest

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#define TRV_TEST_APPLICATION QApplication
#else
#define TRV_TEST_APPLICATION QCoreApplication
#endif

#define TRV_TEST_MAIN(TestObject)                                                                                      \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);                                 \
        TRV_TEST_APPLICATION app(argc, argv);                                                                          \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return TrvTest::finish(QTest::qExec(&tc, argc, argv));                                                         \
    }
