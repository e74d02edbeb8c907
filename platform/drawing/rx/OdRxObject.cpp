/*
 * Base behaviour of runtime objects: the class record, checked lookup and cloning. queryX walks
 * the registered class chain from isA and answers either the object itself or a protocol
 * extension. x, the smart pointer's checked casts and clone all rely on it.
 */
#include "OdRxObject.h"

#include "OdRxClass.h"

OdRxObject::~OdRxObject() = default;

long OdRxObject::numRefs() const
{
    // The base reports one reference; counting subclasses override this.
    return 1;
}

OdRxClass* OdRxObject::desc()
{
    static OdRxClass* const record = newOdRxClass(OdString(OD_T("OdRxObject")), nullptr);
    return record;
}

OdRxClass* OdRxObject::isA() const
{
    return OdRxObject::desc();
}

OdRxObjectPtr OdRxObject::cast(const OdRxObject* object)
{
    return OdRxObjectPtr(object);
}

OdRxObject* OdRxObject::queryX(const OdRxClass* protocolClass) const
{
    if (!protocolClass)
        return nullptr;
    // The registered chain decides, not the C++ bases: a class registered under a
    // grandparent is no kind of the parent in between.
    for (const OdRxClass* level = isA(); level; level = level->myParent()) {
        if (level == protocolClass) {
            OdRxObject* self = const_cast<OdRxObject*>(this);
            // The caller owns the reference added here, just as with the detached extension below.
            self->addRef();
            return self;
        }
        // At each level, an extension for the asked class is tried before moving on to the parent.
        OdRxObjectPtr extension = level->getX(protocolClass);
        if (!extension.isNull())
            return extension.detach();
    }
    return nullptr;
}

OdRxObjectPtr OdRxObject::x(const OdRxClass* protocolClass) const
{
    OdRxObject* found = queryX(protocolClass);
    if (!found)
        throw OdError_NotThatKindOfClass(isA(), protocolClass);
    // Attaches the reference queryX added, so the count is not raised again.
    return OdRxObjectPtr(found, kOdRxObjAttach);
}

bool OdRxObject::isKindOf(const OdRxClass* someClass) const
{
    const OdRxClass* own = isA();
    return own && own->isDerivedFrom(someClass);
}

void OdRxObject::copyFrom(const OdRxObject* source)
{
    // A null source is accepted, and so is a source of a class derived from this object's class.
    if (source && !source->isKindOf(isA()))
        throw OdError_NotThatKindOfClass(source->isA(), isA());
}

OdRxObjectPtr OdRxObject::clone() const
{
    // Null from create means the class cannot make instances, so clone throws eNotApplicable.
    OdRxObjectPtr copy = isA()->create();
    if (copy.isNull())
        throw OdError(eNotApplicable);
    copy->copyFrom(this);
    return copy;
}
