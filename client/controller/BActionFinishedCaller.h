#pragma once

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <type_traits>

namespace Brevik {
namespace Pav {
namespace TRVController {

class BReplyHandlerBase;

// The requester's side of a reply: which object to call back, and with what.
class BActionFinishedCallerBase {
public:
    virtual ~BActionFinishedCallerBase() = default;
    virtual void callFinished(BReplyHandlerBase* handler) = 0;
    virtual void callDownloadProgress(qint64 bytesDone, qint64 bytesTotal) = 0;
    virtual void callUploadProgress(qint64 bytesDone, qint64 bytesTotal) = 0;
};

// The target is watched when it is a QObject: a reply that finishes after its requester
// was deleted (logout, shutdown) must not call into freed memory.
template <typename T>
class BActionFinishedCaller : public BActionFinishedCallerBase {
public:
    using FinishedMember = void (T::*)(BReplyHandlerBase*);
    using ProgressMember = void (T::*)(qint64, qint64);

    BActionFinishedCaller(T* target, FinishedMember finished)
        : mTarget(target)
        , mFinished(finished)
    {
        if constexpr (std::is_base_of<QObject, T>::value)
            mGuard = target;
    }

    void setDownloadProgressMember(ProgressMember member) { mDownloadProgress = member; }
    void setUploadProgressMember(ProgressMember member) { mUploadProgress = member; }

    void callFinished(BReplyHandlerBase* handler) override
    {
        if (alive() && mFinished && handler)
            (mTarget->*mFinished)(handler);
    }

    void callDownloadProgress(qint64 bytesDone, qint64 bytesTotal) override
    {
        if (alive() && mDownloadProgress)
            (mTarget->*mDownloadProgress)(bytesDone, bytesTotal);
    }

    void callUploadProgress(qint64 bytesDone, qint64 bytesTotal) override
    {
        if (alive() && mUploadProgress)
            (mTarget->*mUploadProgress)(bytesDone, bytesTotal);
    }

private:
    bool alive() const
    {
        if constexpr (std::is_base_of<QObject, T>::value)
            return mTarget && !mGuard.isNull();
        return mTarget != nullptr;
    }

    T* mTarget = nullptr;
    QPointer<QObject> mGuard;
    FinishedMember mFinished = nullptr;
    ProgressMember mDownloadProgress = nullptr;
    ProgressMember mUploadProgress = nullptr;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
