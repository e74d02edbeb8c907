#pragma once

#include <QDeadlineTimer>
#include <QtTest>

namespace TrvTest {

// Runs the event loop until the predicate holds; false when guardMs passed first. The
// limit guards against a hung test; it is no timing assertion.
template <typename Predicate>
bool waitUntil(Predicate predicate, int guardMs = 60000)
{
    QDeadlineTimer deadline(guardMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace TrvTest
