// Run-time classes of the command and input interfaces, and their default
// operations.

#include "OdDbCommandContext.h"
#include "OdDbUserIO.h"
#include "OdEdBaseIO.h"
#include "OdEdCommand.h"
#include "OdEdCommandContext.h"
#include "OdEdCommandStack.h"
#include "OdEdExceptions.h"
#include "OdEdFunctionIO.h"
#include "OdEdInputTracker.h"
#include "OdEdLispModule.h"
#include "OdEdUserIO.h"

// Each class is registered as abstract under the parent named beside it; isKindOf and cast follow
// these pairs, as getFilePath below does for string trackers.
DRX_DEFINE_ABSTRACT(OdEdCommand, OdRxObject)
DRX_DEFINE_ABSTRACT(OdEdCommandStack, OdRxObject)
DRX_DEFINE_ABSTRACT(OdEdCommandContext, OdRxObject)
DRX_DEFINE_ABSTRACT(OdDbCommandContext, OdEdCommandContext)
DRX_DEFINE_ABSTRACT(OdEdBaseIO, OdRxObject)
DRX_DEFINE_ABSTRACT(OdEdUserIO, OdRxObject)
DRX_DEFINE_ABSTRACT(OdDbUserIO, OdEdUserIO)
DRX_DEFINE_ABSTRACT(OdEdFunctionIO, OdRxObject)
DRX_DEFINE_ABSTRACT(OdEdInputTracker, OdRxObject)
DRX_DEFINE_ABSTRACT(OdEdPointTracker, OdEdInputTracker)
DRX_DEFINE_ABSTRACT(OdEdPointDefTracker, OdEdPointTracker)
DRX_DEFINE_ABSTRACT(OdEdStringTracker, OdEdInputTracker)
DRX_DEFINE_ABSTRACT(OdEdRealTracker, OdEdInputTracker)
DRX_DEFINE_ABSTRACT(OdEdSSetTracker, OdEdInputTracker)
DRX_DEFINE_ABSTRACT(OdEdLispModule, OdRxModule)

OdUInt32 OdEdBaseIO::getKeyState()
{
    // Default for inputs that track no keys: no key bits are ever reported.
    return 0;
}

// Default for inputs without point entry: whatever is typed at the prompt is thrown as
// OdEdOtherInput, so a caller that handles only cancels ends there, and one that catches
// OdEdOtherInput reads the text from string().
OdGePoint3d OdEdBaseIO::getPoint(const OdString& prompt, int options, OdEdPointTracker*)
{
    throw OdEdOtherInput(getString(prompt, options, nullptr));
}

// Caption, extension and filter play no part here: the file name becomes getString's default, and
// only a tracker that isKindOf OdEdStringTracker is passed on; one of another kind, a point
// tracker say, is dropped, and the isKindOf test is what lets the static_cast stand.
OdString OdEdUserIO::getFilePath(const OdString& prompt, int options, const OdString&, const OdString&,
                                 const OdString& fileName, const OdString&, const OdString& keywords,
                                 OdEdInputTracker* tracker)
{
    OdEdStringTracker* stringTracker = nullptr;
    if (tracker && tracker->isKindOf(OdEdStringTracker::desc()))
        stringTracker = static_cast<OdEdStringTracker*>(tracker);
    return getString(prompt, options, fileName, keywords, stringTracker);
}
