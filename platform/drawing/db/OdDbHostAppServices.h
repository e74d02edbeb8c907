#pragma once

// What the database asks of its host application: reading and creating drawings,
// finding files, a few settings, a progress meter, warnings and hatch patterns.
// OdDbHostAppServices itself is the plain form: every answer is the runtime's own.

#include "OdDbDatabase.h"
#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdStreamBuf.h"
#include "OdString.h"

#include <map>
#include <vector>

class OdDbHostAppProgressMeter {
public:
    virtual ~OdDbHostAppProgressMeter() = default;
    virtual void start(const OdString& displayString = OdString()) = 0;
    virtual void stop() = 0;
    virtual void meterProgress() = 0;
    virtual void setLimit(int max) = 0;
};

class OdDbHostAppServices;

// What a drawing asks of a TrueType font: its typeface and style.
class OdTtfDescriptor {
public:
    OdTtfDescriptor() = default;
    OdTtfDescriptor(const OdString& typeface, bool bold, bool italic, int charset = 0, int pitchAndFamily = 0)
        : m_typeface(typeface), m_bold(bold), m_italic(italic), m_charset(charset), m_pitchAndFamily(pitchAndFamily)
    {
    }
    const OdString& typeface() const { return m_typeface; }
    bool isBold() const { return m_bold; }
    bool isItalic() const { return m_italic; }
    int charSet() const { return m_charset; }
    int pitchAndFamily() const { return m_pitchAndFamily; }

private:
    OdString m_typeface;
    bool m_bold = false;
    bool m_italic = false;
    int m_charset = 0;
    int m_pitchAndFamily = 0;
};

// One line family of a hatch pattern.
struct OdHatchPatternLine {
    double angle = 0.0;
    OdGePoint2d basePoint;
    OdGeVector2d patternOffset;
    std::vector<double> dashes;
};
using OdHatchPattern = std::vector<OdHatchPatternLine>;

class OdHatchPatternManager : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdHatchPatternManager);

public:
    enum PatternType { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };

    OdHatchPatternManager() = default;
    void setApplicationService(OdDbHostAppServices* services) { m_services = services; }
    OdDbHostAppServices* applicationService() const { return m_services; }
    // The pattern appended under the type and name (letter case aside), else the
    // runtime's own "BOX" (predefined); eKeyNotFound for any other name.
    virtual OdResult retrievePattern(PatternType type, const OdString& name, OdDb::MeasurementValue measurement,
                                     OdHatchPattern& pattern);
    virtual void appendPattern(PatternType type, const OdString& name, const OdHatchPattern& pattern);
    virtual void clear() { m_patterns.clear(); }

private:
    OdDbHostAppServices* m_services = nullptr;
    std::map<std::pair<int, QString>, OdHatchPattern> m_patterns;
};

using OdHatchPatternManagerPtr = OdSmartPtr<OdHatchPatternManager>;

// Reads drawings of one format; readers register themselves with the runtime.
class OdDbDatabaseReader : public OdRxObject {
public:
    // True when the stream (at its start) holds a drawing of this reader's format.
    virtual bool canRead(OdStreamBuf* stream) = 0;
    virtual OdDbDatabasePtr read(OdDbHostAppServices* services, OdStreamBuf* stream, bool allowCPConversion,
                                 bool partialLoad, const OdString& password) = 0;
};

using OdDbDatabaseReaderPtr = OdSmartPtr<OdDbDatabaseReader>;

void odAddDatabaseReader(OdDbDatabaseReader* reader);
void odRemoveDatabaseReader(OdDbDatabaseReader* reader);

class OdDbHostAppServices : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdDbHostAppServices);

public:
    OdDbHostAppServices() = default;

    // Opens the file through the system services (read access, open existing) and
    // reads it with the first registered reader that knows the format. Without
    // system services OdError(eNotInitializedYet); a file no reader knows gives
    // OdError_FileException(eNotApplicable) with its name.
    virtual OdDbDatabasePtr readFile(const OdString& fileName, bool allowCPConversion = true,
                                     bool partialLoad = false, OdUInt32 shareMode = 0x40,
                                     const OdString& password = OdString());
    virtual OdDbDatabasePtr readFile(OdStreamBuf* stream, bool allowCPConversion = true, bool partialLoad = false,
                                     const OdString& password = OdString());
    // A new database, with the default objects unless asked not to.
    virtual OdDbDatabasePtr createDatabase(bool createDefaultObjects = true,
                                           OdDb::MeasurementValue measurement = OdDb::kEnglish);
    // The file as given when it exists, else the same name beside the drawing of the
    // database; empty when neither exists.
    virtual OdString findFile(const OdString& fileName, OdDbDatabase* database = nullptr, int hint = 0);
    // The font file of a TrueType font; the plain services know none.
    virtual bool ttfFileNameByDescriptor(const OdTtfDescriptor& descriptor, OdString& fileName);
    // The path the user chose in a file dialog; "" when the dialog was cancelled,
    // "*unsupported*" when there is no dialog (the plain services).
    virtual OdString fileDialog(int flags, const OdString& title, const OdString& defaultExtension,
                                const OdString& defaultFileName, const OdString& filter);

    virtual OdInt16 getPICKADD() const { return 1; }
    virtual OdInt16 getFILEDIA() const { return 1; }

    virtual OdDbHostAppProgressMeter* newProgressMeter();
    virtual void releaseProgressMeter(OdDbHostAppProgressMeter* meter);

    // Warnings and errors the runtime reports to its host; the plain services drop them.
    virtual void warning(const OdError& error);
    virtual void warning(const char* group, const OdError& error);
    virtual void warning(const char* group, const OdString& message);
    virtual void warning(OdResult warningCode, const OdDbObjectId& objectId);

    virtual OdHatchPatternManager* patternManager();
    // Lets the host page objects of the database out of memory; all stay in memory here.
    virtual void pageObjects(OdDbDatabase* database);

private:
    OdHatchPatternManagerPtr m_patternManager;
};

using OdDbHostAppServicesPtr = OdSmartPtr<OdDbHostAppServices>;
