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
        QFile script(folder + QLatin1Char('/') + name);
        m_ok = script.open(QIODevice::WriteOnly | QIODevice::Truncate);
        script.write("#!/bin/sh\n"
                     "record=\"$0.calls\"\n"
                     "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --; } >> \"$record.tmp\"\n"
                     "mv \"$record.tmp\" \"$record\"\n");
        script.close();
        m_ok = m_ok
            && script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::remove(m_record);
        qputenv("PATH", QFile::encodeName(folder) + ':' + m_savedPath);
    }
    ~CommandStandIn() { qputenv("PATH", m_savedPath); }
    CommandStandIn(const CommandStandIn&) = delete;
    CommandStandIn& operator=(const CommandStandIn&) = delete;

    bool isValid() const { return m_ok; }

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
    QString m_record;
    QByteArray m_savedPath;
    bool m_ok = false;
};

} // namespace TrvTest
