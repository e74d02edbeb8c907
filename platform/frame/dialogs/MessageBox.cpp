/*
 * Shows the program's modal message boxes, or hands them to a single process-wide recorder when
 * one exists. show() fills a MessageBoxRequest, using the application's name when the caption is
 * empty. It then either asks the recorder or builds a QMessageBox and maps its result to a
 * MessageBoxAnswer. A recorder registers itself in its constructor and unregisters in its
 * destructor.
 */
#include "dialogs/MessageBox.h"

#include "dialogs/StringTable.h"

#include <QMessageBox>

namespace Frame {

namespace {

MessageBoxRecorder*& activeRecorder()
{
    static MessageBoxRecorder* recorder = nullptr;
    return recorder;
}

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageBoxRecorder::MessageBoxRecorder()
{
    // Only one recorder at a time: debug builds stop on a second.
    Q_ASSERT(!activeRecorder());
    activeRecorder() = this;
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    // The check keeps a recorder that is not the registered one from clearing another's
    // registration.
    if (activeRecorder() == this)
        activeRecorder() = nullptr;
}

int MessageBoxRecorder::answer(const MessageBoxRequest& request)
{
    m_boxes.push_back(request);
    if (!m_answers.empty()) {
        const int next = m_answers.front();
        m_answers.pop_front();
        return next;
    }
    // With no queued answer, a Yes/No box gets AnswerYes and any other box gets AnswerOk.
    return request.buttons == MessageButtons::YesNo ? AnswerYes : AnswerOk;
}

int FrameMessageBox::show(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon,
                          MessageButtons buttons)
{
    MessageBoxRequest request;
    request.parent = parent;
    request.text = text;
    request.caption = caption.isEmpty() ? StringTable::text(StringTable::ApplicationName) : caption;
    request.icon = icon;
    request.buttons = buttons;
    if (MessageBoxRecorder* recorder = activeRecorder())
        return recorder->answer(request);

    // On the heap: the parent may be destroyed while the box runs, and takes it along.
    QPointer<QMessageBox> box = new QMessageBox(qtIcon(icon), request.caption, text, QMessageBox::NoButton, parent);
    if (buttons == MessageButtons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    const int result = box->exec();
    if (box)
        delete box.data();
    // Any result other than Yes, such as closing the box, counts as No.
    if (buttons == MessageButtons::YesNo)
        return result == QMessageBox::Yes ? AnswerYes : AnswerNo;
    return result == QMessageBox::Ok ? AnswerOk : AnswerCancel;
}

} // namespace Frame
