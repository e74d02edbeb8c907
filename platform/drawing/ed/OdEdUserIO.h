#pragma once

// The value input of a command: texts, numbers, keywords and colours, each from a
// prompt with options, an optional default and an optional keyword string
// (blank-separated keywords). What is not a value arrives as an exception of
// OdEdExceptions.h.

#include "OdEdInputTracker.h"
#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdString.h"

#include <memory>

class OdCmColor;

class OdEdUserIO : public OdRxObject
{
    DRX_DECLARE_MEMBERS(OdEdUserIO);

public:
    // Option bits that every value input understands.
    enum CommonInputOptions : int {
        kInpThrowEmpty = static_cast<int>(0x80000000u), // empty input raises OdEdEmptyInput
        kInpThrowOther = 0x40000000,                    // unparsable text raises OdEdOtherInput
    };
    // Option bits of getString.
    enum StringInputOptions : int {
        kInpNonEmpty = 0x2, // an empty answer is refused and asked again
    };

    // The index of the chosen keyword; a negative default means none.
    virtual int getKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex = -1,
                           int options = 0, OdEdInputTracker* tracker = nullptr) = 0;
    virtual int getInt(const OdString& prompt, int options = 0, int defaultValue = 0,
                       const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) = 0;
    virtual double getReal(const OdString& prompt, int options = 0, double defaultValue = 0.0,
                           const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) = 0;
    virtual OdString getString(const OdString& prompt, int options = 0, const OdString& defaultValue = OdString(),
                               const OdString& keywords = OdString(), OdEdStringTracker* tracker = nullptr) = 0;
    virtual void putString(const OdString& text) = 0;
    // A colour in one of the notations the units formatter parses; null when
    // the input gave no full colour.
    virtual std::shared_ptr<OdCmColor> getColor(const OdString& prompt, int options = 0,
                                                const OdCmColor* defaultValue = nullptr,
                                                const OdString& keywords = OdString(),
                                                OdEdInputTracker* tracker = nullptr) = 0;
    // The command-line form: the path typed at the prompt (the file name is the
    // default). Inputs that can show a file dialog override it.
    virtual OdString getFilePath(const OdString& prompt, int options = 0, const OdString& dialogCaption = OdString(),
                                 const OdString& defaultExtension = OdString(), const OdString& fileName = OdString(),
                                 const OdString& filter = OdString(), const OdString& keywords = OdString(),
                                 OdEdInputTracker* tracker = nullptr);
    virtual void putError(const OdString& text) = 0;
};

using OdEdUserIOPtr = OdSmartPtr<OdEdUserIO>;
