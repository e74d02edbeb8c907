#pragma once

// Writes a whole database as DXF 2018 text in UTF-8: header, CLASSES for the
// registered classes of applications, tables, blocks, entities, objects (proxies as
// they were read) and the preview picture.

#include "OdDbDatabase.h"
#include "OdStreamBuf.h"

void odDbWriteDxf(OdDbDatabase* database, OdStreamBuf* stream);
// Writes the file whole or not at all.
void odDbWriteDxf(OdDbDatabase* database, const OdString& fileName);
