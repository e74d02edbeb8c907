/*
 * Supplies the drawing database with host services: files opened through the system services,
 * console progress output shaped by setPrefix and disableOutput, a hatch-pattern manager made on
 * first use, and font lookup that depends on the font services being registered. Warnings carrying
 * an error or a text are reduced to a message and dropped; those naming an object go to the base
 * class. setLimit must come before meterProgress for percentages to show.
 */
#include "ExHostAppServices.h"

#include "ExSystemServices.h"
#include "OdError.h"
#include "OdRxDictionary.h"
#include "OdRxSystemServices.h"

void ExHostAppServices::start(const OdString& displayString)
{
    // Nothing is printed while output is disabled; the prefix starts every line.
    if (!m_disableOutput)
        odPrintConsoleString(OD_T("%ls------- Started %ls\n"), m_prefix.c_str(), displayString.c_str());
}

void ExHostAppServices::stop()
{
    if (!m_disableOutput)
        odPrintConsoleString(OD_T("%ls------- Stopped\n"), m_prefix.c_str());
}

void ExHostAppServices::setLimit(int max)
{
    m_meterLimit = max;
    // Setting a limit restarts the count, so a new task's progress starts from zero.
    m_meterCurrent = 0;
    m_meterOld = 0;
    if (!m_disableOutput)
        odPrintConsoleString(OD_T("%lsMeter Limit: %d\n"), m_prefix.c_str(), max);
}

void ExHostAppServices::meterProgress()
{
    ++m_meterCurrent;
    // Without a positive limit there is no fraction to show.
    if (m_disableOutput || m_meterLimit <= 0)
        return;
    const double now = static_cast<double>(m_meterCurrent) / m_meterLimit * 100.0;
    const double before = static_cast<double>(m_meterOld) / m_meterLimit * 100.0;
    // Prints only once progress has moved more than 0.7 points since the last print: with a limit
    // of 200 each step adds 0.5, so steps 2, 4 and 6 print 1.00, 2.00 and 3.00.
    if (now - before > 0.7) {
        odPrintConsoleString(OD_T("%lsProgress: %2.2lf%%\n"), m_prefix.c_str(), now);
        m_meterOld = m_meterCurrent;
    }
}

OdDbDatabasePtr ExHostAppServices::readFile(const OdString& fileName, bool allowCPConversion, bool partialLoad,
                                            OdUInt32 shareMode, const OdString& password)
{
    OdRxSystemServices* system = odSystemServices();
    // Without registered system services there is no file to open, so the read fails with
    // eNotInitializedYet.
    if (!system)
        throw OdError(eNotInitializedYet);
    OdStreamBufPtr stream = system->createFile(fileName, OdSys::kFileRead,
                                               static_cast<OdSys::FileShareMode>(shareMode), OdSys::kOpenExisting);
    OdDbDatabasePtr database = OdDbHostAppServices::readFile(stream.get(), allowCPConversion, partialLoad, password);
    // A database that came back without a file name takes the stream's.
    if (!database.isNull() && database->getFilename().isEmpty())
        database->setFilename(stream->fileName());
    return database;
}

bool ExHostAppServices::ttfFileNameByDescriptor(const OdTtfDescriptor& descriptor, OdString& fileName)
{
    // Font lookup goes to the base only when the font services module is registered; otherwise the
    // answer is false.
    if (odrxSysRegistry()->getAt(OD_T("OdDbFontServices")).isNull())
        return false;
    return OdDbHostAppServices::ttfFileNameByDescriptor(descriptor, fileName);
}

OdRxClass* ExHostAppServices::patternManagerClass() const
{
    return odrxFindClass(OD_T("OdHatchPatternManager"));
}

OdHatchPatternManager* ExHostAppServices::patternManager()
{
    // Made once, on the first call; later calls return the same manager.
    if (m_patternManager.isNull()) {
        OdRxClass* managerClass = patternManagerClass();
        if (!managerClass)
            throw OdError(eNotInitializedYet);
        OdRxObjectPtr object = managerClass->create();
        // A null object, or one of another class, throws, naming the object's class when there is
        // one and the registered class otherwise.
        if (object.isNull() || !object->isKindOf(OdHatchPatternManager::desc()))
            throw OdError_NotThatKindOfClass(object.isNull() ? managerClass : object->isA(),
                                             OdHatchPatternManager::desc());
        m_patternManager = OdHatchPatternManager::cast(object.get());
        m_patternManager->setApplicationService(this);
    }
    return m_patternManager.get();
}

void ExHostAppServices::warning(const OdError& error)
{
    // Both error forms pass their description to the text form, which drops it.
    warning(nullptr, error.description());
}

void ExHostAppServices::warning(const char* group, const OdError& error)
{
    warning(group, error.description());
}

void ExHostAppServices::warning(const char*, const OdString&) {}

void ExHostAppServices::warning(OdResult warningCode, const OdDbObjectId& objectId)
{
    OdDbHostAppServices::warning(warningCode, objectId);
}
