#pragma once

// A command input stream that answers from a script: a point (after moving the
// tracker through some points first, when asked), a typed line, the stream's own empty
// input (the right button) or a cancel. An empty script cancels, so a test that asks
// more than it scripted ends instead of waiting. It records every prompt with its
// options and tracker, and every text put.

#include "OdEdBaseIO.h"
#include "OdEdExceptions.h"
#include "OdEdInputTracker.h"
#include "OdError.h"
#include "OdGePoint3d.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace CommandsTest {

struct Answer {
    enum class Kind { Point, Line, Empty, Cancel };
    Kind kind = Kind::Cancel;
    OdGePoint3d point;
    QString line;
    // Handed to the point tracker before the answer, in order.
    std::vector<OdGePoint3d> moves;

    static Answer pointAt(const OdGePoint3d& p, std::vector<OdGePoint3d> moves = {})
    {
        Answer a;
        a.kind = Kind::Point;
        a.point = p;
        a.moves = std::move(moves);
        return a;
    }
    static Answer typed(const QString& text, std::vector<OdGePoint3d> moves = {})
    {
        Answer a;
        a.kind = Kind::Line;
        a.line = text;
        a.moves = std::move(moves);
        return a;
    }
    static Answer empty()
    {
        Answer a;
        a.kind = Kind::Empty;
        return a;
    }
    static Answer cancel() { return Answer(); }
};

struct Prompt {
    QString text;
    int options = 0;
    OdEdInputTracker* tracker = nullptr;
    bool forPoint = false;
};

class ScriptedIO : public OdEdBaseIO {
public:
    std::deque<Answer> script;
    std::vector<Prompt> prompts;
    // Every text put, in order (errors too: the context puts them as texts).
    QStringList texts;
    // Shown the point tracker after the moves, before the answer.
    std::function<void(OdEdPointTracker*)> seeTracker;
    // Raised at that prompt (counted from 0) instead of answering.
    int failAt = -1;

    void addRef() override {}
    void release() override {}
    long numRefs() const override { return 1; }

    ScriptedIO& operator<<(const Answer& answer)
    {
        script.push_back(answer);
        return *this;
    }
    ScriptedIO& operator<<(const char* line)
    {
        script.push_back(Answer::typed(QString::fromUtf8(line)));
        return *this;
    }
    void reset()
    {
        seeTracker = nullptr;
        failAt = -1;
        script.clear();
        prompts.clear();
        texts.clear();
    }
    QStringList promptTexts() const
    {
        QStringList list;
        for (const Prompt& p : prompts)
            list << p.text;
        return list;
    }
    // The texts put, without the empty ones.
    QStringList messages() const
    {
        QStringList list;
        for (const QString& t : texts)
            if (!t.isEmpty())
                list << t;
        return list;
    }

    OdString getString(const OdString& prompt, int options, OdEdStringTracker* tracker) override
    {
        prompts.push_back(Prompt{prompt.toQString(), options, tracker, false});
        const Answer answer = next();
        switch (answer.kind) {
        case Answer::Kind::Line:
            if (tracker)
                tracker->setValue(OdString(answer.line));
            return OdString(answer.line);
        case Answer::Kind::Empty:
            return OdString();
        case Answer::Kind::Point:
            return OdString(QStringLiteral("%1,%2,%3").arg(answer.point.x).arg(answer.point.y).arg(answer.point.z));
        case Answer::Kind::Cancel:
            break;
        }
        throw OdEdCancel();
    }

    OdGePoint3d getPoint(const OdString& prompt, int options, OdEdPointTracker* tracker) override
    {
        prompts.push_back(Prompt{prompt.toQString(), options, tracker, true});
        if (int(prompts.size()) - 1 == failAt)
            throw OdError(eInvalidInput);
        const Answer answer = next();
        if (tracker)
            for (const OdGePoint3d& move : answer.moves)
                tracker->setValue(move);
        if (tracker && seeTracker)
            seeTracker(tracker);
        switch (answer.kind) {
        case Answer::Kind::Point:
            return answer.point;
        case Answer::Kind::Line:
            throw OdEdOtherInput(OdString(answer.line));
        case Answer::Kind::Empty:
            throw OdEdEmptyInput();
        case Answer::Kind::Cancel:
            break;
        }
        throw OdEdCancel();
    }

    void putString(const OdString& text) override { texts << text.toQString(); }

private:
    Answer next()
    {
        if (script.empty())
            return Answer::cancel();
        Answer answer = script.front();
        script.pop_front();
        return answer;
    }
};

} // namespace CommandsTest
