#pragma once

// A stand-in for a desktop command (xdg-open, ...) put first on PATH. Each run appends
// its arguments, one per line, to "<folder>/<name>.calls", followed by a line "--".

#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtTest>

namespace TrvTest {

class CommandStandIn
{
public:
    // Installs the stand-in into folder (created when missing) and puts that folder first
    // on PATH; the destructor restores PATH.
    CommandStandIn(const QString& folder, const QString& name)
        : m_record(folder + QLatin1Char('/') + name + QStringLiteral(".calls")), m_savedPath(qgetenv("PATH"))
    {
        QDir().mkpath(folder);
        m_script = folder + QLatin1Char('/') + name;
        m_ok = writeScript(0);
        QFile::remove(m_record);
        qputenv("PATH", QFile::encodeName(folder) + ':' + m_savedPath);
    }
    ~CommandStandIn() { qputenv("PATH", m_savedPath); }
    CommandStandIn(const CommandStandIn&) = delete;
    CommandStandIn& operator=(const CommandStandIn&) = delete;

    bool isValid() const { return m_ok; }

    // Forgets the runs so far (each run keeps only its own arguments).
    void clearCalls() { QFile::remove(m_record); }

    // The status each later run ends with (0 at first), as a command that failed would.
    bool setExitStatus(int status) { return writeScript(status); }

    // The argument lists of the runs so far.
    QList<QStringList> calls() const
    {
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QStringList> runs;
        QStringList current;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line == QLatin1String("--")) {
                runs.append(current);
                current.clear();
            } else if (!line.isEmpty()) {
                current.append(line);
            }
        }
        return runs;
    }

    // Waits (bounded) until the stand-in ran count times.
    bool waitForCalls(int count, int guardMs = 60000) const
    {
        return waitUntil([&] { return calls().size() >= count; }, guardMs);
    }

private:
    bool writeScript(int exitStatus)
    {
        // Written aside and renamed over: a run that starts meanwhile reads a whole script.
        QFile script(m_script + QStringLiteral(".new"));
        bool ok = script.open(QIODevice::WriteOnly | QIODevice::Truncate);
        script.write("#!/bin/sh\n"
                     "record=\"$0.calls\"\n"
                     "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --; } >> \"$record.tmp\"\n"
                     "mv \"$record.tmp\" \"$record\"\n"
                     "exit " + QByteArray::number(exitStatus) + "\n");
        script.close();
        ok = ok && script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::remove(m_script);
        return ok && script.rename(m_script);
    }

    QString m_script;
    QString m_record;
    QByteArray m_savedPath;
    bool m_ok = false;
};

} // namespace TrvTest
