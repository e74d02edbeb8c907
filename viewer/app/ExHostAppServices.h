#pragma once

// The viewer's database host services: drawings are read through the system
// services' streams, progress goes to the console, warnings are dropped, and the
// hatch patterns come from one manager made on first use.

#include "OdDbHostAppServices.h"

class ExHostAppServices : public OdDbHostAppServices, public OdDbHostAppProgressMeter {
public:
    ExHostAppServices() = default;

    void addRef() override {}
    void release() override {}
    long numRefs() const override { return 1; }

    OdDbHostAppProgressMeter* newProgressMeter() override { return this; }
    void releaseProgressMeter(OdDbHostAppProgressMeter*) override {}

    void start(const OdString& displayString = OdString()) override;
    void stop() override;
    void meterProgress() override;
    void setLimit(int max) override;

    // Opens the file through odSystemServices() for reading with `shareMode`, open
    // existing, and reads the drawing from that stream. Errors pass to the caller.
    OdDbDatabasePtr readFile(const OdString& fileName, bool allowCPConversion = true, bool partialLoad = false,
                             OdUInt32 shareMode = 0x40, const OdString& password = OdString()) override;
    using OdDbHostAppServices::readFile;

    bool ttfFileNameByDescriptor(const OdTtfDescriptor& descriptor, OdString& fileName) override;
    // Raises 255 when the manager's class is not registered.
    OdHatchPatternManager* patternManager() override;

    void warning(const OdError& error) override;
    void warning(const char* group, const OdError& error) override;
    void warning(const char* group, const OdString& message) override;
    void warning(OdResult warningCode, const OdDbObjectId& objectId) override;

    void setPrefix(const OdString& prefix) { m_prefix = prefix; }
    void disableOutput(bool disable) { m_disableOutput = disable; }

protected:
    // The class the hatch-pattern manager is made of; null when it is not registered.
    virtual OdRxClass* patternManagerClass() const;

private:
    OdString m_prefix;
    int m_meterLimit = 0;
    int m_meterCurrent = 0;
    int m_meterOld = 0;
    bool m_disableOutput = false;
    OdHatchPatternManagerPtr m_patternManager;
};
