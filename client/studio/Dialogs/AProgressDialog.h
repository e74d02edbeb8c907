#pragma once

#include "Widgets/ZDialog.h"

class QLabel;
class QProgressBar;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

class ZLabel;

// A small modal dialog following one download. It closes itself with Accepted when the
// download completes or fails (isStatusOk tells which) and with Rejected when the user
// gives up.
class AProgressDialog : public ZDialog
{
    Q_OBJECT
public:
    explicit AProgressDialog(const QString& targetId, QWidget* parent = nullptr);
    ~AProgressDialog() override;

    QString getTargetId() const { return mTargetId; }
    void setPromptInfo(const QString& info);
    bool isStatusOk() const { return mStatusOk; }

public slots:
    // Reports for another download than this dialog's (when it has an id) are ignored.
    void setProgressWithId(const QString& id, bool statusOk, int progress);
    void setProgress(bool statusOk, int progress);

private:
    void setupForm();

    QLabel* mInfoLabel = nullptr;
    QProgressBar* mProgressBar = nullptr;
    ZLabel* mCancelButton = nullptr;
    QString mTargetId;
    bool mStatusOk = true;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
