/*
 * Turns a kernel object into one line of space-separated fields that starts with its class name,
 * so two objects compare equal as text only when every printed field matches. describeObject
 * checks each kernel class in turn with a separate cast, so an object collects the fields of every
 * checked class it belongs to, always in the same order. Ids are shown by handle, and points and
 * numbers go through DrawingTest's formatting.
 */
#pragma once

// Text pictures of the kernel's objects, every field included (the ones with no
// file form too), for comparing an object before and after undo, copying or
// filing.

#include "ExDbAxis.h"
#include "ExDbGrid.h"
#include "ExDbLevel.h"
#include "ExDbNode.h"
#include "ExDbProject.h"
#include "ExDbSection.h"
#include "ExDbSectionCalLine.h"
#include "ExDbSphere.h"
#include "ExDbStretch.h"
#include "ExDbWall.h"
#include "ExDbWallDef.h"
#include "KernelFixture.h"

#include <QStringList>

namespace KernelTest {

inline QString idText(const OdDbObjectId& id)
{
    // A null id prints as null and any other as its handle in ASCII, so ids are compared by
    // handle.
    return id.isNull() ? QStringLiteral("null") : id.getHandle().ascii().toQString();
}

inline QString idsText(const std::vector<OdDbObjectId>& ids)
{
    // The handles are joined by spaces inside brackets: ids with handles 1A and 2B give "[1A 2B]",
    // and an empty list gives "[]".
    QStringList parts;
    for (const OdDbObjectId& id : ids)
        parts << idText(id);
    return "[" + parts.join(' ') + "]";
}

inline QString vectorText(const OdGeVector3d& v)
{
    // Copies the components into a point so the vector uses the point format.
    return DrawingTest::point(OdGePoint3d(v.x, v.y, v.z));
}

// The fields of any kernel object by its class.
inline QString describeObject(const OdDbObject* object)
{
    QStringList f;
    f << object->isA()->name().toQString();
    // Each check is a separate if, not an else-if, so an object belonging to several checked
    // classes gets every matching group of fields.
    if (const ExDbObject* o = dynamic_cast<const ExDbObject*>(object))
        f << "name=" + o->getName().toQString();
    if (const ExDbEntity* e = dynamic_cast<const ExDbEntity*>(object))
        f << "name=" + e->getName().toQString();
    if (const OdDbEntity* e = dynamic_cast<const OdDbEntity*>(object))
        f << QString("colour=%1").arg(e->colorIndex());
    if (const ExDbProject* p = dynamic_cast<const ExDbProject*>(object)) {
        std::vector<OdDbObjectId> levels;
        // Levels are read by index from 0 to GetLevelCnt() - 1, so a count of 0 prints
        // "levels=[]".
        for (int i = 0; i < p->GetLevelCnt(); ++i)
            levels.push_back(p->GetLevelId(i));
        f << "levels=" + idsText(levels) << "sections=" + idsText(p->sectionIds());
    }
    if (const ExDbLevel* l = dynamic_cast<const ExDbLevel*>(object)) {
        OdString name;
        OdInt32 value = 0;
        double real = 0;
        // Get fills name, value and real; only value and real are printed.
        l->Get(name, value, real);
        std::vector<OdDbObjectId> subs;
        for (int i = 0; i < l->getSubLevelCount(); ++i)
            subs.push_back(l->getSubLevel(i));
        f << QString("value=%1 real=%2").arg(value).arg(DrawingTest::number(real)) << "parent=" + idText(l->parentId())
          << "subs=" + idsText(subs) << "elements=" + idsText(const_cast<ExDbLevel*>(l)->getElementVec());
    }
    if (const ExDbSection* s = dynamic_cast<const ExDbSection*>(object)) {
        ExDbSection* m = const_cast<ExDbSection*>(s);
        f << "base=" + idText(s->getBase()) << "boundary=" + idsText(m->getBoundary())
          << "edges=" + idsText(m->getCalEdge());
    }
    if (const ExDbSectionCalLine* c = dynamic_cast<const ExDbSectionCalLine*>(object))
        f << "polyline=" + idText(c->get());
    if (const ExDbAxis* a = dynamic_cast<const ExDbAxis*>(object))
        f << "j1=" + idText(a->j1()) << "j2=" + idText(a->j2()) << QString("circle=%1").arg(a->isCircle());
    if (const ExDbGrid* g = dynamic_cast<const ExDbGrid*>(object))
        f << "j1=" + DrawingTest::point(g->j1()) << "j2=" + DrawingTest::point(g->j2());
    if (const ExDbNode* n = dynamic_cast<const ExDbNode*>(object))
        f << "position=" + DrawingTest::point(n->position());
    if (const ExDbStretch* s = dynamic_cast<const ExDbStretch*>(object)) {
        ExDbStretch* m = const_cast<ExDbStretch*>(s);
        QStringList points;
        for (const OdGePoint3d& p : m->section())
            points << DrawingTest::point(p);
        f << "start=" + DrawingTest::point(s->start()) << "end=" + DrawingTest::point(s->end())
          << "up=" + vectorText(s->yAxis()) << "section=" + idText(s->sectionId()) << "points=" + points.join(' ');
    }
    if (const ExDbSphere* s = dynamic_cast<const ExDbSphere*>(object))
        f << "center=" + DrawingTest::point(s->center()) << "radius=" + DrawingTest::number(s->radius());
    if (const ExDbWall* w = dynamic_cast<const ExDbWall*>(object)) {
        OdInt32 v[8];
        // Get fills eight integers, which are printed after wall= in the order Get returns them,
        // separated by commas.
        w->Get(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        f << QString("wall=%1,%2,%3,%4,%5,%6,%7,%8").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(v[4]).arg(v[5])
                 .arg(v[6]).arg(v[7]);
    }
    if (const ExDbWallDef* w = dynamic_cast<const ExDbWallDef*>(object)) {
        OdInt32 v[3];
        w->Get(v[0], v[1], v[2]);
        f << QString("walldef=%1,%2,%3").arg(v[0]).arg(v[1]).arg(v[2]);
    }
    // The fields are joined by single spaces in the order they were added.
    return f.join(' ');
}

} // namespace KernelTest
