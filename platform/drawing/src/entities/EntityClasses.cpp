#include "BuiltInClasses.h"

#include "OdDbCircle.h"

namespace DrawingRuntime {

void registerEntityClasses()
{
    // Parents first, as the registered chain needs them.
    OdRxClass* (*const records[])() = {
        &OdDbCircle::desc,
    };
    for (auto record : records)
        record();
}

} // namespace DrawingRuntime
