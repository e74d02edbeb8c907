#include "MainFrameBase.h"

#include <QCloseEvent>

namespace Frame {

MainFrameBase::MainFrameBase(QWidget* parent) : QMainWindow(parent) {}

MainFrameBase::~MainFrameBase()
{
    if (!m_closing) {
        m_closing = true;
        emit closing();
    }
}

void MainFrameBase::closeEvent(QCloseEvent* event)
{
    if (!canClose()) {
        event->ignore();
        return;
    }
    event->accept();
    if (!m_closing) {
        m_closing = true;
        emit closing();
    }
}

} // namespace Frame
