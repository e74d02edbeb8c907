#include "ExDbCommandContext.h"

#include "OdCmColor.h"
#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdEdExceptions.h"
#include "OdError.h"

#include <QStringList>

namespace {

const OdChar* const kPickfirstKey = OD_T("ExDbCommandContext_pickfirst");

} // namespace

OdSmartPtr<ExDbCommandContext> ExDbCommandContext::createObject(OdEdBaseIO* io, OdDbDatabase* database,
                                                                CSketvonDoc* owner)
{
    OdSmartPtr<ExDbCommandContext> context(new ExDbCommandContext, kOdRxObjAttach);
    context->m_io = io;
    context->m_database = database;
    context->m_owner = owner;
    return context;
}

ExDbCommandContext::~ExDbCommandContext() = default;

void ExDbCommandContext::addRef()
{
    m_refs.fetch_add(1, std::memory_order_relaxed);
}

void ExDbCommandContext::release()
{
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

long ExDbCommandContext::numRefs() const
{
    return m_refs.load(std::memory_order_relaxed);
}

OdRxClass* ExDbCommandContext::isA() const
{
    return OdDbCommandContext::desc();
}

OdRxObject* ExDbCommandContext::queryX(const OdRxClass* protocolClass) const
{
    if (protocolClass == OdDbUserIO::desc() || protocolClass == OdEdUserIO::desc()) {
        auto* self = const_cast<ExDbCommandContext*>(this);
        self->addRef();
        return static_cast<OdDbUserIO*>(self);
    }
    return OdDbCommandContext::queryX(protocolClass);
}

OdRxObject* ExDbCommandContext::baseDatabase()
{
    return m_database;
}

OdDbDatabase* ExDbCommandContext::database()
{
    if (!m_database)
        throw OdError(eNoDatabase);
    return m_database;
}

void ExDbCommandContext::setArbitraryData(const OdString& key, OdRxObject* data)
{
    if (m_arbitraryData.isNull())
        m_arbitraryData = OdRxDictionary::createObject();
    if (data)
        m_arbitraryData->putAt(key, data);
    else
        m_arbitraryData->remove(key);
}

OdRxObjectPtr ExDbCommandContext::arbitraryData(const OdString& key) const
{
    if (m_arbitraryData.isNull())
        return OdRxObjectPtr();
    return m_arbitraryData->getAt(key);
}

void ExDbCommandContext::highlight(OdDbSelectionSet* selection, bool on) const
{
    if (!selection)
        return;
    for (const OdDbObjectId& id : selection->objectIdArray()) {
        OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForRead).get());
        if (!entity.isNull())
            entity->highlight(on);
    }
}

void ExDbCommandContext::setVisible(OdDbSelectionSet* selection, bool visible) const
{
    if (!selection)
        return;
    for (const OdDbObjectId& id : selection->objectIdArray()) {
        OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForWrite).get());
        if (!entity.isNull())
            entity->setVisibility(visible ? OdDb::kVisible : OdDb::kInvisible);
    }
}

void ExDbCommandContext::setPICKFIRST(OdDbSelectionSet* selection)
{
    setArbitraryData(kPickfirstKey, selection);
}

OdSmartPtr<OdDbSelectionSet> ExDbCommandContext::pickfirst()
{
    return OdDbSelectionSet::cast(arbitraryData(kPickfirstKey).get());
}

OdString ExDbCommandContext::getString(const OdString& prompt, int options, const OdString& defaultValue,
                                       const OdString&, OdEdStringTracker* tracker)
{
    if (!m_io)
        throw OdEdCancel();
    const OdString text = m_io->getString(prompt, options, tracker);
    if (text.isEmpty() && !defaultValue.isEmpty())
        return defaultValue;
    return text;
}

void ExDbCommandContext::putString(const OdString& text)
{
    if (m_io)
        m_io->putString(text);
}

void ExDbCommandContext::putError(const OdString& text)
{
    if (auto* output = dynamic_cast<ExErrorOutput*>(m_io))
        output->putError(text);
    else if (m_io)
        m_io->putString(text);
}

int ExDbCommandContext::getKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex, int options,
                                   OdEdInputTracker*)
{
    const QStringList words = keywords.toQString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (;;) {
        const QString answer = getString(prompt, options).toQString().trimmed();
        if (answer.isEmpty() && defaultIndex >= 0)
            return defaultIndex;
        for (int i = 0; i < words.size(); ++i) {
            if (words.at(i).compare(answer, Qt::CaseInsensitive) == 0)
                return i;
        }
        if (options & kInpThrowOther)
            throw OdEdOtherInput(OdString(answer));
        putString(OD_T("Invalid keyword"));
    }
}

double ExDbCommandContext::parseReal(const OdString& prompt, int options, double defaultValue, const OdString&)
{
    for (;;) {
        const QString answer = getString(prompt, options).toQString().trimmed();
        if (answer.isEmpty()) {
            if (options & kInpThrowEmpty)
                throw OdEdEmptyInput();
            return defaultValue;
        }
        bool ok = false;
        const double value = answer.toDouble(&ok);
        if (ok)
            return value;
        if (options & kInpThrowOther)
            throw OdEdOtherInput(OdString(answer));
        putString(OD_T("Requires a number"));
    }
}

int ExDbCommandContext::getInt(const OdString& prompt, int options, int defaultValue, const OdString& keywords,
                               OdEdInputTracker*)
{
    for (;;) {
        const double value = parseReal(prompt, options, defaultValue, keywords);
        if (value == static_cast<int>(value))
            return static_cast<int>(value);
        putString(OD_T("Requires an integer value"));
    }
}

double ExDbCommandContext::getReal(const OdString& prompt, int options, double defaultValue,
                                   const OdString& keywords, OdEdInputTracker*)
{
    return parseReal(prompt, options, defaultValue, keywords);
}

double ExDbCommandContext::getAngle(const OdString& prompt, int options, double defaultValue,
                                    const OdString& keywords, OdEdRealTracker*)
{
    return parseReal(prompt, options, defaultValue, keywords);
}

double ExDbCommandContext::getDist(const OdString& prompt, int options, double defaultValue,
                                   const OdString& keywords, OdEdRealTracker*)
{
    return parseReal(prompt, options, defaultValue, keywords);
}

std::shared_ptr<OdCmColor> ExDbCommandContext::getColor(const OdString&, int, const OdCmColor* defaultValue,
                                                        const OdString&, OdEdInputTracker*)
{
    return defaultValue ? std::make_shared<OdCmColor>(*defaultValue) : std::shared_ptr<OdCmColor>();
}

OdCmColor ExDbCommandContext::getCmColor(const OdString&, int, const OdCmColor* defaultValue, const OdString&,
                                         OdEdInputTracker*)
{
    return defaultValue ? *defaultValue : OdCmColor();
}

OdEdPointDefTrackerPtr ExDbCommandContext::createRubberBand(const OdGePoint3d&, OdGsModel*) const
{
    return OdEdPointDefTrackerPtr();
}

OdEdPointDefTrackerPtr ExDbCommandContext::createRectFrame(const OdGePoint3d&, OdGsModel*) const
{
    return OdEdPointDefTrackerPtr();
}

OdGePoint3d ExDbCommandContext::getPoint(const OdString& prompt, int options, const OdGePoint3d* defaultValue,
                                         const OdString&, OdEdPointTracker* tracker)
{
    if (!m_io)
        throw OdEdCancel();
    try {
        const OdGePoint3d point = m_io->getPoint(prompt, options, tracker);
        m_lastPoint = point;
        return point;
    } catch (const OdEdEmptyInput&) {
        if (defaultValue)
            return *defaultValue;
        throw;
    }
}

OdSmartPtr<OdDbSelectionSet> ExDbCommandContext::select(const OdString&, int, const OdDbSelectionSet* defaultSelection,
                                                        const OdString&, OdEdSSetTracker*)
{
    OdSmartPtr<OdDbSelectionSet> result = OdDbSelectionSet::createObject(m_database);
    if (defaultSelection)
        result->append(defaultSelection);
    return result;
}
