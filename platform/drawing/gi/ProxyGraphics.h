#pragma once

// What proxy entities (records of classes this runtime does not make) can still
// show: the block a table-like record references, the lines of a multiline, the
// frame of an embedded object, else the graphics its application saved with it.

class OdDbProxyEntity;
class OdGiWorldDraw;
class OdDbObjectId;
class OdGeMatrix3d;

// Draws a block's entities under a transform (shared with block references);
// without points when withPoints is false.
void drawBlockEntities(OdGiWorldDraw* worldDraw, const OdDbObjectId& blockId, const OdGeMatrix3d& transform,
                       bool withPoints = true);

// Draws what the proxy can show; false when it shows nothing.
bool drawProxyEntity(OdGiWorldDraw* worldDraw, const OdDbProxyEntity* proxy);

// The saved graphics: a command list of curves, texts, traits and transforms.
// Draws what it can read; false when the data is not such a list (what was read
// up to a fault is drawn).
bool drawProxyGraphicsData(OdGiWorldDraw* worldDraw, const unsigned char* data, unsigned size);
