/*
 * Implements the plain host services: a process-wide list of database readers guarded by a mutex,
 * a hatch pattern manager keyed by type and upper-cased name, and fixed answers for file lookup,
 * dialogs, progress and warnings. readFile copies the reader list under the lock, then asks each
 * reader in registration order whether it recognises the stream and hands the stream to the first
 * that does. The pattern manager is created on the first patternManager() call and points back at
 * these services. Every warning overload ends in the (group, message) form, which drops the text.
 */
#include "OdDbHostAppServices.h"

#include "OdRxSystemServices.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

DRX_DEFINE_CONCRETE(OdHatchPatternManager, OdRxObject, OD_T(""))
DRX_DEFINE_CONCRETE(OdDbHostAppServices, OdRxObject, OD_T(""))

namespace {

// The mutex guards every access to the vector, from registration, removal and the copy taken by
// readFile.
struct ReaderList {
    std::mutex mutex;
    std::vector<OdDbDatabaseReaderPtr> readers;
};

ReaderList& readerList()
{
    // Allocated once and never freed, so calls made while other statics are being destroyed still
    // find a live list; a function-local static is initialised once even with concurrent first
    // calls.
    static ReaderList* const list = new ReaderList;
    return *list;
}

// The plain meter shows nothing.
class SilentProgressMeter : public OdDbHostAppProgressMeter {
public:
    void start(const OdString&) override {}
    void stop() override {}
    void meterProgress() override {}
    void setLimit(int) override {}
};

} // namespace

// A null reader is ignored. Duplicates are not checked, so a reader added twice is asked twice;
// odRemoveDatabaseReader drops every entry for it at once.
void odAddDatabaseReader(OdDbDatabaseReader* reader)
{
    if (!reader)
        return;
    ReaderList& list = readerList();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.readers.emplace_back(reader);
}

// Removes every entry holding this pointer; a reader never added, or null, leaves the list
// unchanged.
void odRemoveDatabaseReader(OdDbDatabaseReader* reader)
{
    ReaderList& list = readerList();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.readers.erase(std::remove_if(list.readers.begin(), list.readers.end(),
                                      [reader](const OdDbDatabaseReaderPtr& r) { return r.get() == reader; }),
                       list.readers.end());
}

// Appended patterns are searched first, so an appended "BOX" hides the built-in one. The
// measurement argument is ignored. Names match regardless of case because lookup and appendPattern
// both upper-case them.
OdResult OdHatchPatternManager::retrievePattern(PatternType type, const OdString& name, OdDb::MeasurementValue,
                                                OdHatchPattern& pattern)
{
    auto it = m_patterns.find({int(type), name.toQString().toUpper()});
    if (it != m_patterns.end()) {
        pattern = it->second;
        return eOk;
    }
    if (type == kPreDefined && name.iCompare(OD_T("BOX")) == 0) {
        // The one predefined pattern the runtime knows by itself, so that a hatch
        // whose pattern is unknown can show something: squares of half the line
        // spacing, one per unit cell, from dashes at 0 and 90 degrees.
        pattern.clear();
        const double quarter = 3.14159265358979323846 / 2.0;
        for (double angle : {0.0, quarter}) {
            // Per unit cell: dashes of 0.5 drawn then 0.5 skipped, horizontal at y=0 and y=0.5
            // covering x 0..0.5, vertical at x=0 and x=0.5 covering y 0..0.5, trace the square
            // (0,0)-(0.5,0.5); offsets of length 1 repeat it each unit.
            for (double shift : {0.0, 0.5}) {
                OdHatchPatternLine line;
                line.angle = angle;
                line.basePoint = angle == 0.0 ? OdGePoint2d(0.0, shift) : OdGePoint2d(shift, 0.0);
                line.patternOffset = angle == 0.0 ? OdGeVector2d(0.0, 1.0) : OdGeVector2d(-1.0, 0.0);
                line.dashes = {0.5, -0.5};
                pattern.push_back(line);
            }
        }
        return eOk;
    }
    // Any other name, or "BOX" of another type, leaves pattern untouched.
    return eKeyNotFound;
}

void OdHatchPatternManager::appendPattern(PatternType type, const OdString& name, const OdHatchPattern& pattern)
{
    // Replaces any pattern already stored under the same type and name, letter case aside.
    m_patterns[{int(type), name.toQString().toUpper()}] = pattern;
}

// shareMode is cast straight to the system share mode. The name as given is stored only when the
// reader left the filename empty; findFile later looks beside that name.
OdDbDatabasePtr OdDbHostAppServices::readFile(const OdString& fileName, bool allowCPConversion, bool partialLoad,
                                              OdUInt32 shareMode, const OdString& password)
{
    OdRxSystemServices* system = odSystemServices();
    if (!system)
        throw OdError(eNotInitializedYet);
    OdStreamBufPtr stream = system->createFile(fileName, OdSys::kFileRead, static_cast<OdSys::FileShareMode>(shareMode),
                                               OdSys::kOpenExisting);
    OdDbDatabasePtr database = readFile(stream, allowCPConversion, partialLoad, password);
    if (!database.isNull() && database->getFilename().isEmpty())
        database->setFilename(fileName);
    return database;
}

OdDbDatabasePtr OdDbHostAppServices::readFile(OdStreamBuf* stream, bool allowCPConversion, bool partialLoad,
                                              const OdString& password)
{
    if (!stream)
        throw OdError(eNullObjectPointer);
    // Readers run on a copy, without the lock held: a reader that registers or unregisters another
    // during a read would otherwise block on this non-recursive mutex.
    std::vector<OdDbDatabaseReaderPtr> readers;
    {
        ReaderList& list = readerList();
        std::lock_guard<std::mutex> lock(list.mutex);
        readers = list.readers;
    }
    for (const OdDbDatabaseReaderPtr& reader : readers) {
        // Rewinding before canRead gives each reader the stream at its start whatever earlier
        // probes consumed; rewinding after it gives the chosen reader the start as well.
        stream->rewind();
        const bool known = reader->canRead(stream);
        stream->rewind();
        if (known)
            return reader->read(this, stream, allowCPConversion, partialLoad, password);
    }
    // Also reached when no reader is registered at all.
    const OdString name = stream->fileName();
    throw OdError_FileException(
        eNotApplicable, name,
        OdString(QStringLiteral("%1: the file is neither a DXF nor a DWG file").arg(name.toQString())));
}

OdDbDatabasePtr OdDbHostAppServices::createDatabase(bool createDefaultObjects, OdDb::MeasurementValue measurement)
{
    OdDbDatabasePtr database = OdDbDatabase::createObject();
    // The services are attached before initialize, so whatever initialize creates already sees
    // them.
    database->setAppServices(this);
    if (createDefaultObjects)
        database->initialize(measurement);
    return database;
}

// hint is ignored. Example: for "fonts/a.shx", absent from the working directory, and a drawing
// "/d/plan.dwg", the second try is "/d/a.shx": only the last name component is kept.
OdString OdDbHostAppServices::findFile(const OdString& fileName, OdDbDatabase* database, int)
{
    if (fileName.isEmpty())
        return OdString();
    const QFileInfo given(fileName.toQString());
    if (given.isFile())
        return OdString(given.absoluteFilePath());
    if (database && !database->getFilename().isEmpty()) {
        const QFileInfo drawing(database->getFilename().toQString());
        const QFileInfo beside(drawing.absoluteDir().filePath(given.fileName()));
        if (beside.isFile())
            return OdString(beside.absoluteFilePath());
    }
    return OdString();
}

bool OdDbHostAppServices::ttfFileNameByDescriptor(const OdTtfDescriptor&, OdString&)
{
    // fileName is never written.
    return false;
}

OdString OdDbHostAppServices::fileDialog(int, const OdString&, const OdString&, const OdString&, const OdString&)
{
    // Not an empty answer, which callers read as a cancelled dialog: the plain
    // services have no dialog, and callers then ask on the command line.
    return OdString(OD_T("*unsupported*"));
}

OdDbHostAppProgressMeter* OdDbHostAppServices::newProgressMeter()
{
    // Stateless, so one serves every caller.
    static SilentProgressMeter meter;
    return &meter;
}

// Nothing to free: newProgressMeter hands out a static object, which must never be deleted.
void OdDbHostAppServices::releaseProgressMeter(OdDbHostAppProgressMeter*) {}

void OdDbHostAppServices::warning(const OdError& error)
{
    warning(nullptr, error.description());
}

void OdDbHostAppServices::warning(const char* group, const OdError& error)
{
    warning(group, error.description());
}

// Since the other overloads reach this one through virtual calls, a subclass overriding only this
// one receives every warning.
void OdDbHostAppServices::warning(const char*, const OdString&) {}

void OdDbHostAppServices::warning(OdResult warningCode, const OdDbObjectId&)
{
    // The object id is dropped; only the text for the code goes on.
    warning(nullptr, odResultText(warningCode));
}

void OdDbHostAppServices::pageObjects(OdDbDatabase*) {}

OdHatchPatternManager* OdDbHostAppServices::patternManager()
{
    // Created once and kept, so patterns appended through the returned manager are found by every
    // later call.
    if (m_patternManager.isNull()) {
        m_patternManager = OdHatchPatternManager::createObject();
        m_patternManager->setApplicationService(this);
    }
    return m_patternManager.get();
}
