#pragma once

// What a command shows of an entity it is still building while it asks for input.

#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbLayerTable.h"
#include "OdGiDrawableImpl.h"
#include "OdGiSubEntityTraits.h"

// An entity under construction as the user sees it while placing it: with the look
// its layer gives it (the layer's colour, linetype and lineweight where the entity
// takes them from the layer), but drawn whatever state that layer is in. The current
// layer may be off, frozen or locked; what the command shows must still follow the
// mouse. The entity stays the caller's and keeps its layer for when it is made.
class TrackerPreview : public OdGiDrawableImpl<> {
public:
    explicit TrackerPreview(const OdDbEntity* entity) : m_entity(entity) {}

    const OdDbEntity* entity() const { return m_entity; }

    OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override
    {
        const OdUInt32 flags = m_entity->setAttributes(traits);
        auto* entityTraits = dynamic_cast<OdGiSubEntityTraits*>(traits);
        if (!entityTraits)
            return flags;
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(m_entity->layerId().openObject().get());
        if (!layer.isNull()) {
            if (m_entity->color().isByLayer())
                entityTraits->setTrueColor(layer->color());
            const OdDbDatabase* database = layer->database();
            if (database && m_entity->linetypeId() == database->getLinetypeByLayerId())
                entityTraits->setLineType(layer->linetypeObjectId());
            if (m_entity->lineWeight() == OdDb::kLnWtByLayer)
                entityTraits->setLineWeight(layer->lineWeight());
        }
        entityTraits->setLayer(nullptr);
        return flags;
    }
    bool subWorldDraw(OdGiWorldDraw* draw) const override { return m_entity->worldDraw(draw); }
    void subViewportDraw(OdGiViewportDraw* draw) const override { m_entity->viewportDraw(draw); }

private:
    const OdDbEntity* m_entity;
};
