#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <vector>

namespace Frame {

// The answers of a message box, numbered as the program compares them.
enum MessageBoxAnswer : int {
    AnswerOk = 1,
    AnswerCancel = 2,
    AnswerYes = 6,
    AnswerNo = 7,
};

enum class MessageIcon { None, Exclamation, Stop, Information };
enum class MessageButtons { Ok, YesNo };

struct MessageBoxRequest
{
    QPointer<QWidget> parent;
    QString text;
    QString caption; // as shown: the application's name when the caller gave none
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

// A modal message box. Returns one of MessageBoxAnswer. An empty caption shows the
// application's name. While a MessageBoxRecorder exists nothing is shown: the box is
// recorded and answered by the recorder.
class FrameMessageBox
{
public:
    static int show(QWidget* parent, const QString& text, const QString& caption = QString(),
                    MessageIcon icon = MessageIcon::None, MessageButtons buttons = MessageButtons::Ok);
};

// Catches the message boxes of its lifetime (UI thread; at most one at a time). Each box
// is answered with the next queued answer, else OK, or Yes for a Yes/No box.
class MessageBoxRecorder
{
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void queueAnswer(int answer) { m_answers.push_back(answer); }
    const std::vector<MessageBoxRequest>& boxes() const { return m_boxes; }
    void clear() { m_boxes.clear(); }

private:
    friend class FrameMessageBox;
    int answer(const MessageBoxRequest& request);

    std::vector<MessageBoxRequest> m_boxes;
    std::deque<int> m_answers;
};

} // namespace Frame
