#include "ProxyGraphics.h"

bool drawProxyGraphics(OdGiWorldDraw*, const OdDbProxyData&)
{
    return false;
}
