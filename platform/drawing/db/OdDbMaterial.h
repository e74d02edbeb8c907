#pragma once

// Materials of a drawing (its material dictionary): name, description and the
// colours and maps of the lighting components.

#include "OdDbObject.h"
#include "OdGeMatrix3d.h"
#include "OdResBuf.h"

#include <vector>

struct OdDbMaterialSlot;

// A component's colour: the entity's own (kInherit) or the one given, scaled by
// the factor. The colour value is the exchange format's packed colour.
struct OdGiMaterialColor {
    enum Method { kInherit = 0, kOverride = 1 };
    Method method = kInherit;
    double factor = 1.0;
    OdInt32 colorValue = -1023410177;
    bool operator==(const OdGiMaterialColor& other) const
    {
        return method == other.method && factor == other.factor && colorValue == other.colorValue;
    }
};

// How a map lies on the surface: projection (1 planar, 2 box, 3 cylinder,
// 4 sphere), tiling (1 tile, 2 crop, 3 clamp), automatic transform flags and,
// when the file gives one, the transform.
struct OdGiMapper {
    OdInt16 projection = 1;
    OdInt16 tiling = 1;
    OdInt16 autoTransform = 1;
    bool hasTransform = false;
    OdGeMatrix3d transform;
    bool operator==(const OdGiMapper& other) const
    {
        return projection == other.projection && tiling == other.tiling && autoTransform == other.autoTransform
            && hasTransform == other.hasTransform && (!hasTransform || transform == other.transform);
    }
};

// A component's map: an image file (or the scene, or a procedure) blended in.
struct OdGiMaterialMap {
    enum Source { kScene = 0, kFile = 1, kProcedural = 2 };
    OdInt16 source = kFile;
    OdString fileName;
    double blendFactor = 1.0;
    OdGiMapper mapper;
    bool operator==(const OdGiMaterialMap& other) const
    {
        return source == other.source && fileName == other.fileName && blendFactor == other.blendFactor
            && mapper == other.mapper;
    }
};

class OdDbMaterial : public OdDbObject {
    DRX_DECLARE_MEMBERS(OdDbMaterial);

public:
    OdDbMaterial() = default;
    OdString name() const;
    void setName(const OdString& name);
    OdString description() const;
    void setDescription(const OdString& description);

    void ambient(OdGiMaterialColor& color) const;
    void setAmbient(const OdGiMaterialColor& color);
    void diffuse(OdGiMaterialColor& color, OdGiMaterialMap& map) const;
    void setDiffuse(const OdGiMaterialColor& color, const OdGiMaterialMap& map);
    void specular(OdGiMaterialColor& color, OdGiMaterialMap& map, double& glossFactor) const;
    void setSpecular(const OdGiMaterialColor& color, const OdGiMaterialMap& map, double glossFactor);
    void reflection(OdGiMaterialMap& map) const;
    void setReflection(const OdGiMaterialMap& map);
    // The opacity from 0 (clear) to 1 (opaque).
    void opacity(double& percentage, OdGiMaterialMap& map) const;
    void setOpacity(double percentage, const OdGiMaterialMap& map);
    void bump(OdGiMaterialMap& map) const;
    void setBump(const OdGiMaterialMap& map);
    void refraction(double& index, OdGiMaterialMap& map) const;
    void setRefraction(double index, const OdGiMaterialMap& map);

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    // The exchange format's part ("AcDbMaterial"). A material read from a file and
    // not changed since is written back with the groups as read; otherwise every
    // field is written, followed by the groups no field holds.
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    void changed();
    // The fields in the order the exchange format has them.
    std::vector<OdDbMaterialSlot> exchangeFields() const;

    OdString m_name;
    OdString m_description;
    OdGiMaterialColor m_ambient;
    OdGiMaterialColor m_diffuse;
    OdGiMaterialMap m_diffuseMap;
    OdGiMaterialColor m_specular;
    OdGiMaterialMap m_specularMap;
    double m_gloss = 0.5;
    OdGiMaterialMap m_reflectionMap;
    double m_opacity = 1.0;
    OdGiMaterialMap m_opacityMap;
    OdGiMaterialMap m_bumpMap;
    double m_refractionIndex = 1.0;
    OdGiMaterialMap m_refractionMap;
    // The groups of the part as read, while no field changed since; the groups
    // that no field holds (later additions of the format).
    OdResBufPtr m_readGroups;
    OdResBufPtr m_otherGroups;
};

using OdDbMaterialPtr = OdSmartPtr<OdDbMaterial>;
