#pragma once

#include "dialogs/FrameDialog.h"

#include <array>

class QCheckBox;

// "捕捉设置": snapping on or off and the snap kinds, as a mask of the editor's
// snap-mode bits. Set snapOn and modes before the run; read them after OK.
class CSnapSettings : public Frame::FrameDialog
{
    Q_OBJECT
public:
    static constexpr int TemplateId = 321;
    static constexpr int KindCount = 9;

    struct Kind {
        int boxId;
        const char* text;
        unsigned bit;
    };
    static const std::array<Kind, KindCount>& kinds();

    explicit CSnapSettings(QWidget* parent = nullptr);

    int snapOn = 0;
    unsigned modes = 2;

    QCheckBox* snapBox() const { return m_snapBox; }
    QCheckBox* kindBox(int index) const { return m_boxes[static_cast<std::size_t>(index)]; }

public slots:
    void onSelectAll();
    void onClearAll();

protected:
    void onInitDialog() override;
    void doDataExchange(Frame::DataExchange& exchange) override;
    void onOk() override;

private:
    QCheckBox* m_snapBox = nullptr;
    std::array<QCheckBox*, KindCount> m_boxes{};
    std::array<int, KindCount> m_checks{};
};
