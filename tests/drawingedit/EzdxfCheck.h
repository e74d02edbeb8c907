/*
 * Runs the Python checker named by EZDXF_CHECK with the given arguments, waits up to two minutes,
 * and parses its standard output as a JSON object. A timeout, a crash, a nonzero exit or output
 * that is not a JSON object yields an empty object, so a caller's key and value checks fail
 * instead of hanging.
 */
#pragma once

// Runs tests/drawingedit/ezdxf_check.py with /usr/bin/python3 and hands back what
// it printed as JSON.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QtTest>

namespace DrawingTest {

inline QJsonObject ezdxfCheck(const QStringList& arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(EZDXF_CHECK)} + arguments);
    if (!python.waitForFinished(120000)) {
        python.kill();
        qWarning("ezdxf_check.py did not finish");
        return {};
    }
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        qWarning("ezdxf_check.py failed: %s", python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace DrawingTest
