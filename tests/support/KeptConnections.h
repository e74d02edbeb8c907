#pragma once

#include "LocalService.h"

#include <QtGlobal>

// A running local service restarted (same address, state and tokens) so that it keeps idle
// connections for as long as given: on a busy machine the next request may come later than
// any keep-alive time a server has. Back to the service's usual time when it goes.
class KeptConnections
{
public:
    KeptConnections(corvela::localservice::LocalService& service, int seconds)
        : mService(service)
    {
        mStarted = restart(seconds);
    }
    ~KeptConnections()
    {
        if (!restart(2))
            qCritical("The local service did not start again: %s", mService.error().c_str());
    }
    KeptConnections(const KeptConnections&) = delete;
    KeptConnections& operator=(const KeptConnections&) = delete;

    // Whether the service is serving with the long keep-alive time (error() says why not).
    bool started() const { return mStarted; }

private:
    bool restart(int seconds)
    {
        mService.stop();
        mService.setKeepAliveSeconds(seconds);
        return mService.start();
    }

    corvela::localservice::LocalService& mService;
    bool mStarted = false;
};
