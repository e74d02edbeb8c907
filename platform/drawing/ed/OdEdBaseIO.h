#pragma once

// The command input stream of a document: shows prompts and texts, and returns
// what the user typed or picked. It answers a point prompt with a point, or by
// throwing OdEdOtherInput with a typed line (empty for a bare Enter or Esc),
// OdEdEmptyInput or OdEdCancel.

#include "OdEdInputTracker.h"
#include "OdGePoint3d.h"
#include "OdPlatform.h"
#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdString.h"

class OdEdBaseIO : public OdRxObject
{
    DRX_DECLARE_MEMBERS(OdEdBaseIO);

public:
    // Bits of getKeyState.
    enum KeyState : OdUInt32 {
        kShiftIsDown = 4,
        kControlIsDown = 8,
    };

    // A typed line, without its line end.
    virtual OdString getString(const OdString& prompt, int options = 0, OdEdStringTracker* tracker = nullptr) = 0;
    virtual void putString(const OdString& text) = 0;
    virtual OdUInt32 getKeyState();
    // A stream that cannot pick points hands the typed line on as OdEdOtherInput.
    virtual OdGePoint3d getPoint(const OdString& prompt, int options = 0, OdEdPointTracker* tracker = nullptr);
};

using OdEdBaseIOPtr = OdSmartPtr<OdEdBaseIO>;
