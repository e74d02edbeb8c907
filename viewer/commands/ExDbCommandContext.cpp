/*
 * Implements the document's command context. Each input method asks the io for a line or point
 * through io(), which cancels when there is none, loops on unparsable text with an error message,
 * and honours the throw-on-empty and throw-on-other option bits. getPoint parses typed x,y,z text,
 * checks the drawing limits and records the last point. pointOrNumber turns a typed number into a
 * thrown RealInput, which getDist catches as a ready distance. Named objects such as the pickfirst
 * set, the previous selection and the function parameter and result live in one dictionary made on
 * first use, and highlighting and visibility walk selection sets member by member.
 */
#include "ExDbCommandContext.h"

#include "CommandTrackers.h"
#include "KeywordList.h"
#include "OdCmColor.h"
#include "OdDbBaseDatabasePE.h"
#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbHostAppServices.h"
#include "OdDiagnostics.h"
#include "OdEdExceptions.h"
#include "OdError.h"

#include <QString>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cwchar>

namespace {

// Keys under which the pickfirst set, the previous selection and the function parameter and result
// live in the arbitrary-data dictionary, so storing under the same key replaces them and storing
// null removes them.
const OdChar* const kPickfirstKey = OD_T("ExDbCommandContext_pickfirst");
const OdChar* const kPreviousSelectionKey = OD_T("ExDbCommandContext_PreviousSSet");
const OdChar* const kParamKey = OD_T("ExDbCommandContext_FuncParamObj");
const OdChar* const kResultKey = OD_T("ExDbCommandContext_FuncResultObj");

// Option bits tested by the input methods: with the first, an empty answer throws OdEdEmptyInput
// instead of taking a default; with the second, text that does not parse throws OdEdOtherInput
// carrying it instead of asking again.
const OdUInt32 kThrowEmpty = 0x80000000u;
const OdUInt32 kThrowOther = 0x40000000u;
// Members highlighted between two chances for the host to page objects out.
const OdUInt32 kPageStep = 200;

bool has(int options, OdUInt32 bit)
{
    return (static_cast<OdUInt32>(options) & bit) != 0;
}

// Sets the bit without touching the caller's other options; pointOrNumber and getDist use it to
// force exceptions out of the inner call.
int with(int options, OdUInt32 bit)
{
    return static_cast<int>(static_cast<OdUInt32>(options) | bit);
}

// Reported once per process: the flag is the caller's static.
void assertOnce(std::atomic<bool>& reported, const char* expression, int line)
{
    // exchange returns the old value, so only the first caller to flip the flag reaches OdAssert,
    // even from several threads.
    if (!reported.exchange(true))
        OdAssert(expression, ExDbCommandContext::kAssertSource, line);
}

// Only eInvalidInput counts as text that did not parse; any other formatter error propagates out
// of the callers' loops.
bool isParseFailure(const OdError& error)
{
    return error.code() == eInvalidInput;
}

OdString prompted(const OdString& prompt, const OdChar* fallback)
{
    // An empty prompt is replaced by the method's standard one.
    return prompt.isEmpty() ? OdString(fallback) : prompt;
}

// The keyword string holds more than one keyword.
bool severalKeywords(const OdString& keywords)
{
    // Chooses between the error text that mentions an optional keyword and the plain one.
    return keywords.find(OdChar(' ')) >= 0;
}

} // namespace

const char* const ExDbCommandContext::kAssertSource = "..\\Core\\Extensions\\ExServices\\ExDbCommandContext";

// Fields are set after creation because the constructor is protected and takes no arguments;
// OdRxObjectImpl supplies the reference count, and the cast back is to the type the object was
// made as.
OdSmartPtr<ExDbCommandContext> ExDbCommandContext::createObject(OdEdBaseIO* io, OdDbDatabase* database,
                                                                CSketvonDoc* owner)
{
    OdSmartPtr<OdDbCommandContext> created = OdRxObjectImpl<ExDbCommandContext, OdDbCommandContext>::createObject();
    OdSmartPtr<ExDbCommandContext> context(static_cast<ExDbCommandContext*>(created.get()));
    context->m_io = io;
    context->m_database = database;
    context->m_owner = owner;
    return context;
}

ExDbCommandContext::~ExDbCommandContext() = default;

OdRxClass* ExDbCommandContext::isA() const
{
    return OdDbCommandContext::desc();
}

OdRxObject* ExDbCommandContext::queryX(const OdRxClass* protocolClass) const
{
    if (!protocolClass)
        return nullptr;
    auto* self = const_cast<ExDbCommandContext*>(this);
    OdRxObject* face = nullptr;
    // Each face is tested in turn and the first whose class derives from the asked class answers;
    // the reference added is the caller's to release. A class none of them derives from goes to
    // the base class's queryX.
    if (OdDbCommandContext::desc()->isDerivedFrom(protocolClass))
        face = static_cast<OdDbCommandContext*>(self);
    else if (OdDbUserIO::desc()->isDerivedFrom(protocolClass))
        face = static_cast<OdDbUserIO*>(self);
    else if (OdEdFunctionIO::desc()->isDerivedFrom(protocolClass))
        face = static_cast<OdEdFunctionIO*>(self);
    if (face) {
        face->addRef();
        return face;
    }
    return OdDbCommandContext::queryX(protocolClass);
}

OdEdBaseIO& ExDbCommandContext::io() const
{
    // With no input/output every prompt ends as a cancel, so a context made without io stops any
    // command that asks for input.
    if (m_io.isNull())
        throw OdEdCancel();
    return *m_io;
}

OdRxDictionary& ExDbCommandContext::dictionary() const
{
    // Made on first use, also from const readers such as arbitraryData, which is why the member is
    // mutable.
    if (m_arbitraryData.isNull())
        m_arbitraryData = OdRxDictionary::createObject();
    return *m_arbitraryData;
}

OdRxObject* ExDbCommandContext::baseDatabase()
{
    return m_database;
}

OdDbDatabase* ExDbCommandContext::database()
{
    // Unlike baseDatabase, which simply returns the pointer, this throws eNoDatabase when there is
    // no database.
    if (!m_database)
        throw OdError(eNoDatabase);
    return m_database;
}

void ExDbCommandContext::setArbitraryData(const OdString& key, OdRxObject* data)
{
    // A null object removes the key, and does so without making the dictionary when none exists
    // yet.
    if (data)
        dictionary().putAt(key, data);
    else if (!m_arbitraryData.isNull())
        m_arbitraryData->remove(key);
}

OdRxObjectPtr ExDbCommandContext::arbitraryData(const OdString& key) const
{
    return dictionary().getAt(key);
}

void ExDbCommandContext::highlight(OdDbSelectionSet* selection, bool on) const
{
    if (!selection)
        return;
    // Without host services nothing is paged out.
    OdDbDatabase* database = selection->baseDatabase();
    // Highlighting goes on without the extension or host services; the broken expectation is only
    // reported, once per process, and paging is then skipped.
    OdDbBaseDatabasePEPtr extension = OdDbBaseDatabasePE::cast(database);
    OdDbHostAppServices* services = database ? database->appServices() : nullptr;
    if (extension.isNull() || !services) {
        static std::atomic<bool> reported{false};
        assertOnce(reported, "pDbPE.get() && pBaseAppServices", 406);
    }
    OdUInt32 count = 0;
    for (OdDbSelectionSetIteratorPtr member = selection->newIterator(); !member->done(); member->next()) {
        highlight(member.get(), on);
        // Pages objects out after every 200th member: with 450 members pageObjects runs after the
        // 200th and the 400th.
        if (++count % kPageStep == 0 && services)
            services->pageObjects(database);
    }
}

void ExDbCommandContext::setVisible(OdDbSelectionSet* selection, bool visible) const
{
    if (!selection)
        return;
    for (OdDbSelectionSetIteratorPtr member = selection->newIterator(); !member->done(); member->next())
        setVisible(member.get(), visible);
}

void ExDbCommandContext::highlight(const OdDbSelectionSetIterator* member, bool on) const
{
    if (!member)
        return;
    // Opened for read; ids whose objects are not entities are skipped silently.
    OdDbEntityPtr entity = OdDbEntity::cast(member->objectId().openObject(OdDb::kForRead).get());
    if (entity.isNull())
        return;
    const OdUInt32 parts = member->subentCount();
    // A member with no sub-entities is lit whole; otherwise only the paths getSubentity returns
    // are lit, and the indexes it fails on are skipped.
    if (!parts) {
        entity->highlight(on);
        return;
    }
    for (OdUInt32 i = 0; i < parts; ++i) {
        OdDbFullSubentPath path;
        if (member->getSubentity(i, path))
            entity->highlight(on, path);
    }
}

void ExDbCommandContext::setVisible(const OdDbSelectionSetIterator* member, bool visible) const
{
    if (!member)
        return;
    // Opened for write because visibility is changed on the entity itself.
    OdDbEntityPtr entity = OdDbEntity::cast(member->objectId().openObject(OdDb::kForWrite).get());
    if (entity.isNull())
        return;
    const OdUInt32 times = member->subentCount() ? member->subentCount() : 1;
    for (OdUInt32 i = 0; i < times; ++i)
        entity->setVisibility(visible ? OdDb::kVisible : OdDb::kInvisible);
}

OdSmartPtr<ExDbCommandContext> ExDbCommandContext::cloneObject(OdEdBaseIO* io, OdDbDatabase* database)
{
    // Null arguments inherit this context's io and database; the clone has no owner document and
    // its arbitrary data starts empty.
    OdSmartPtr<ExDbCommandContext> clone =
        createObject(io ? io : m_io.get(), database ? database : m_database, nullptr);
    // The parent is held as a plain pointer, so the clone does not keep this context alive.
    clone->m_parent = this;
    return clone;
}

OdDbSelectionSetPtr ExDbCommandContext::previousSelection()
{
    // A stored object that is not a selection set comes back as null.
    return OdDbSelectionSet::cast(arbitraryData(kPreviousSelectionKey).get());
}

void ExDbCommandContext::setPreviousSelection(OdDbSelectionSet* selection)
{
    setArbitraryData(kPreviousSelectionKey, selection);
}

OdUnitsFormatter& ExDbCommandContext::baseFormatter()
{
    // Goes through the database's protocol extension rather than database(), and a database
    // without one raises eNoDatabase here.
    OdDbBaseDatabasePEPtr extension = OdDbBaseDatabasePE::cast(m_database);
    if (extension.isNull())
        throw OdError(eNoDatabase);
    return extension->formatter(m_database);
}

OdDbUnitsFormatter& ExDbCommandContext::formatter()
{
    // database() throws eNoDatabase when the context has none.
    return database()->formatter();
}

void ExDbCommandContext::setPickfirst(OdDbSelectionSet* selection)
{
    setArbitraryData(kPickfirstKey, selection);
}

OdSmartPtr<OdDbSelectionSet> ExDbCommandContext::pickfirst()
{
    return OdDbSelectionSet::cast(arbitraryData(kPickfirstKey).get());
}

void ExDbCommandContext::setParam(OdRxObject* param)
{
    setArbitraryData(kParamKey, param);
}

OdRxObjectPtr ExDbCommandContext::param()
{
    return arbitraryData(kParamKey);
}

void ExDbCommandContext::setResult(OdRxObject* result)
{
    setArbitraryData(kResultKey, result);
}

OdRxObjectPtr ExDbCommandContext::result()
{
    return arbitraryData(kResultKey);
}

void ExDbCommandContext::putString(const OdString& text)
{
    io().putString(text);
}

void ExDbCommandContext::putError(const OdString& text)
{
    // Uses the io's own error output when it offers one; otherwise the error goes out as ordinary
    // text, and io() cancels when there is no io.
    if (auto* output = dynamic_cast<ExErrorOutput*>(m_io.get()))
        output->putError(text);
    else
        io().putString(text);
}

OdString ExDbCommandContext::getString(const OdString& prompt, int options, const OdString& defaultValue,
                                       const OdString& keywords, OdEdStringTracker* tracker)
{
    // Loops until an answer is accepted, and each prompt forgets the previous untaken text. An
    // empty answer is handled in this order: thrown with kThrowEmpty, replaced by a non-empty
    // default, returned as is unless kInpNonEmpty is set, and otherwise refused with a message
    // before asking again.
    for (;;) {
        m_untakenText = OdString();
        const OdString text = io().getString(prompt, options, tracker);
        if (text.isEmpty()) {
            if (has(options, kThrowEmpty))
                throw OdEdEmptyInput();
            if (!defaultValue.isEmpty())
                return defaultValue;
            if (!has(options, kInpNonEmpty))
                return text;
            putError(OD_T("Enter non-empty value"));
            continue;
        }
        // Only non-empty text is handed to the keyword list.
        KeywordList(keywords).check(text);
        return text;
    }
}

int ExDbCommandContext::getKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex, int options,
                                   OdEdInputTracker*)
{
    const KeywordList list(keywords);
    OdString text = prompt;
    // With no prompt, one is built from the display names: keywords shown as Yes and No give
    // "Enter one of keywords [Yes/No]".
    if (text.isEmpty()) {
        text = OD_T("Enter one of keywords [");
        for (int i = 0; i < list.size(); ++i) {
            if (i)
                text += OdChar('/');
            text += list.at(i).displayName;
        }
        text += OdChar(']');
    }
    // The unsigned comparison also rejects negative indexes: -1 becomes a huge value and fails the
    // test, so -1 means no default.
    const bool hasDefault = static_cast<unsigned>(defaultIndex) < static_cast<unsigned>(list.size());
    if (hasDefault)
        text += OdString(OD_T("<")) + list.at(defaultIndex).displayName + OD_T(">");
    text += OdChar(':');
    for (;;) {
        // An empty answer is allowed only when a default can answer it; otherwise getString itself
        // insists on text.
        const int askOptions = hasDefault ? (options & ~kInpNonEmpty) : (options | kInpNonEmpty);
        const OdString answer = getString(text, askOptions);
        if (answer.isEmpty() && hasDefault)
            return defaultIndex;
        const int index = list.find(answer);
        if (index >= 0)
            return index;
        // An unknown answer prints a blank line and the error, then asks again with the same
        // prompt.
        putString(OdString());
        putError(OD_T("Invalid option keyword."));
    }
}

int ExDbCommandContext::getInt(const OdString& prompt, int, int defaultValue, const OdString& keywords,
                               OdEdInputTracker*)
{
    // The options and tracker are not used; the keywords still go through getString.
    const OdString answer = getString(prompted(prompt, OD_T("Enter an integer value:")), 0, OdString(), keywords);
    if (answer.isEmpty())
        return defaultValue;
    // Leading blanks and a sign, then digits; the rest is ignored, no number is 0,
    // and a number beyond the range saturates.
    const std::wstring text = answer.toStdWString();
    // errno is cleared so that ERANGE can only come from this call. Where long is 64 bits,
    // 3000000000 exceeds INT_MAX and returns INT_MAX; where long is 32 bits, wcstol itself
    // saturates at LONG_MAX with ERANGE, and the same branch answers.
    errno = 0;
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    if (value > INT_MAX || (errno == ERANGE && value > 0))
        return INT_MAX;
    if (value < INT_MIN || (errno == ERANGE && value < 0))
        return INT_MIN;
    return static_cast<int>(value);
}

double ExDbCommandContext::getReal(const OdString& prompt, int options, double defaultValue,
                                   const OdString& keywords, OdEdInputTracker*)
{
    const OdString text = prompted(prompt, OD_T("Enter a real value:"));
    for (;;) {
        const OdString answer = getString(text, options, OdString(), keywords);
        if (answer.isEmpty())
            return defaultValue;
        // Only parse failures are handled here; any other error from the formatter leaves the
        // loop.
        try {
            return baseFormatter().unformatLinear(answer);
        } catch (const OdError& error) {
            if (!isParseFailure(error))
                throw;
            if (has(options, kThrowOther))
                throw OdEdOtherInput(answer);
            putError(severalKeywords(keywords) ? OD_T("Requires real value or optional keyword.")
                                               : OD_T("Requires real value."));
        }
    }
}

double ExDbCommandContext::getAngle(const OdString& prompt, int options, double defaultValue,
                                    const OdString& keywords, OdEdRealTracker*)
{
    const OdString text = prompted(prompt, OD_T("Specify an angle:"));
    for (;;) {
        const OdString answer = getString(text, options, OdString(), keywords);
        if (answer.isEmpty())
            return defaultValue;
        double angle = 0.0;
        try {
            angle = baseFormatter().unformatAngle(answer);
        } catch (const OdError& error) {
            if (!isParseFailure(error))
                throw;
            if (has(options, kThrowOther))
                throw OdEdOtherInput(answer);
            putError(severalKeywords(keywords) ? OD_T("Requires valid numeric angle or optional keyword.")
                                               : OD_T("Requires valid numeric angle."));
            continue;
        }
        // Option bit 0x100 makes the result relative to the drawing's ANGBASE: with ANGBASE 0.5, a
        // parsed 1.0 becomes 0.5. Without a database the angle is kept as parsed.
        if (has(options, 0x100) && m_database)
            angle -= m_database->getANGBASE();
        return angle;
    }
}

std::shared_ptr<OdCmColor> ExDbCommandContext::getColor(const OdString& prompt, int options,
                                                        const OdCmColor* defaultValue, const OdString& keywords,
                                                        OdEdInputTracker*)
{
    const OdString text = prompted(prompt, OD_T("Specify a color:"));
    for (;;) {
        // The default goes to getString as text, so an empty answer comes back as that text and is
        // parsed like a typed one; with no default, an empty answer reaches the parser as empty
        // text.
        const OdString defaultText = defaultValue ? baseFormatter().formatCmColor(*defaultValue) : OdString();
        const OdString answer = getString(text, options, defaultText, keywords);
        try {
            return std::make_shared<OdCmColor>(baseFormatter().unformatCmColor(answer));
        } catch (const OdError& error) {
            if (!isParseFailure(error))
                throw;
            if (has(options, kThrowOther))
                throw OdEdOtherInput(answer);
            putError(severalKeywords(keywords) ? OD_T("Requires color value or optional keyword.")
                                               : OD_T("Invalid color value."));
        }
    }
}

OdCmColor ExDbCommandContext::getCmColor(const OdString& prompt, int options, const OdCmColor* defaultValue,
                                         const OdString& keywords, OdEdInputTracker* tracker)
{
    // Called only for its throw: without a database, no colour is asked for.
    database();
    const std::shared_ptr<OdCmColor> color = getColor(prompt, options, defaultValue, keywords, tracker);
    // getColor is virtual, so an override may return null; that is reported once and raised as
    // eInvalidInput.
    if (!color) {
        static std::atomic<bool> reported{false};
        assertOnce(reported, "pColor", 1466);
        throw OdError(eInvalidInput);
    }
    return *color;
}

OdString ExDbCommandContext::getFilePath(const OdString& prompt, int options, const OdString& dialogCaption,
                                         const OdString& defaultExtension, const OdString& fileName,
                                         const OdString& filter, const OdString& keywords, OdEdInputTracker* tracker)
{
    OdDbHostAppServices* services = m_database ? m_database->appServices() : nullptr;
    // With host services and FILEDIA off, the path is typed and trimmed of surrounding blanks;
    // typing ~ asks for the dialog instead.
    if (services) {
        if (!services->getFILEDIA()) {
            const OdString typed = OdEdUserIO::getFilePath(prompt, options, dialogCaption, defaultExtension,
                                                           fileName, filter, keywords, tracker);
            if (typed != OD_T("~"))
                return OdString(typed.toQString().trimmed());
        }
        // Only the low two option bits go to the dialog. A dialog the host cannot show answers
        // *unsupported*, and the path is then typed; without services it is always typed.
        const OdString chosen = services->fileDialog(options & 3, dialogCaption, defaultExtension, fileName, filter);
        if (chosen != OD_T("*unsupported*"))
            return chosen;
    }
    return OdEdUserIO::getFilePath(prompt, options, dialogCaption, defaultExtension, fileName, filter, keywords,
                                   tracker);
}

OdEdPointDefTrackerPtr ExDbCommandContext::createRubberBand(const OdGePoint3d& basePoint, OdGsModel* model) const
{
    return Sketvon::createRubberBand(basePoint, model);
}

OdEdPointDefTrackerPtr ExDbCommandContext::createRectFrame(const OdGePoint3d& basePoint, OdGsModel* model) const
{
    return Sketvon::createRectFrame(basePoint, model);
}

OdGePoint3d ExDbCommandContext::getPoint(const OdString& prompt, int options, const OdGePoint3d* defaultValue,
                                         const OdString& keywords, OdEdPointTracker* tracker)
{
    const OdString text = prompted(prompt, OD_T("Enter a point:"));
    OdEdPointTrackerPtr own;
    // A caller without a tracker gets one based at the last point; the rectangle frame wins when
    // both option bits are set, and with neither bit there is no tracker.
    if (!tracker) {
        if (has(options, kGptRectFrame))
            own = createRectFrame(m_lastPoint);
        else if (has(options, kGptRubberBand))
            own = createRubberBand(m_lastPoint);
        tracker = own.get();
    }
    for (;;) {
        OdGePoint3d point;
        enum class Answer { Point, Typed, Empty } answer = Answer::Point;
        OdString typed;
        // Cleared before each prompt so that untakenText only describes the latest answer.
        m_untakenText = OdString();
        try {
            point = io().getPoint(text, options, tracker);
        } catch (const OdEdOtherInput& other) {
            answer = Answer::Typed;
            typed = other.string();
        } catch (const OdEdEmptyInput&) {
            answer = Answer::Empty;
        }

        // Typed text is first checked against the keywords when there are any. Text with no comma
        // after its first character, such as 12 or ,5, is not a point: it is kept as untaken text
        // and rethrown for the caller.
        if (answer == Answer::Typed && !typed.isEmpty()) {
            if (!keywords.isEmpty())
                KeywordList(keywords).check(typed);
            const QString line = typed.toQString();
            if (line.indexOf(QLatin1Char(','), 1) < 0) {
                m_untakenText = typed;
                throw OdEdOtherInput(typed);
            }
            // Up to three comma-separated parts are parsed as linear values, and missing ones stay
            // 0: 10,20 gives (10,20,0), and a fourth part is ignored.
            const QStringList parts = line.split(QLatin1Char(','));
            try {
                double values[3] = {0.0, 0.0, 0.0};
                for (int i = 0; i < parts.size() && i < 3; ++i)
                    values[i] = baseFormatter().unformatLinear(OdString(parts.at(i)));
                point = OdGePoint3d(values[0], values[1], values[2]);
            } catch (const OdError& error) {
                if (!isParseFailure(error))
                    throw;
                if (has(options, kThrowOther)) {
                    m_untakenText = typed;
                    throw OdEdOtherInput(typed);
                }
                putError(keywords.isEmpty() ? OD_T("Invalid point.") : OD_T("Point or option keyword required."));
                continue;
            }
        } else if (answer != Answer::Point) {
            // An empty line (Esc) and the stream's empty input (the right button) end
            // the input unless a default answers or the caller takes empty input.
            if (has(options, kThrowEmpty))
                throw OdEdEmptyInput();
            // Typed text that is empty lands here too; without a default, the input is cancelled
            // rather than answered.
            if (!defaultValue)
                throw OdEdCancel();
            point = *defaultValue;
        }

        // The limits check covers x and y only and applies to defaults too; a point outside them
        // is refused and asked for again, and LASTPOINT keeps its old value.
        if (!has(options, kGptNoLimCheck) && m_database && m_database->getLIMCHECK()) {
            const OdGePoint2d low = m_database->getLIMMIN();
            const OdGePoint2d high = m_database->getLIMMAX();
            if (point.x < low.x || point.x > high.x || point.y < low.y || point.y > high.y) {
                putError(OD_T("**Outside limits"));
                continue;
            }
        }
        // Only an accepted point becomes the last point, which later rubber bands and getDist
        // start from.
        setLASTPOINT(point);
        return point;
    }
}

OdGePoint3d ExDbCommandContext::pointOrNumber(const OdString& prompt, int options, const OdString& keywords,
                                              OdEdPointTracker* tracker)
{
    for (;;) {
        OdString typed;
        try {
            // kThrowOther is forced so that any text that is not a point comes back here to be
            // tried as a number.
            return getPoint(prompt, with(options, kThrowOther), nullptr, keywords, tracker);
        } catch (const OdEdOtherInput& other) {
            typed = other.string();
        }
        double value = 0.0;
        try {
            value = baseFormatter().unformatLinear(typed);
        } catch (const OdError& error) {
            if (!isParseFailure(error))
                throw;
            // The caller's own kThrowOther passes the unparsed text on instead of showing the
            // message.
            if (has(options, kThrowOther))
                throw OdEdOtherInput(typed);
            if (keywords.isEmpty())
                putError(tracker ? OD_T("Requires numeric distance or second point.")
                                 : OD_T("Requires numeric distance or two points."));
            else
                putError(tracker ? OD_T("Requires numeric distance, second point, or option keyword.")
                                 : OD_T("Requires numeric distance, two points, or option keyword."));
            continue;
        }
        // The number was taken, so it is no longer untaken text; it travels as RealInput, which
        // the caller must catch.
        m_untakenText = OdString();
        throw RealInput{value};
    }
}

double ExDbCommandContext::getDist(const OdString& prompt, int options, double defaultValue,
                                   const OdString& keywords, OdEdRealTracker* tracker)
{
    OdString text = prompted(prompt, OD_T("Enter a distance:"));
    OdGePoint3d first;
    // Starting from the last point skips the first prompt; otherwise a number typed there is the
    // distance itself and returns at once.
    if (has(options, kGdsFromLastPoint)) {
        first = m_lastPoint;
    } else {
        try {
            first = pointOrNumber(text, options, keywords, nullptr);
        } catch (const RealInput& number) {
            if (tracker)
                tracker->setValue(number.value);
            return number.value;
        }
        text = OD_T("Specify second point:");
    }

    OdSmartPtr<Sketvon::PointToDistTracker> distTracker;
    // The caller's real tracker is fed distances through a point tracker based at the first point.
    if (tracker)
        distTracker = Sketvon::createPointToDistTracker(first, tracker, static_cast<OdUInt32>(options), m_database);
    double result = defaultValue;
    try {
        // kThrowEmpty is forced so that an empty answer comes back as OdEdEmptyInput and can fall
        // to the default here, or propagate when the caller asked for that. From (0,0,0) to
        // (3,4,0) the result is 5; with bit 0x400 and a tracker, the tracker's distance() gives it
        // instead.
        const OdGePoint3d second = pointOrNumber(text, with(options, kThrowEmpty), keywords, distTracker.get());
        result = (distTracker.get() && has(options, 0x400)) ? distTracker->distance(second) : first.distanceTo(second);
    } catch (const RealInput& number) {
        result = number.value;
    } catch (const OdEdEmptyInput&) {
        if (has(options, kThrowEmpty))
            throw;
        result = defaultValue;
    }
    // The tracker sees the final value, the default included.
    if (tracker)
        tracker->setValue(result);
    return result;
}

