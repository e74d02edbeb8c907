/*
 * Writes the header object's fields to a DWG filer and reads them back, each after the base
 * object's own fields. Reading must mirror writing field for field: adding, removing or reordering
 * a field in one method without the other shifts every value that follows. A date is stored as a
 * validity flag, followed by its Julian day and milliseconds past midnight only when it is valid.
 * originalVersion and preview are never written.
 */
#include "DatabaseHeader.h"

namespace DrawingRuntime {

DRX_DEFINE_DB_CLASS(DatabaseHeader, OdDbObject, OD_T(""))

namespace {

void writeDate(OdDbDwgFiler* filer, const OdDbDate& date)
{
    // An invalid date costs one boolean, and readDate then leaves a default OdDbDate.
    filer->wrBool(date.isValid());
    if (date.isValid()) {
        filer->wrInt32(date.julianDay());
        filer->wrInt32(date.msecsPastMidnight());
    }
}

OdDbDate readDate(OdDbDwgFiler* filer)
{
    OdDbDate date;
    if (filer->rdBool()) {
        const OdInt32 day = filer->rdInt32();
        const OdInt32 msecs = filer->rdInt32();
        date.setJulianDate(day, msecs);
    }
    return date;
}

} // namespace

void DatabaseHeader::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbObject::dwgOutFields(filer);
    filer->wrBool(tileMode);
    filer->wrHardPointerId(clayer);
    // The colour travels as its packed 32-bit value, cast to signed for wrInt32 and back to
    // unsigned when read.
    filer->wrInt32(static_cast<OdInt32>(cecolor.color()));
    filer->wrHardPointerId(celtype);
    filer->wrDouble(celtscale);
    filer->wrInt16(celweight);
    filer->wrDouble(ltscale);
    filer->wrBool(psltscale);
    filer->wrPoint3d(extmin);
    filer->wrPoint3d(extmax);
    filer->wrPoint2d(limmin);
    filer->wrPoint2d(limmax);
    filer->wrBool(limcheck);
    filer->wrDouble(angbase);
    filer->wrDouble(textsize);
    filer->wrHardPointerId(textstyle);
    filer->wrInt16(pdmode);
    filer->wrDouble(pdsize);
    filer->wrBool(lwdisplay);
    filer->wrInt32(codePage);
    // Written as the enum's value in 16 bits; the reader maps zero to kEnglish and any other value
    // to kMetric.
    filer->wrInt16(static_cast<OdInt16>(measurement));
    filer->wrBool(pstylemode);
    filer->wrPoint3d(insbase);
    writeDate(filer, tdcreate);
    writeDate(filer, tdupdate);
    writeDate(filer, tducreate);
    writeDate(filer, tduupdate);
    filer->wrSoftPointerId(currentLayout);
    filer->wrSoftPointerId(paperSpaceBlock);
    // The count comes first so the reader knows how many entries follow; each entry is its name,
    // its planar flag and its value chain, in that order.
    filer->wrCount(static_cast<OdUInt32>(otherVariables.size()));
    for (const OtherVariable& variable : otherVariables) {
        filer->wrString(variable.name);
        filer->wrBool(variable.planar);
        filer->wrResBuf(variable.values.get());
    }
}

OdResult DatabaseHeader::dwgInFields(OdDbDwgFiler* filer)
{
    // When the base object's fields fail, the header returns before changing any of its own
    // fields.
    const OdResult base = OdDbObject::dwgInFields(filer);
    if (base != eOk)
        return base;
    tileMode = filer->rdBool();
    clayer = filer->rdHardPointerId();
    cecolor.setColor(static_cast<OdUInt32>(filer->rdInt32()));
    celtype = filer->rdHardPointerId();
    celtscale = filer->rdDouble();
    celweight = static_cast<OdDb::LineWeight>(filer->rdInt16());
    ltscale = filer->rdDouble();
    psltscale = filer->rdBool();
    extmin = filer->rdPoint3d();
    extmax = filer->rdPoint3d();
    limmin = filer->rdPoint2d();
    limmax = filer->rdPoint2d();
    limcheck = filer->rdBool();
    angbase = filer->rdDouble();
    textsize = filer->rdDouble();
    textstyle = filer->rdHardPointerId();
    pdmode = filer->rdInt16();
    pdsize = filer->rdDouble();
    lwdisplay = filer->rdBool();
    codePage = filer->rdInt32();
    measurement = filer->rdInt16() ? OdDb::kMetric : OdDb::kEnglish;
    pstylemode = filer->rdBool();
    insbase = filer->rdPoint3d();
    tdcreate = readDate(filer);
    tdupdate = readDate(filer);
    tducreate = readDate(filer);
    tduupdate = readDate(filer);
    currentLayout = filer->rdSoftPointerId();
    paperSpaceBlock = filer->rdSoftPointerId();
    // The entries go into a new vector, which replaces otherVariables only after every entry is
    // read, so a read that throws midway leaves the old list in place.
    const OdUInt32 count = filer->rdCount(8);
    std::vector<OtherVariable> variables(count);
    for (OtherVariable& variable : variables) {
        variable.name = filer->rdString();
        variable.planar = filer->rdBool();
        variable.values = filer->rdResBuf();
    }
    otherVariables = std::move(variables);
    return eOk;
}

} // namespace DrawingRuntime
