/*
 * Holds the snap settings dialog: a switch and one check box per row of the kinds table, which
 * edit snapOn and the mask in modes. onInitDialog turns the mask into one check per kind.
 * doDataExchange pairs those checks and snapOn with the boxes. onOk rebuilds the mask from the
 * checks, and only after the exchange succeeded.
 */
#include "SnapSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

const std::array<CSnapSettings::Kind, CSnapSettings::KindCount>& CSnapSettings::kinds()
{
    // Row i is kind i everywhere: box i, m_checks[i] and grid cell (i / 3, i % 3). Each row holds
    // the box's numeric id, its label and its mask bit.
    static const std::array<Kind, KindCount> table{{
        {1004, "端点", 0x002},
        {1005, "中点", 0x004},
        {1006, "圆心", 0x008},
        {1007, "节点", 0x010},
        {1008, "1/4点", 0x020},
        {1009, "交点", 0x040},
        {1010, "垂足", 0x100},
        {1011, "切点", 0x200},
        {1012, "最近点", 0x400},
    }};
    return table;
}

CSnapSettings::CSnapSettings(QWidget* parent) : Frame::FrameDialog(parent)
{
    setWindowTitle(QStringLiteral("捕捉设置"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    auto* layout = new QVBoxLayout(this);
    m_snapBox = new QCheckBox(QStringLiteral("允许捕捉"), this);
    m_snapBox->setObjectName(QStringLiteral("check1003"));
    layout->addWidget(m_snapBox);

    auto* group = new QGroupBox(QStringLiteral("捕捉模式"), this);
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < KindCount; ++i) {
        const Kind& kind = kinds()[static_cast<std::size_t>(i)];
        auto* box = new QCheckBox(QString::fromUtf8(kind.text), group);
        // The object name carries the box id, for example check1004 for the first kind, as the
        // switch carries check1003.
        box->setObjectName(QStringLiteral("check%1").arg(kind.boxId));
        m_boxes[static_cast<std::size_t>(i)] = box;
        grid->addWidget(box, i / 3, i % 3);
    }
    layout->addWidget(group);

    auto* row = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("全选"), this);
    all->setObjectName(QStringLiteral("button1013"));
    // Without auto-default, the button does not become the dialog's default when it has focus, so
    // Enter does not press it.
    all->setAutoDefault(false);
    auto* none = new QPushButton(QStringLiteral("全消"), this);
    none->setObjectName(QStringLiteral("button1014"));
    none->setAutoDefault(false);
    connect(all, &QPushButton::clicked, this, &CSnapSettings::onSelectAll);
    connect(none, &QPushButton::clicked, this, &CSnapSettings::onClearAll);
    row->addWidget(all);
    row->addWidget(none);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(createOkCancelButtons());
    setMinimumWidth(mapDialogRect(QRect(0, 0, 200, 0)).width());
}

void CSnapSettings::onInitDialog()
{
    // The mask becomes one check per kind before the base initialisation runs. For example, modes
    // 0x00A checks the first and third kinds and clears the rest.
    for (std::size_t i = 0; i < m_checks.size(); ++i)
        m_checks[i] = (modes & kinds()[i].bit) != 0 ? 1 : 0;
    FrameDialog::onInitDialog();
}

void CSnapSettings::doDataExchange(Frame::DataExchange& exchange)
{
    exchange.check(m_snapBox, snapOn);
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        exchange.check(m_boxes[i], m_checks[i]);
}

void CSnapSettings::onSelectAll()
{
    for (QCheckBox* box : m_boxes)
        box->setChecked(true);
}

void CSnapSettings::onClearAll()
{
    for (QCheckBox* box : m_boxes)
        box->setChecked(false);
}

void CSnapSettings::onOk()
{
    // A failed exchange leaves modes unchanged and the dialog open.
    if (!updateData(true))
        return;
    // Only the kinds the dialog shows survive: other bits of the mask are dropped.
    unsigned result = 0;
    for (std::size_t i = 0; i < m_checks.size(); ++i) {
        if (m_checks[i] != 0)
            result |= kinds()[i].bit;
    }
    modes = result;
    endDialog(ResultOk);
}
