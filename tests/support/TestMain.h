#pragma once

// The main function of every test program. Besides what QTEST_MAIN does it turns
// some of Qt's warnings into a test failure: a failed connect (signals are connected
// across libraries by signature strings, and a misspelt one only warns), a slot
// named on_<object>_<signal> that connectSlotsByName finds nothing for, and a style
// sheet Qt could not parse (the rule is dropped without a word otherwise).

#include <QtTest>
#ifdef QT_GUI_LIB
#include <QGuiApplication>
#include <QScreen>
#endif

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
    } else if (message.contains(QLatin1String("QMetaObject::connectSlotsByName"))) {
        ++failedConnects();
        std::fprintf(stderr, "FAIL! a slot found no signal: %s\n", qPrintable(message));
    } else if (message.contains(QLatin1String("Could not parse"))) {
        ++failedConnects();
        std::fprintf(stderr, "FAIL! a style sheet did not parse: %s\n", qPrintable(message));
    }
    if (previousHandler())
        previousHandler()(type, context, message);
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

} // namespace TrvTest

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#define TRV_TEST_APPLICATION QApplication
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
        TRV_TEST_APPLICATION app(argc, argv);                                                                          \
        TRV_TEST_KEEP_SCREENS();                                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return TrvTest::finish(QTest::qExec(&tc, argc, argv));                                                         \
    }
