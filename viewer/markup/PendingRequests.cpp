// Stand-ins of the service requests until they are merged.
#include "SketvonDoc.h"
#include "TagCommands.h"

bool CSketvonDoc::RunRequest(CCallBack*) { return false; }
bool CSketvonDoc::PostMarkup() { return false; }
bool CSketvonDoc::RequestDeleteMarkup(const std::string&) { return false; }
OdDbObjectId buildTextTag(OdDbDatabase*, const OdGePoint3d&, const std::string&) { return OdDbObjectId(); }
