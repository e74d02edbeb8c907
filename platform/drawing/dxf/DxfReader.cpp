#include "OdDbDxfReader.h"

#include "DatabaseHeader.h"
#include "BlockReferenceCheck.h"
#include "BuiltInClasses.h"
#include "ClassRegistry.h"
#include "DatabaseImpl.h"
#include "DbStub.h"
#include "DxfGroupSource.h"
#include "DxfItems.h"
#include "DxfText.h"
#include "DxfValueRepairs.h"
#include "EntityDxfClasses.h"
#include "OdDbAttribute.h"
#include "OdDbBlockReference.h"
#include "OdDb2dPolyline.h"
#include "OdDb3dPolyline.h"
#include "OdDbPolyFaceMesh.h"
#include "OdDbPolygonMesh.h"
#include "OdDbBlockTable.h"
#include "OdDbDictionary.h"
#include "OdDbLayerTable.h"
#include "OdDbLayout.h"
#include "OdDbObjectIterator.h"
#include "OdDbProxy.h"
#include "OdDbTables.h"
#include "OdDbViewport.h"
#include "OdError.h"
#include "OdFileStreamBuf.h"
#include "OdLyLayerFilter.h"
#include "PlotStyleNames.h"

#include <QHash>
#include <QTextCodec>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

namespace DrawingRuntime {
namespace {

constexpr int kMaxPreviewBytes = 16 * 1024 * 1024;

// Handles come as handle groups or, in group 5, as text.
OdDbHandle handleOf(const OdResBuf& item)
{
    if (OdResBuf::valueTypeOf(item.restype()) == OdResBuf::kString)
        return OdDbHandle(item.getString());
    return item.getHandle();
}

OdDbHandle handleOf(const DxfItem& item)
{
    if (item.type == OdResBuf::kString)
        return OdDbHandle(DxfItem::handleOfText(item.view()));
    return OdDbHandle(item.type == OdResBuf::kHandle ? static_cast<OdUInt64>(item.integer) : 0);
}

bool isPointCode(int code)
{
    return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || code == 210
        || (code >= 1010 && code <= 1013);
}

// Items as read from a file: point groups (n, n+10, n+20) are joined into one
// point item, where a file keeps them as separate groups.
void joinPoints(std::vector<DxfItem>& items)
{
    std::size_t out = 0;
    const std::size_t count = items.size();
    for (std::size_t i = 0; i < count; ++i) {
        DxfItem item = items[i];
        if (isPointCode(item.code)) {
            // The x group is a point item with x set; y and z follow as doubles of
            // the codes 10 and 20 higher.
            OdUInt8 dimensions = 1;
            if (i + 1 < count && items[i + 1].code == item.code + 10) {
                item.y = items[++i].x;
                dimensions = 2;
                if (i + 1 < count && items[i + 1].code == item.code + 20) {
                    item.z = items[++i].x;
                    dimensions = 3;
                }
            }
            item.dimensions = dimensions < 2 ? 2 : dimensions;
        }
        items[out++] = item;
    }
    items.resize(out);
}

// Joins a vertex, face record or attribute to the entity it follows; false when the
// owner takes no such follower.
bool attachFollower(OdDbObject* owner, OdDbObject* follower, const OdDbHandle& handle,
                    const std::function<OdDbObjectId(const OdDbHandle&, const std::function<OdDbObjectId()>&)>& withHandle)
{
    if (OdDb2dPolyline* polyline = dynamic_cast<OdDb2dPolyline*>(owner)) {
        if (OdDb2dVertex* vertex = dynamic_cast<OdDb2dVertex*>(follower)) {
            withHandle(handle, [&] { return polyline->appendVertex(vertex); });
            return true;
        }
    } else if (OdDb3dPolyline* polyline3d = dynamic_cast<OdDb3dPolyline*>(owner)) {
        if (OdDb3dPolylineVertex* vertex = dynamic_cast<OdDb3dPolylineVertex*>(follower)) {
            withHandle(handle, [&] { return polyline3d->appendVertex(vertex); });
            return true;
        }
    } else if (OdDbPolyFaceMesh* faces = dynamic_cast<OdDbPolyFaceMesh*>(owner)) {
        if (OdDbPolyFaceMeshVertex* vertex = dynamic_cast<OdDbPolyFaceMeshVertex*>(follower)) {
            withHandle(handle, [&] { return faces->appendVertex(vertex); });
            return true;
        }
        if (OdDbFaceRecord* face = dynamic_cast<OdDbFaceRecord*>(follower)) {
            withHandle(handle, [&] { return faces->appendFaceRecord(face); });
            return true;
        }
    } else if (OdDbBlockReference* insert = dynamic_cast<OdDbBlockReference*>(owner)) {
        if (OdDbAttribute* attribute = dynamic_cast<OdDbAttribute*>(follower)) {
            withHandle(handle, [&] { return insert->appendAttribute(attribute); });
            return true;
        }
    } else if (OdDbPolygonMesh* mesh = dynamic_cast<OdDbPolygonMesh*>(owner)) {
        if (OdDbPolygonMeshVertex* vertex = dynamic_cast<OdDbPolygonMeshVertex*>(follower)) {
            withHandle(handle, [&] { return mesh->appendVertex(vertex); });
            return true;
        }
    }
    return false;
}

// One record: the items of its object (points joined, no extended data), its
// extended data, and what the reader needs before the object exists. A section
// reads its records into one, so that the room of its items is made once.
struct DxfRecord {
    std::string_view name; // a view of the file's data
    qint64 where = 0;
    std::vector<DxfItem> items;
    // Text of items that the source does not keep (binary chunks of binary files).
    std::deque<std::string> owned;
    OdResBufPtr xdata;
    OdDbHandle handle;
    OdDbHandle owner;
    std::vector<std::string_view> markers;
    const DxfTextDecoder* decoder = nullptr;

    void clear()
    {
        items.clear();
        owned.clear();
        xdata = nullptr;
        handle = owner = OdDbHandle();
        markers.clear();
        m_resBufs.clear();
    }
    QString nameText() const { return QString::fromLatin1(name.data(), static_cast<int>(name.size())); }
    QString markerText(std::string_view marker) const { return decoder->decode(100, marker).toQString(); }
    // The items as OdResBuf, made on first ask: for table records and objects,
    // whose fields the reader sets itself.
    const std::vector<OdResBufPtr>& resBufs() const
    {
        if (m_resBufs.size() != items.size()) {
            m_resBufs.clear();
            m_resBufs.reserve(items.size());
            for (const DxfItem& item : items)
                m_resBufs.push_back(item.toResBuf(*decoder));
        }
        return m_resBufs;
    }
    const DxfItem* firstItem(int code) const
    {
        for (const DxfItem& item : items) {
            if (item.code == code)
                return &item;
        }
        return nullptr;
    }
    const OdResBuf* first(int code) const
    {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].code == code)
                return resBufs()[i].get();
        }
        return nullptr;
    }
    QString string(int code) const
    {
        const DxfItem* item = firstItem(code);
        return item && item->type == OdResBuf::kString ? decoder->decode(code, item->view()).toQString() : QString();
    }
    OdInt64 integer(int code, OdInt64 fallback = 0) const
    {
        const DxfItem* item = firstItem(code);
        if (!item)
            return fallback;
        switch (item->type) {
        case OdResBuf::kBool: return item->integer != 0 ? 1 : 0;
        case OdResBuf::kInt16:
        case OdResBuf::kInt32:
        case OdResBuf::kInt64: return item->integer;
        default: return fallback;
        }
    }
    // The items after the subclass marker of that name (empty when it is missing).
    std::vector<const OdResBuf*> part(const QString& marker) const
    {
        std::vector<const OdResBuf*> result;
        bool in = false;
        for (const OdResBufPtr& item : resBufs()) {
            if (item->restype() == 100) {
                in = item->getString().toQString().compare(marker, Qt::CaseInsensitive) == 0;
                continue;
            }
            if (in)
                result.push_back(item.get());
        }
        return result;
    }

private:
    mutable std::vector<OdResBufPtr> m_resBufs;
};

class ProgressScope {
public:
    ProgressScope(OdDbHostAppServices* services, qint64 size) : m_services(services), m_size(size)
    {
        if (m_services)
            m_meter = m_services->newProgressMeter();
        if (m_meter) {
            m_meter->start(OD_T("Loading"));
            m_meter->setLimit(100);
        }
    }
    ~ProgressScope()
    {
        if (m_meter) {
            m_meter->stop();
            m_services->releaseProgressMeter(m_meter);
        }
    }
    void at(qint64 position)
    {
        if (!m_meter || m_size <= 0)
            return;
        const int percent = static_cast<int>(position * 100 / m_size);
        while (m_done < percent) {
            m_meter->meterProgress();
            ++m_done;
        }
    }

private:
    OdDbHostAppServices* m_services;
    OdDbHostAppProgressMeter* m_meter = nullptr;
    qint64 m_size;
    int m_done = 0;
};

class DxfReader {
public:
    DxfReader(OdDbHostAppServices* services, const QByteArray& data, const QString& fileName, bool mapped)
        : m_services(services), m_source(data, fileName, mapped), m_fileName(fileName), m_fileNameText(fileName),
          m_progress(services, data.size())
    {
        updateDecoder();
    }

    OdDbDatabasePtr read();

private:
    OdDbDatabasePtr readWhole();
    DatabaseImpl& impl() { return m_db->impl(); }
    [[noreturn]] void fail(const QString& what, qint64 where) const { m_source.fail(what, where); }
    bool nextGroup(DxfRawGroup& group) { return m_source.next(group); }
    DxfRawGroup expectGroup(qint64 where);
    // What keeps a value from being used.
    enum class ValueProblem { kNone, kEmpty, kNoNumber, kOutOfRange, kNoHandle, kNoBytes, kNoObject };
    // The group's value in the item; text the source does not keep goes to `owned`
    // (without it, the item must be used before the next group is read). A handle
    // that cannot be used leaves the null handle and its text in the item.
    ValueProblem parseItem(const DxfRawGroup& group, DxfItem& item, std::deque<std::string>* owned);
    // A value the drawing goes without, for the warnings: counted per place, group,
    // problem and what became of it, with the first one quoted.
    void note(const QString& place, int code, ValueProblem problem, std::string_view text, qint64 where,
              const QString& outcome);
    void reportNotes();
    void readRecord(DxfRecord& record, const DxfRawGroup& start);
    bool nextSectionRecord(DxfRecord& record, std::string_view& word);
    void updateDecoder() { m_decoder.setCodec(m_utf8 ? nullptr : m_codec); }
    void skipSection(qint64 where);

    void readHeader();
    void readClasses();
    void readTables();
    void readBlocks();
    void readEntities();
    // True for the block of model space or of a paper-space layout.
    bool isLayoutBlock(OdDbStub* stub) const;
    void adoptLayoutRecord(const OdDbObjectId& block, const OdDbHandle& recordHandle);
    void readObjects();
    void readThumbnail();
    void ensureDefaults();
    void resolveHeaderNames();
    void finish();
    void eraseDefault(const OdDbObjectId& id);

    // Adds an object with the file's handle (a fresh one when it is taken).
    template <class Add>
    OdDbObjectId withHandle(const OdDbHandle& handle, Add add);
    bool rehandle(const OdDbObjectId& id, const OdDbHandle& handle);
    void makeRoomFor(const OdDbHandle& handle);
    void moveStub(OdDbStub* stub, OdUInt64 handle);
    OdDbObjectId remember(const OdDbObjectId& id)
    {
        claim(static_cast<OdDbStub*>(id));
        return id;
    }
    OdDbObjectId idOf(const OdDbHandle& handle);

    OdRxClass* classFor(const DxfRecord& record) const;
    OdDbObjectPtr makeObject(const DxfRecord& record, bool entity);
    OdDbObjectPtr makeProxy(const DxfRecord& record, bool entity);
    void readInto(const OdDbObjectId& id, const DxfRecord& record);
    void readEntityInto(const DxfRecord& record, const OdDbObjectId& blockId);
    void readFollowers(const OdDbObjectPtr& owner);
    void applyXData(OdDbObject* object, const DxfRecord& record);
    OdDbObjectId tableFor(const QString& name);
    void applyRecordFields(OdDbSymbolTableRecord* record, const DxfRecord& dxf);
    void applyViewAndStyleFields(OdDbSymbolTableRecord* record, const DxfRecord& dxf);
    OdDbObjectId blockNamed(const QString& name, bool create);
    void noteProxy(const OdDbObjectId& id) { m_proxies.push_back(id); }

    OdDbHostAppServices* m_services;
    DxfGroupSource m_source;
    QString m_fileName;
    OdString m_fileNameText;
    ProgressScope m_progress;
    DxfTextDecoder m_decoder;
    // The records that follow an entity (vertices, attributes), read one by one.
    DxfRecord m_follower;
    OdDbDatabasePtr m_db;
    QString m_version;
    QTextCodec* m_codec = QTextCodec::codecForName("windows-1252");
    bool m_utf8 = false;
    OdUInt64 m_handseed = 0;
    OdDb::MeasurementValue m_measurement = OdDb::kEnglish;
    std::vector<std::pair<int, OdResBufPtr>> m_headerValues;
    std::vector<DatabaseHeader::OtherVariable> m_otherVariables;
    bool m_defaultsMade = false;
    OdDbObjectId m_rootDictionary;
    struct PendingEntry {
        OdDbObjectId dictionary;
        QString name;
        OdDbHandle handle;
        qint64 where; // of the dictionary
        int code;
        qint64 line; // of the entry's handle
    };
    std::vector<PendingEntry> m_entries;
    struct PendingLayout {
        OdDbObjectId block;
        OdDbHandle layout;
        qint64 where;
    };
    std::vector<PendingLayout> m_layoutLinks;
    // References of table records to objects the file may have further on
    // (materials, text styles of linetypes), set once everything is read.
    struct PendingReference {
        OdDbObjectId record;
        OdDbHandle handle;
        // Called with the null id when the reference goes.
        std::function<void(OdDbObject* record, const OdDbObjectId& target)> apply;
        // For a reference to a record of a table: the table and the record's class.
        // A value that is no handle of such a record (some writers put the record's
        // name where its handle belongs) is taken as the name of one.
        OdDbObjectId table;
        OdRxClass* targetClass = nullptr;
        QString targetKind;
        // Where the file has it, for the warnings.
        QString recordName;
        int code = 0;
        std::string text;
        qint64 where = 0;
    };
    std::vector<PendingReference> m_references;
    // A reference of a table record that is set once everything is read.
    void refer(const DxfRecord& dxf, const DxfItem& item, const OdDbObjectId& record,
               std::function<void(OdDbObject*, const OdDbObjectId&)> apply, const OdDbObjectId& table = OdDbObjectId(),
               OdRxClass* targetClass = nullptr, const QString& targetKind = QString());
    void resolveReference(const PendingReference& reference);
    std::vector<OdDbObjectId> m_proxies;
    OdUInt8Array m_preview;
    struct ValueNote {
        QString place;
        int code = 0;
        ValueProblem problem = ValueProblem::kNone;
        QString outcome;
        int count = 1;
        QString firstText;
        qint64 firstWhere = 0;
    };
    std::vector<ValueNote> m_notes; // in the order first met
    QHash<QString, int> m_noteIndex;
    // Records of the sections of entities (and the blocks' own records): their
    // numbers are what the drawing shows, so one that cannot be read refuses the
    // file; elsewhere it costs only that value.
    bool m_entityRecords = false;
    struct NamedClass {
        OdRxClass* cls;
        std::string name;
    };
    struct ClassesOfName {
        OdString dxfName;
        std::vector<NamedClass> candidates;
    };
    mutable std::unique_ptr<std::map<std::string, ClassesOfName, std::less<>>> m_classesByName;
    mutable std::vector<OdSmartPtr<OdRxClass>> m_registeredClasses;
    // Stubs of the file's records (default objects the file has are among them).
    // The default objects, and those of them a record of the file took over; every
    // other object is the file's.
    std::unordered_set<OdDbStub*> m_defaults;
    std::unordered_set<OdDbStub*> m_claimed;
    bool fromFile(OdDbStub* stub) const { return !m_defaults.count(stub) || m_claimed.count(stub); }
    void claim(OdDbStub* stub)
    {
        if (m_defaults.count(stub))
            m_claimed.insert(stub);
    }
};

DxfRawGroup DxfReader::expectGroup(qint64 where)
{
    DxfRawGroup group;
    if (!nextGroup(group))
        fail(QStringLiteral("the file ends early"), where);
    return group;
}

namespace {

// A plain decimal ("-12.375", "0.5", "40"): with at most 15 significant digits
// and 22 after the point, the digits as an integer divided once by a power of ten
// give the correctly rounded double, as a full parse does (both are exact doubles
// and the division rounds correctly). False for any other form.
bool plainDecimal(const char* p, const char* end, double& value)
{
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    std::uint64_t digits = 0;
    int significant = 0;
    int scale = 0;
    int before = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++before) {
        if (digits == 0 && *p == '0')
            continue;
        if (++significant > 15)
            return false;
        digits = digits * 10 + std::uint64_t(*p - '0');
    }
    if (before == 0)
        return false;
    if (p < end && *p == '.') {
        ++p;
        if (p == end)
            return false;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (++scale > 22)
                return false;
            if (digits == 0 && *p == '0')
                continue;
            if (++significant > 15)
                return false;
            digits = digits * 10 + std::uint64_t(*p - '0');
        }
    }
    if (p != end)
        return false;
    const double magnitude = double(digits) / powers[scale];
    value = negative ? -magnitude : magnitude;
    return true;
}

// Numbers of a value without copies, whatever the locale: the text between its
// blanks must be the number whole.
struct NumberText {
    const char* begin;
    const char* end;
    NumberText(const char* text, int length) : begin(text), end(text + length)
    {
        while (begin < end && (*begin == ' ' || *begin == '\t'))
            ++begin;
        while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r'))
            --end;
        if (begin < end && *begin == '+')
            ++begin;
    }
    bool toDouble(double& value) const
    {
        if (plainDecimal(begin, end, value))
            return true;
        const auto result = std::from_chars(begin, end, value);
        return result.ec == std::errc() && result.ptr == end && begin < end;
    }
    // Some writers put integers as reals; those are taken when they are whole.
    bool toInteger(long long& value) const
    {
        const auto result = std::from_chars(begin, end, value);
        if (result.ec == std::errc() && result.ptr == end && begin < end)
            return true;
        double real = 0.0;
        if (!toDouble(real) || !(std::fabs(real) < 9.2e18) || real != std::floor(real))
            return false;
        value = static_cast<long long>(real);
        return true;
    }
    bool toHandle(unsigned long long& value) const
    {
        if (begin == end) {
            value = 0;
            return true;
        }
        const auto result = std::from_chars(begin, end, value, 16);
        return result.ec == std::errc() && result.ptr == end && end - begin <= 16;
    }
};

} // namespace

DxfReader::ValueProblem DxfReader::parseItem(const DxfRawGroup& group, DxfItem& item, std::deque<std::string>* owned)
{
    const int code = group.code;
    item = DxfItem();
    item.code = code;
    item.line = static_cast<int>(group.where);
    item.type = OdResBuf::valueTypeOf(code);
    const NumberText number(group.text, group.length);
    bool ok = true;
    // A whole number beyond what the group's type holds, as against no number.
    bool outOfRange = false;
    long long integer = 0;
    const auto keepText = [&] {
        item.text = group.text;
        item.length = group.length;
        if (!group.stable && owned) {
            owned->emplace_back(group.text, static_cast<std::size_t>(group.length));
            item.text = owned->back().data();
        }
    };
    switch (item.type) {
    case OdResBuf::kString: keepText(); break;
    case OdResBuf::kDouble:
    case OdResBuf::kPoint3d: ok = number.toDouble(item.x); break;
    case OdResBuf::kBool:
        ok = number.toInteger(integer);
        item.integer = integer != 0 ? 1 : 0;
        break;
    case OdResBuf::kInt8:
    case OdResBuf::kInt16:
        ok = number.toInteger(integer);
        outOfRange = ok && (integer < -32768 || integer > 65535);
        item.integer = static_cast<OdInt16>(integer);
        break;
    case OdResBuf::kInt32:
        ok = number.toInteger(integer);
        outOfRange = ok && (integer < -2147483648LL || integer > 4294967295LL);
        item.integer = static_cast<OdInt32>(integer);
        break;
    case OdResBuf::kInt64:
        ok = number.toInteger(integer);
        item.integer = integer;
        break;
    case OdResBuf::kHandle: {
        unsigned long long value = 0;
        ok = number.toHandle(value) && number.begin < number.end;
        item.integer = ok ? static_cast<OdInt64>(value) : 0;
        if (!ok) {
            keepText();
            item.unusable = true;
        }
        break;
    }
    case OdResBuf::kBinary: {
        const std::string_view digits = group.word();
        ok = digits.size() % 2 == 0;
        for (char c : digits)
            ok = ok && std::isxdigit(static_cast<unsigned char>(c));
        keepText();
        break;
    }
    case OdResBuf::kNone: ok = false; break;
    }
    if (outOfRange)
        return ValueProblem::kOutOfRange;
    if (ok)
        return ValueProblem::kNone;
    if (number.begin == number.end)
        return ValueProblem::kEmpty;
    if (item.type == OdResBuf::kHandle)
        return ValueProblem::kNoHandle;
    return item.type == OdResBuf::kBinary ? ValueProblem::kNoBytes : ValueProblem::kNoNumber;
}

void DxfReader::note(const QString& place, int code, ValueProblem problem, std::string_view text, qint64 where,
                     const QString& outcome)
{
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(place).arg(code).arg(int(problem)).arg(outcome);
    const auto found = m_noteIndex.constFind(key);
    if (found != m_noteIndex.constEnd()) {
        ++m_notes[*found].count;
        return;
    }
    m_noteIndex.insert(key, static_cast<int>(m_notes.size()));
    ValueNote added;
    added.place = place;
    added.code = code;
    added.problem = problem;
    added.outcome = outcome;
    // Enough of the value to recognise it; its control characters are shown, not obeyed.
    constexpr std::size_t kQuoted = 40;
    added.firstText = escapeControlCharacters(
        m_decoder.decode(code, text.substr(0, std::min(text.size(), kQuoted))).toQString().trimmed());
    if (text.size() > kQuoted)
        added.firstText += QStringLiteral("...");
    added.firstWhere = where;
    m_notes.push_back(added);
}

void DxfReader::reportNotes()
{
    if (!m_services)
        return;
    for (const ValueNote& entry : m_notes) {
        QString problem;
        switch (entry.problem) {
        case ValueProblem::kNone: break;
        case ValueProblem::kNoObject: problem = QStringLiteral("that point to no object"); break;
        case ValueProblem::kEmpty: problem = QStringLiteral("that are empty"); break;
        case ValueProblem::kNoNumber: problem = QStringLiteral("that are no number"); break;
        case ValueProblem::kOutOfRange: problem = QStringLiteral("out of the group's range"); break;
        case ValueProblem::kNoHandle: problem = QStringLiteral("that are no handle"); break;
        case ValueProblem::kNoBytes: problem = QStringLiteral("that are no hexadecimal bytes"); break;
        }
        const QString first = entry.firstText.isEmpty()
                                  ? QStringLiteral("first at %1").arg(m_source.place(entry.firstWhere))
                                  : QStringLiteral("first \"%1\", %2").arg(entry.firstText, m_source.place(entry.firstWhere));
        m_services->warning("dxf", OdString(QStringLiteral("%1: %2 group %3: %4 value(s) %5 (%6): %7")
                                                .arg(m_fileName, entry.place)
                                                .arg(entry.code)
                                                .arg(entry.count)
                                                .arg(problem, first, entry.outcome)));
    }
}

namespace {

QString handleText(const OdDbHandle& handle)
{
    return handle.isNull() ? QStringLiteral("without handle") : handle.ascii().toQString();
}

} // namespace

void DxfReader::readRecord(DxfRecord& record, const DxfRawGroup& start)
{
    record.clear();
    record.decoder = &m_decoder;
    record.name = start.word();
    record.where = start.where;
    OdResBufPtr xdataTail;
    // Inside a 102 "{NAME" ... "}" group (reactors, extension dictionary) a 330 names
    // a reactor, never the owner.
    bool inAppGroup = false;
    bool inXData = false;
    // An application's extended data with a value that cannot be read goes whole:
    // its values mean something only together. The chain is cut back to the item
    // before the application's name.
    OdResBufPtr beforeApp;
    QString appName;
    bool skippingApp = false;
    DxfRawGroup group;
    DxfItem value;
    while (nextGroup(group)) {
        if (group.code == 0) {
            m_source.unget();
            break;
        }
        // Extended data starts with its application name; other groups of the 1000
        // range before it are the record's own (as in an xrecord).
        if (group.code == OdResBufTypes::kDxfRegAppName || inXData) {
            inXData = true;
            if (group.code < 1000)
                fail(QStringLiteral("group %1 inside extended data").arg(group.code), group.where);
            if (group.code == OdResBufTypes::kDxfRegAppName) {
                skippingApp = false;
                beforeApp = xdataTail;
                appName = m_decoder.decode(group.code, group.word()).toQString();
            } else if (skippingApp) {
                continue;
            }
            const ValueProblem problem = parseItem(group, value, nullptr);
            if (problem != ValueProblem::kNone) {
                note(QStringLiteral("%1 extended data").arg(record.nameText()), group.code, problem, group.view(),
                     group.where, QStringLiteral("the extended data of \"%1\" dropped").arg(appName));
                if (beforeApp.isNull())
                    record.xdata = nullptr;
                else
                    beforeApp->setNext(nullptr);
                xdataTail = beforeApp;
                skippingApp = true;
                continue;
            }
            // Extended data points keep their three groups as one point.
            if (group.code >= 1020 && group.code <= 1033 && !xdataTail.isNull()
                && xdataTail->restype() == group.code - 10 && OdResBuf::valueTypeOf(xdataTail->restype()) == OdResBuf::kPoint3d) {
                OdGePoint3d point = xdataTail->getPoint3d();
                point.y = value.x;
                xdataTail->setPoint3d(point);
                continue;
            }
            if (group.code >= 1030 && group.code <= 1033 && !xdataTail.isNull()
                && xdataTail->restype() == group.code - 20) {
                OdGePoint3d point = xdataTail->getPoint3d();
                point.z = value.x;
                xdataTail->setPoint3d(point);
                continue;
            }
            OdResBufPtr item = value.toResBuf(m_decoder);
            if (record.xdata.isNull())
                record.xdata = item;
            else
                xdataTail->setNext(item);
            xdataTail = item;
            continue;
        }
        record.items.emplace_back();
        DxfItem& item = record.items.back();
        const ValueProblem problem = parseItem(group, item, &record.owned);
        if (problem != ValueProblem::kNone) {
            if (item.type == OdResBuf::kHandle) {
                // The reference goes, the record stays: its item holds the null
                // handle. The references of dimension styles are resolved once
                // everything is read, by the name the file may give in the
                // handle's place, and noted then.
                const bool resolvedLater = problem == ValueProblem::kNoHandle && record.name == "DIMSTYLE"
                                           && group.code >= 340 && group.code <= 347;
                if (!resolvedLater)
                    note(record.nameText(), group.code, problem, group.view(), group.where, QStringLiteral("dropped"));
            } else if (m_entityRecords) {
                fail(QStringLiteral("bad value of group %1").arg(group.code), group.where);
            } else {
                // A setting of a table record, object or class: it keeps its default.
                note(record.nameText(), group.code, problem, group.view(), group.where, QStringLiteral("dropped"));
                record.items.pop_back();
                continue;
            }
        }
        if (group.code == 102) {
            const std::string_view text = group.word();
            if (!text.empty() && text.front() == '{')
                inAppGroup = true;
            else if (text == "}")
                inAppGroup = false;
        }
        if (group.code == 5 || (group.code == 105 && record.handle.isNull()))
            record.handle = handleOf(item);
        else if (group.code == 330 && record.owner.isNull() && record.markers.empty() && !inAppGroup)
            record.owner = handleOf(item);
        else if (group.code == 100)
            record.markers.push_back(item.view());
    }
    joinPoints(record.items);
    m_progress.at(m_source.position());
}

void DxfReader::skipSection(qint64 where)
{
    DxfRawGroup group;
    while (nextGroup(group)) {
        if (group.code == 0 && group.word() == "ENDSEC")
            return;
    }
    fail(QStringLiteral("section without ENDSEC"), where);
}

OdDbDatabasePtr DxfReader::read()
{
    try {
        return readWhole();
    } catch (const OdError& error) {
        // A reason of the reader's own names the file. Any other is the runtime
        // refusing a step the file's records led to: the user learns that the
        // file does not hold together, and where, not the runtime's state.
        if (error.code() == eUserBreak || error.description().toQString().startsWith(m_fileName + QLatin1String(": ")))
            throw;
        fail(QStringLiteral("the records of the drawing do not fit together, so it cannot be read"), m_source.lastWhere());
    }
}

OdDbDatabasePtr DxfReader::readWhole()
{
    // Records find their classes in the registry, which must know the runtime's own.
    registerBuiltInClasses();
    m_db = m_services ? m_services->createDatabase(false) : OdDbDatabase::createObject();
    impl().m_undoDisabled = true;
    DxfRawGroup group;
    bool sawEof = false;
    while (nextGroup(group)) {
        if (group.code == 999)
            continue;
        const std::string_view word = group.word();
        if (group.code != 0)
            fail(QStringLiteral("group %1 outside a section").arg(group.code), group.where);
        if (word == "EOF") {
            sawEof = true;
            break;
        }
        if (word != "SECTION")
            fail(QStringLiteral("\"%1\" outside a section")
                     .arg(QString::fromLatin1(word.data(), static_cast<int>(std::min<std::size_t>(word.size(), 40)))),
                 group.where);
        const DxfRawGroup nameGroup = expectGroup(group.where);
        if (nameGroup.code != 2)
            fail(QStringLiteral("section without name"), nameGroup.where);
        const std::string_view name = nameGroup.word();
        if (name != "HEADER" && name != "CLASSES")
            ensureDefaults();
        m_entityRecords = name == "BLOCKS" || name == "ENTITIES";
        if (name == "HEADER")
            readHeader();
        else if (name == "CLASSES")
            readClasses();
        else if (name == "TABLES")
            readTables();
        else if (name == "BLOCKS")
            readBlocks();
        else if (name == "ENTITIES")
            readEntities();
        else if (name == "OBJECTS")
            readObjects();
        else if (name == "THUMBNAILIMAGE")
            readThumbnail();
        else
            skipSection(nameGroup.where);
    }
    if (!sawEof && m_source.size() > 0 && m_version.isEmpty() && !m_defaultsMade)
        fail(QStringLiteral("no drawing in the file"), m_source.lastWhere());
    m_entityRecords = false;
    ensureDefaults();
    finish();
    reportNotes();
    if (m_services) {
        for (const OdString& warning : blockReferenceWarnings(m_db))
            m_services->warning("blocks", warning);
    }
    impl().m_undoDisabled = false;
    return m_db;
}

namespace {

enum HeaderField {
    kNoField,
    kExtMin,
    kExtMax,
    kInsBase,
    kLtScale,
    kTileMode,
    kCLayer,
    kLimMin,
    kLimMax,
    kLimCheck,
    kAngBase,
    kTextSize,
    kTextStyle,
    kPdMode,
    kPdSize,
    kLwDisplay,
    kCodePage,
    kTdCreate,
    kTduCreate,
    kTduUpdate,
    kTdUpdate,
};

// The header field a variable's group goes to, kNoField when none holds it.
int headerField(const QString& variable, int code)
{
    struct Entry {
        const char* name;
        int code;
        HeaderField field;
    };
    static const Entry entries[] = {
        {"$EXTMIN", 10, kExtMin},       {"$EXTMAX", 10, kExtMax},       {"$INSBASE", 10, kInsBase},
        {"$LTSCALE", 40, kLtScale},     {"$TILEMODE", 70, kTileMode},   {"$CLAYER", 8, kCLayer},
        {"$LIMMIN", 10, kLimMin},       {"$LIMMAX", 10, kLimMax},       {"$LIMCHECK", 70, kLimCheck},
        {"$ANGBASE", 50, kAngBase},     {"$TEXTSIZE", 40, kTextSize},   {"$TEXTSTYLE", 7, kTextStyle},
        {"$PDMODE", 70, kPdMode},       {"$PDSIZE", 40, kPdSize},       {"$LWDISPLAY", 290, kLwDisplay},
        {"$DWGCODEPAGE", 3, kCodePage}, {"$TDCREATE", 40, kTdCreate},   {"$TDUPDATE", 40, kTdUpdate},
        {"$TDUCREATE", 40, kTduCreate}, {"$TDUUPDATE", 40, kTduUpdate},
    };
    for (const Entry& entry : entries) {
        if (entry.code == code && variable == QLatin1String(entry.name))
            return entry.field;
    }
    return kNoField;
}

// The variables a written file gets from the header's fields (or, for the version
// and the handle seed, from the writer itself).
bool writtenFromFields(const QString& variable)
{
    static const char* const names[] = {"$ACADVER",  "$HANDSEED", "$MEASUREMENT", "$EXTMIN",   "$EXTMAX",
                                        "$INSBASE",  "$LTSCALE",  "$TILEMODE",    "$CLAYER",   "$LIMMIN",
                                        "$LIMMAX",   "$LIMCHECK", "$ANGBASE",     "$TEXTSIZE", "$TEXTSTYLE",
                                        "$PDMODE",   "$PDSIZE",   "$LWDISPLAY",   "$DWGCODEPAGE",
                                        "$TDCREATE", "$TDUPDATE", "$TDUCREATE", "$TDUUPDATE"};
    for (const char* name : names) {
        if (variable == QLatin1String(name))
            return true;
    }
    return false;
}

// A date from its Julian day number with the time of day as the fraction; an
// invalid date for a value outside any plausible range.
OdDbDate dateOfJulian(double value)
{
    OdDbDate date;
    if (!std::isfinite(value) || value < 1.0 || value > 1.0e7)
        return date;
    const double day = std::floor(value);
    const OdInt32 msecs = std::min<OdInt32>(static_cast<OdInt32>(std::lround((value - day) * 86400000.0)), 86399999);
    date.setJulianDate(static_cast<OdInt32>(day), msecs);
    return date;
}

} // namespace

void DxfReader::readHeader()
{
    DxfRawGroup group;
    QString variable;
    qint64 where = 0;
    while (true) {
        if (!nextGroup(group))
            fail(QStringLiteral("section without ENDSEC"), where);
        where = group.where;
        if (group.code == 0) {
            if (group.word() == "ENDSEC")
                return;
            fail(QStringLiteral("unexpected record in the header"), group.where);
        }
        if (group.code == 9) {
            const std::string_view name = group.word();
            variable = QString::fromLatin1(name.data(), static_cast<int>(name.size()));
            continue;
        }
        // A variable whose value cannot be read keeps its default, with the groups
        // of its point all the same.
        DxfItem value;
        ValueProblem problem = parseItem(group, value, nullptr);
        const auto dropped = [&](const DxfRawGroup& bad) {
            if (problem == ValueProblem::kNone)
                return false;
            note(QStringLiteral("header variable %1").arg(variable), bad.code, problem, bad.view(), bad.where,
                 QStringLiteral("dropped"));
            return true;
        };
        OdResBufPtr item = value.toResBuf(m_decoder);
        bool planar = false;
        if (OdResBuf::valueTypeOf(group.code) == OdResBuf::kPoint3d) {
            OdGePoint3d point = item->getPoint3d();
            planar = true;
            DxfRawGroup more;
            DxfItem coordinate;
            const auto take = [&](double& into) {
                if (problem != ValueProblem::kNone)
                    return;
                problem = parseItem(more, coordinate, nullptr);
                if (!dropped(more))
                    into = coordinate.x;
            };
            dropped(group);
            if (nextGroup(more)) {
                if (more.code == group.code + 10) {
                    take(point.y);
                    if (nextGroup(more)) {
                        if (more.code == group.code + 20) {
                            take(point.z);
                            planar = false;
                        } else
                            m_source.unget();
                    }
                } else {
                    m_source.unget();
                }
            }
            if (problem != ValueProblem::kNone)
                continue;
            item->setPoint3d(point);
        } else if (dropped(group)) {
            continue;
        }
        if (variable == QLatin1String("$ACADVER") && group.code == 1) {
            m_version = item->getString().toQString().trimmed();
            m_utf8 = m_version.compare(QLatin1String("AC1021")) >= 0;
            updateDecoder();
        } else if (variable == QLatin1String("$DWGCODEPAGE") && group.code == 3) {
            if (QTextCodec* codec = codecForDxfCodePage(item->getString().toQString())) {
                m_codec = codec;
                updateDecoder();
            }
            m_headerValues.emplace_back(kCodePage, item);
        } else if (variable == QLatin1String("$HANDSEED") && group.code == 5) {
            m_handseed = handleOf(*item).value();
        } else if (variable == QLatin1String("$MEASUREMENT") && group.code == 70) {
            m_measurement = item->getInt16() == 1 ? OdDb::kMetric : OdDb::kEnglish;
        } else if (const int field = headerField(variable, group.code)) {
            m_headerValues.emplace_back(field, item);
        } else if (!writtenFromFields(variable)) {
            // A variable no field holds goes back into a written file as read.
            if (m_otherVariables.empty() || m_otherVariables.back().name != OdString(variable))
                m_otherVariables.push_back(DatabaseHeader::OtherVariable{OdString(variable), item, planar});
            else {
                m_otherVariables.back().values->last()->setNext(item.get());
                if (OdResBuf::valueTypeOf(item->restype()) == OdResBuf::kPoint3d)
                    m_otherVariables.back().planar = planar;
            }
        }
    }
}

void DxfReader::readClasses()
{
    // The registered classes decide how records are read; the section only names them.
    DxfRawGroup group;
    while (true) {
        if (!nextGroup(group))
            fail(QStringLiteral("section without ENDSEC"), m_source.lastWhere());
        if (group.code == 0 && group.word() == "ENDSEC")
            return;
        if (group.code != 0)
            fail(QStringLiteral("group outside a record"), group.where);
        readRecord(m_follower, group);
    }
}

void DxfReader::ensureDefaults()
{
    if (m_defaultsMade)
        return;
    m_defaultsMade = true;
    // The default objects take handles above every handle of the file, so the
    // file's objects keep theirs; records of the file that match a default object
    // take it over (with the file's handle).
    DatabaseImpl& d = impl();
    if (m_handseed > d.m_handseed && m_handseed < (OdUInt64(1) << 60))
        d.m_handseed = m_handseed;
    m_db->initialize(m_measurement);
    for (OdDbStub& stub : d.m_stubs)
        m_defaults.insert(&stub);
    DatabaseHeader* header = d.header();
    header->originalVersion = OdString(m_version);
    for (const auto& value : m_headerValues) {
        const OdResBuf* rb = value.second.get();
        switch (value.first) {
        case kExtMin: header->extmin = rb->getPoint3d(); break;
        case kExtMax: header->extmax = rb->getPoint3d(); break;
        case kInsBase: header->insbase = rb->getPoint3d(); break;
        case kLtScale: header->ltscale = rb->getDouble(); break;
        case kTileMode: header->tileMode = rb->getInt16() != 0; break;
        case kLimMin: header->limmin = OdGePoint2d(rb->getPoint3d().x, rb->getPoint3d().y); break;
        case kLimMax: header->limmax = OdGePoint2d(rb->getPoint3d().x, rb->getPoint3d().y); break;
        case kLimCheck: header->limcheck = rb->getInt16() != 0; break;
        case kAngBase: header->angbase = rb->getDouble(); break;
        case kTextSize: header->textsize = rb->getDouble(); break;
        case kPdMode: header->pdmode = rb->getInt16(); break;
        case kPdSize: header->pdsize = rb->getDouble(); break;
        case kLwDisplay: header->lwdisplay = rb->getBool(); break;
        case kCodePage: {
            const QString page = rb->getString().toQString().trimmed().toUpper();
            bool ok = false;
            const int number = page.startsWith(QLatin1String("ANSI_")) ? page.mid(5).toInt(&ok) : 0;
            if (ok && number > 0)
                header->codePage = number;
            break;
        }
        case kTdCreate: header->tdcreate = dateOfJulian(rb->getDouble()); break;
        case kTdUpdate: header->tdupdate = dateOfJulian(rb->getDouble()); break;
        case kTduCreate: header->tducreate = dateOfJulian(rb->getDouble()); break;
        case kTduUpdate: header->tduupdate = dateOfJulian(rb->getDouble()); break;
        default: break; // the layer and style names wait for the tables
        }
    }
    header->otherVariables = m_otherVariables;
}

void DxfReader::resolveHeaderNames()
{
    // The current layer and text style, named in the header, once the tables are read.
    DatabaseHeader* header = impl().header();
    for (const auto& value : m_headerValues) {
        if (value.first != kCLayer && value.first != kTextStyle)
            continue;
        const OdDbObjectId tableId = value.first == kCLayer ? m_db->getLayerTableId() : m_db->getTextStyleTableId();
        OdDbSymbolTablePtr table = tableId.safeOpenObject();
        const OdDbObjectId id = table->getAt(value.second->getString());
        if (id.isNull())
            continue; // a name the file has no record of leaves the default
        (value.first == kCLayer ? header->clayer : header->textstyle) = id;
    }
}

template <class Add>
OdDbObjectId DxfReader::withHandle(const OdDbHandle& handle, Add add)
{
    DatabaseImpl& d = impl();
    if (handle.isNull())
        return remember(add());
    makeRoomFor(handle);
    OdDbStub* existing = d.stubOf(handle.value());
    if (existing && existing->object)
        return remember(add()); // a handle used twice: the later object takes a fresh one
    const OdUInt64 saved = d.m_handseed;
    d.m_handseed = handle.value();
    OdDbObjectId id;
    try {
        id = add();
    } catch (...) {
        d.m_handseed = std::max(saved, d.m_handseed);
        throw;
    }
    d.m_handseed = std::max(saved, handle.value() + 1);
    return remember(id);
}

void DxfReader::makeRoomFor(const OdDbHandle& handle)
{
    // A default object on a handle the file uses moves to a fresh handle: the
    // file's objects refer to theirs by handle, default objects are known by id.
    DatabaseImpl& d = impl();
    OdDbStub* existing = d.stubOf(handle.value());
    if (!existing || !existing->object || fromFile(existing))
        return;
    const OdUInt64 fresh = std::max(d.m_handseed, handle.value() + 1);
    moveStub(existing, fresh);
}

void DxfReader::moveStub(OdDbStub* stub, OdUInt64 handle)
{
    DatabaseImpl& d = impl();
    if (stub->handle < d.m_dense.size() && d.m_dense[stub->handle] == stub)
        d.m_dense[stub->handle] = nullptr;
    else
        d.m_sparse.erase(stub->handle);
    stub->handle = handle;
    if (handle < d.m_dense.size())
        d.m_dense[handle] = stub;
    else
        d.m_sparse.emplace(handle, stub);
    d.m_handseed = std::max(d.m_handseed, handle + 1);
}

bool DxfReader::rehandle(const OdDbObjectId& id, const OdDbHandle& handle)
{
    DatabaseImpl& d = impl();
    OdDbStub* stub = static_cast<OdDbStub*>(id);
    if (!stub || handle.isNull())
        return true;
    if (stub->handle == handle.value()) {
        claim(stub);
        return true;
    }
    if (fromFile(stub))
        return false; // taken by a record of the file already
    makeRoomFor(handle);
    if (d.stubOf(handle.value()))
        return false;
    moveStub(stub, handle.value());
    claim(stub);
    return true;
}

OdDbObjectId DxfReader::idOf(const OdDbHandle& handle)
{
    return m_db->getOdDbObjectId(handle, true);
}

OdRxClass* DxfReader::classFor(const DxfRecord& record) const
{
    if (!m_classesByName) {
        // The classes by DXF name, once per read: the registry does not change while
        // a drawing loads, and a file has many records of few names.
        m_classesByName = std::make_unique<std::map<std::string, ClassesOfName, std::less<>>>();
        m_registeredClasses = ClassRegistry::instance().classes();
        for (const auto& cls : m_registeredClasses) {
            if (cls->dxfName().isEmpty() || !cls->constructor())
                continue;
            ClassesOfName& entry = (*m_classesByName)[cls->dxfName().toQString().toStdString()];
            entry.dxfName = cls->dxfName();
            entry.candidates.push_back(NamedClass{cls.get(), cls->name().toQString().toStdString()});
        }
    }
    const auto found = m_classesByName->find(record.name);
    if (found == m_classesByName->end())
        return nullptr;
    const std::vector<NamedClass>& candidates = found->second.candidates;
    if (candidates.size() == 1)
        return candidates.front().cls;
    if (candidates.empty())
        return nullptr;
    // A name several classes share: the most derived marker naming one of them. The
    // runtime's own classes are named "OdDb..." where their markers say "AcDb...".
    const auto names = [](const NamedClass& candidate, std::string_view marker) {
        const std::string_view name = candidate.name;
        return name == marker
            || (name.substr(0, 4) == "OdDb" && marker.substr(0, 4) == "AcDb" && name.substr(4) == marker.substr(4));
    };
    // The entity's flags decide where the markers do not (files of R12 have none), and
    // where they name a class derived from the marker's: an array of block references
    // carries the plain reference's marker and differs only by its rows and columns.
    EntityRecordFlags flags;
    flags.flags = static_cast<int>(record.integer(70));
    flags.columns = static_cast<int>(record.integer(70, 1));
    flags.rows = static_cast<int>(record.integer(71, 1));
    OdRxClass* byFlags = entityClassForRecord(found->second.dxfName, flags);
    if (std::none_of(candidates.begin(), candidates.end(),
                     [byFlags](const NamedClass& candidate) { return candidate.cls == byFlags; }))
        byFlags = nullptr;
    for (auto marker = record.markers.rbegin(); marker != record.markers.rend(); ++marker) {
        for (const NamedClass& candidate : candidates) {
            if (names(candidate, *marker))
                return byFlags && byFlags != candidate.cls && byFlags->isDerivedFrom(candidate.cls) ? byFlags
                                                                                                 : candidate.cls;
        }
    }
    return byFlags;
}

OdDbObjectPtr DxfReader::makeProxy(const DxfRecord& record, bool entity)
{
    OdDbProxyData data;
    data.originalDxfName = OdString(record.nameText());
    data.originalClassName = OdString(record.markers.empty() ? record.nameText() : record.markerText(record.markers.back()));
    OdResBufPtr tail;
    for (const DxfItem& item : record.items) {
        OdResBufPtr one = item.toResBuf(m_decoder);
        if (tail.isNull())
            data.dxfItems = one;
        else
            tail->setNext(one);
        tail = one;
    }
    if (entity) {
        OdDbProxyEntityPtr proxy = OdDbProxyEntity::createObject();
        proxy->setProxyData(data);
        // The groups every entity has are the proxy's own all the same: its layer,
        // colour, linetype, lineweight and visibility, which its drawing resolves
        // through (a multiline's by-layer elements take its layer's colour).
        OdStaticRxObject<DxfItemFiler> filer(m_db.get(), m_decoder, m_fileNameText);
        filer.setItems(&record.items);
        OdResult result = eOk;
        try {
            result = proxy->dxfIn(&filer);
        } catch (const OdError& error) {
            result = error.code() == eOk ? eInvalidInput : error.code();
        }
        if (result != eOk && m_services)
            m_services->warning("dxf", OdString(QStringLiteral("%1: %2 kept the default layer and colour (%3)")
                                                    .arg(m_fileName, record.nameText(), m_source.place(record.where))));
        return OdDbObjectPtr(proxy);
    }
    OdDbProxyObjectPtr proxy = OdDbProxyObject::createObject();
    proxy->setProxyData(data);
    return OdDbObjectPtr(proxy);
}

OdDbObjectPtr DxfReader::makeObject(const DxfRecord& record, bool entity)
{
    OdRxClass* cls = classFor(record);
    // Records of proxies written by other programs stay as they are.
    if (cls == OdDbProxyEntity::desc() || cls == OdDbProxyObject::desc())
        cls = nullptr;
    OdDbObjectPtr object;
    if (cls && cls->isDerivedFrom(entity ? OdDbEntity::desc() : OdDbObject::desc())) {
        OdRxObjectPtr created = cls->create();
        object = OdDbObject::cast(created.get());
    }
    if (object.isNull())
        return makeProxy(record, entity);
    std::vector<DxfItem> repaired;
    QStringList repairs;
    const bool anyRepaired = entity && repairEntityValues(cls, record.items, repaired, repairs);
    OdStaticRxObject<DxfItemFiler> filer(m_db.get(), m_decoder, m_fileNameText);
    filer.setItems(anyRepaired ? &repaired : &record.items);
    OdResult result = eOk;
    try {
        result = object->dxfIn(&filer);
    } catch (const OdError& error) {
        result = error.code() == eOk ? eInvalidInput : error.code();
    }
    if (result != eOk)
        return makeProxy(record, entity);
    if (m_services) {
        for (const QString& repair : repairs)
            m_services->warning("dxf", OdString(QStringLiteral("%1: %2 %3 (%4)")
                                                    .arg(m_fileName, record.nameText(), repair,
                                                         m_source.place(record.where))));
    }
    return object;
}

// The record's fields read into an object that exists already; a record the object
// refuses leaves it as it was and is reported.
void DxfReader::readInto(const OdDbObjectId& id, const DxfRecord& record)
{
    OdDbObjectPtr object = id.safeOpenObject(OdDb::kForWrite);
    OdStaticRxObject<OdDbDwgMemoryFiler> undo(m_db.get());
    object->dwgOutFields(&undo);
    OdStaticRxObject<DxfItemFiler> filer(m_db.get(), m_decoder, m_fileNameText);
    filer.setItems(&record.items);
    OdResult result = eOk;
    try {
        result = object->dxfIn(&filer);
    } catch (const OdError& error) {
        result = error.code() == eOk ? eInvalidInput : error.code();
    }
    if (result == eOk) {
        applyXData(object.get(), record);
        return;
    }
    undo.rewind();
    object->dwgInFields(&undo);
    if (m_services)
        m_services->warning("dxf", OdString(QStringLiteral("%1: %2 kept its defaults (%3)")
                                                .arg(m_fileName, record.nameText(), m_source.place(record.where))));
}

void DxfReader::applyXData(OdDbObject* object, const DxfRecord& record)
{
    if (!record.xdata.isNull())
        object->setXData(record.xdata.get());
}

OdDbObjectId DxfReader::blockNamed(const QString& rawName, bool create)
{
    QString name = rawName;
    if (name.compare(QLatin1String("$MODEL_SPACE"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("*Model_Space");
    else if (name.compare(QLatin1String("$PAPER_SPACE"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("*Paper_Space");
    OdDbBlockTablePtr table = m_db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
    OdDbObjectId id = table->getAt(OdString(name));
    if (id.isNull() && create && !name.isEmpty()) {
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
        block->setName(OdString(name));
        id = table->add(block);
    }
    return id;
}

void DxfReader::readEntityInto(const DxfRecord& record, const OdDbObjectId& blockIdIn)
{
    OdDbObjectId blockId = blockIdIn;
    if (record.integer(67) == 1 && blockId == m_db->getModelSpaceId())
        blockId = m_db->getPaperSpaceId();
    OdDbObjectPtr object = makeObject(record, true);
    OdDbEntityPtr entity = OdDbEntity::cast(object.get());
    if (entity.isNull())
        fail(QStringLiteral("\"%1\" is no entity").arg(record.nameText()), record.where);
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForWrite);
    const OdDbObjectId id = withHandle(record.handle, [&] { return block->appendOdDbEntity(entity); });
    block = nullptr;
    applyXData(entity.get(), record);
    if (entity->isKindOf(OdDbProxyEntity::desc()))
        noteProxy(id);
    readFollowers(object);
}

// The records that belong to the one before: vertices of an old-style polyline and
// attributes of an insert, up to their SEQEND.
void DxfReader::readFollowers(const OdDbObjectPtr& owner)
{
    DxfRawGroup group;
    if (!nextGroup(group))
        return;
    const std::string_view word = group.word();
    if (group.code != 0 || (word != "VERTEX" && word != "ATTRIB" && word != "SEQEND")) {
        m_source.unget();
        return;
    }
    DxfRecord& record = m_follower;
    while (true) {
        readRecord(record, group);
        if (record.name == "SEQEND") {
            if (!record.handle.isNull() && !owner->objectId().isNull())
                impl().m_sequenceEndHandles[static_cast<OdDbStub*>(owner->objectId())] = record.handle.value();
            return;
        }
        OdDbObjectPtr follower = makeObject(record, true);
        if (attachFollower(owner.get(), follower.get(), record.handle,
                           [this](const OdDbHandle& h, const std::function<OdDbObjectId()>& add) {
                               return withHandle(h, add);
                           })) {
            applyXData(follower.get(), record);
        } else {
            if (m_services)
                m_services->warning("dxf", OdString(QStringLiteral("%1: %2 dropped (%3)")
                                                        .arg(m_fileName, record.nameText(), m_source.place(record.where))));
        }
        if (!nextGroup(group))
            fail(QStringLiteral("sequence without SEQEND"), record.where);
        if (group.code != 0)
            fail(QStringLiteral("group outside a record"), group.where);
        const std::string_view next = group.word();
        if (next != "VERTEX" && next != "ATTRIB" && next != "SEQEND") {
            // Some writers leave out SEQEND; the sequence ends with the next record.
            m_source.unget();
            return;
        }
    }
}

OdDbObjectId DxfReader::tableFor(const QString& name)
{
    const QString upper = name.toUpper();
    if (upper == QLatin1String("LAYER")) return m_db->getLayerTableId();
    if (upper == QLatin1String("LTYPE")) return m_db->getLinetypeTableId();
    if (upper == QLatin1String("STYLE")) return m_db->getTextStyleTableId();
    if (upper == QLatin1String("VPORT")) return m_db->getViewportTableId();
    if (upper == QLatin1String("VIEW")) return m_db->getViewTableId();
    if (upper == QLatin1String("UCS")) return m_db->getUCSTableId();
    if (upper == QLatin1String("DIMSTYLE")) return m_db->getDimStyleTableId();
    if (upper == QLatin1String("APPID")) return m_db->getRegAppTableId();
    if (upper == QLatin1String("BLOCK_RECORD")) return m_db->getBlockTableId();
    return OdDbObjectId();
}

void DxfReader::applyRecordFields(OdDbSymbolTableRecord* record, const DxfRecord& dxf)
{
    if (OdDbLayerTableRecord* layer = OdDbLayerTableRecord::cast(record).get()) {
        const OdInt64 color = dxf.integer(62, 7);
        const OdInt64 index = color < 0 ? -color : color;
        // A layer has a colour of its own; other values (0, 256 and beyond) mean white.
        layer->setColorIndex(static_cast<OdInt16>(index >= 1 && index <= 255 ? index : 7));
        layer->setIsOff(color < 0);
        const OdInt64 flags = dxf.integer(70);
        layer->setIsFrozen((flags & 1) != 0);
        layer->setVPDFLT((flags & 2) != 0);
        layer->setIsLocked((flags & 4) != 0);
        if (const OdResBuf* trueColor = dxf.first(420)) {
            OdCmColor color;
            const OdUInt32 rgb = static_cast<OdUInt32>(trueColor->getInt32());
            color.setRGB(static_cast<OdUInt8>(rgb >> 16), static_cast<OdUInt8>(rgb >> 8), static_cast<OdUInt8>(rgb));
            layer->setColor(color);
        }
        if (const DxfItem* plotStyle = dxf.firstItem(390)) {
            refer(dxf, *plotStyle, layer->objectId(), [this](OdDbObject* record, const OdDbObjectId& target) {
                for (const auto& style : plotStyleNames(m_db.get())) {
                    if (!target.isNull() && style.second == target) {
                        static_cast<OdDbLayerTableRecord*>(record)->setPlotStyleName(style.first);
                        break;
                    }
                }
            });
        }
        if (const DxfItem* material = dxf.firstItem(347)) {
            refer(dxf, *material, layer->objectId(), [](OdDbObject* record, const OdDbObjectId& target) {
                if (!target.isNull() && target.openObject()->isKindOf(OdDbMaterial::desc()))
                    static_cast<OdDbLayerTableRecord*>(record)->setMaterialId(target);
            });
        }
        // Description and transparency live in extended data of two applications.
        bool inStandard = false;
        bool inTransparency = false;
        int strings = 0;
        for (const OdResBuf* item = dxf.xdata.get(); item; item = item->next().get()) {
            if (item->restype() == 1001) {
                inStandard = item->getString().iCompare(OD_T("AcAecLayerStandard")) == 0;
                inTransparency = item->getString().iCompare(OD_T("AcCmTransparency")) == 0;
                strings = 0;
            } else if (inStandard && item->restype() == 1000 && ++strings == 2) {
                layer->setDescription(item->getString());
            } else if (inTransparency && item->restype() == 1071) {
                OdCmTransparency transparency;
                transparency.serializeIn(static_cast<OdUInt32>(item->getInt32()));
                if (transparency.isByAlpha())
                    layer->setTransparency(transparency);
            }
        }
        if (dxf.first(290))
            layer->setIsPlottable(dxf.integer(290) != 0);
        if (dxf.first(370))
            layer->setLineWeight(static_cast<OdDb::LineWeight>(dxf.integer(370)));
        const QString linetype = dxf.string(6);
        if (!linetype.isEmpty()) {
            OdDbSymbolTablePtr linetypes = m_db->getLinetypeTableId().safeOpenObject();
            const OdDbObjectId id = linetypes->getAt(OdString(linetype));
            if (!id.isNull())
                layer->setLinetypeObjectId(id);
        }
    } else if (OdDbLinetypeTableRecord* linetype = OdDbLinetypeTableRecord::cast(record).get()) {
        linetype->setComments(OdString(dxf.string(3)));
        // The dashes as the file has them (its count, group 73, is not trusted),
        // each with the groups of its text or shape that follow it.
        struct Dash {
            double length = 0.0;
            int flags = 0;
            OdUInt16 shape = 0;
            const DxfItem* style = nullptr;
            double scale = 1.0, rotation = 0.0, x = 0.0, y = 0.0;
            OdString text;
        };
        std::vector<Dash> dashes;
        for (std::size_t index = 0; index < dxf.items.size(); ++index) {
            const OdResBuf* value = dxf.resBufs()[index].get();
            const int code = value->restype();
            if (code == 49) {
                Dash dash;
                dash.length = value->getDouble();
                dashes.push_back(dash);
                continue;
            }
            if (dashes.empty())
                continue;
            Dash& dash = dashes.back();
            switch (code) {
            case 74: dash.flags = value->getInt16(); break;
            case 75: dash.shape = static_cast<OdUInt16>(value->getInt16()); break;
            case 340: dash.style = &dxf.items[index]; break;
            case 46: dash.scale = value->getDouble(); break;
            case 50: dash.rotation = value->getDouble(); break;
            case 44: dash.x = value->getDouble(); break;
            case 45: dash.y = value->getDouble(); break;
            case 9: dash.text = value->getString(); break;
            default: break;
            }
        }
        if (const OdResBuf* length = dxf.first(40))
            linetype->setPatternLength(length->getDouble());
        linetype->setNumDashes(static_cast<int>(dashes.size()));
        for (std::size_t n = 0; n < dashes.size(); ++n) {
            const int i = static_cast<int>(n);
            const Dash& dash = dashes[n];
            linetype->setDashLengthAt(i, dash.length);
            if ((dash.flags & 6) == 0)
                continue;
            linetype->setShapeNumberAt(i, (dash.flags & 4) ? dash.shape : 0);
            linetype->setTextAt(i, (dash.flags & 2) ? dash.text : OdString());
            linetype->setShapeScaleAt(i, dash.scale);
            linetype->setShapeRotationAt(i, dash.rotation);
            linetype->setShapeOffsetAt(i, OdGeVector2d(dash.x, dash.y));
            linetype->setShapeIsUcsOrientedAt(i, (dash.flags & 1) != 0);
            if (dash.style)
                refer(
                    dxf, *dash.style, linetype->objectId(),
                    [i](OdDbObject* record, const OdDbObjectId& target) {
                        if (!target.isNull())
                            static_cast<OdDbLinetypeTableRecord*>(record)->setShapeStyleAt(i, target);
                    },
                    OdDbObjectId(), OdDbTextStyleTableRecord::desc());
        }
    } else if (OdDbTextStyleTableRecord* style = OdDbTextStyleTableRecord::cast(record).get()) {
        style->setFileName(OdString(dxf.string(3)));
        style->setBigFontFileName(OdString(dxf.string(4)));
        if (const OdResBuf* size = dxf.first(40))
            style->setTextSize(size->getDouble());
        if (const OdResBuf* width = dxf.first(41))
            style->setXScale(width->getDouble());
        if (const OdResBuf* oblique = dxf.first(50))
            style->setObliquingAngle(oblique->getDouble());
        const OdInt64 flags = dxf.integer(70);
        style->setIsShapeFile((flags & 1) != 0);
        style->setIsVertical((flags & 4) != 0);
        if (const OdResBuf* prior = dxf.first(42))
            style->setPriorSize(prior->getDouble());
        // A TrueType font: typeface and flags in the extended data of "ACAD".
        bool inAcad = false;
        OdString typeface;
        OdInt32 fontFlags = 0;
        for (const OdResBuf* item = dxf.xdata.get(); item; item = item->next().get()) {
            if (item->restype() == 1001)
                inAcad = item->getString().iCompare(OD_T("ACAD")) == 0;
            else if (inAcad && item->restype() == 1000 && typeface.isEmpty())
                typeface = item->getString();
            else if (inAcad && item->restype() == 1071)
                fontFlags = item->getInt32();
        }
        if (!typeface.isEmpty())
            style->setFont(typeface, (fontFlags & 0x2000000) != 0, (fontFlags & 0x1000000) != 0, (fontFlags >> 8) & 0xFF,
                           fontFlags & 0xFF);
    } else if (OdDbBlockTableRecord* block = OdDbBlockTableRecord::cast(record).get()) {
        for (const OdResBuf* item : dxf.part(QStringLiteral("AcDbBlockTableRecord"))) {
            if (item->restype() == 340 && !item->getHandle().isNull())
                m_layoutLinks.push_back(PendingLayout{block->objectId(), item->getHandle(), dxf.where});
        }
    } else {
        applyViewAndStyleFields(record, dxf);
    }
}

namespace {

// The groups of a table record's own part: those after its subclass marker, or for
// a file without markers every group but the common ones.
std::vector<OdResBufPtr> recordPart(const DxfRecord& dxf, const QString& marker)
{
    std::vector<OdResBufPtr> result;
    const bool marked = std::find_if(dxf.markers.begin(), dxf.markers.end(), [&](std::string_view m) {
        return dxf.markerText(m).compare(marker, Qt::CaseInsensitive) == 0;
    }) != dxf.markers.end();
    bool in = !marked;
    for (const OdResBufPtr& item : dxf.resBufs()) {
        const int code = item->restype();
        if (code == 100) {
            in = item->getString().toQString().compare(marker, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!in || code == 2)
            continue;
        if (!marked && (code == 5 || code == 105 || code == 330 || code == 360 || code == 102))
            continue;
        // A copy: the chain the record keeps links its items anew.
        result.push_back(item->copyItem());
    }
    return result;
}

OdResBufPtr chainOf(const std::vector<OdResBufPtr>& items)
{
    OdResBufPtr head;
    OdResBufPtr tail;
    for (const OdResBufPtr& item : items) {
        item->setNext(nullptr);
        if (tail.isNull())
            head = item;
        else
            tail->setNext(item.get());
        tail = item;
    }
    return head;
}

// A reference a record keeps among its groups as read, set to its target, or
// gone with it.
void setKeptReference(OdDbSymbolTableRecord* record, int code, const OdDbObjectId& target)
{
    std::vector<OdResBufPtr> items;
    bool set = false;
    for (OdResBufPtr item = record->keptDxfGroups(); !item.isNull(); item = item->next()) {
        if (item->restype() == code) {
            if (target.isNull() || set)
                continue;
            item->setHandle(target.getHandle());
            set = true;
        }
        items.push_back(item);
    }
    if (!set && !target.isNull()) {
        OdResBufPtr item = OdResBuf::newRb(code);
        item->setHandle(target.getHandle());
        items.push_back(item);
    }
    record->setKeptDxfGroups(chainOf(items));
}

OdGePoint2d point2dOf(const OdResBuf* item)
{
    const OdGePoint3d point = item->getPoint3d();
    return OdGePoint2d(point.x, point.y);
}

OdGeVector3d vectorOf(const OdResBuf* item)
{
    const OdGePoint3d point = item->getPoint3d();
    return OdGeVector3d(point.x, point.y, point.z);
}

} // namespace

void DxfReader::applyViewAndStyleFields(OdDbSymbolTableRecord* record, const DxfRecord& dxf)
{
    std::vector<OdResBufPtr> kept;
    if (OdDbAbstractViewTableRecord* view = OdDbAbstractViewTableRecord::cast(record).get()) {
        OdDbViewportTableRecord* viewport = OdDbViewportTableRecord::cast(record).get();
        const bool isViewport = viewport != nullptr;
        double aspect = -1.0;
        double width = -1.0;
        OdGePoint3d ucsOrigin;
        OdGeVector3d ucsX = OdGeVector3d::kXAxis;
        OdGeVector3d ucsY = OdGeVector3d::kYAxis;
        if (isViewport) {
            viewport->getUcs(ucsOrigin, ucsX, ucsY);
        }
        for (const OdResBufPtr& item : recordPart(dxf, isViewport ? QStringLiteral("AcDbViewportTableRecord")
                                                                  : QStringLiteral("AcDbViewTableRecord"))) {
            const int code = item->restype();
            if (isViewport && code == 10) viewport->setLowerLeftCorner(point2dOf(item.get()));
            else if (isViewport && code == 11) viewport->setUpperRightCorner(point2dOf(item.get()));
            else if (isViewport && code == 12) view->setCenterPoint(point2dOf(item.get()));
            else if (isViewport && code == 16) view->setViewDirection(vectorOf(item.get()));
            else if (isViewport && code == 17) view->setTarget(item->getPoint3d());
            else if (isViewport && code == 41) aspect = item->getDouble();
            else if (isViewport && code == 51) view->setViewTwist(item->getDouble());
            else if (isViewport && code == 72) viewport->setCircleSides(static_cast<OdUInt16>(item->getInt16()));
            else if (isViewport && code == 110) ucsOrigin = item->getPoint3d();
            else if (isViewport && code == 111) ucsX = vectorOf(item.get());
            else if (isViewport && code == 112) ucsY = vectorOf(item.get());
            else if (!isViewport && code == 10) view->setCenterPoint(point2dOf(item.get()));
            else if (!isViewport && code == 11) view->setViewDirection(vectorOf(item.get()));
            else if (!isViewport && code == 12) view->setTarget(item->getPoint3d());
            else if (!isViewport && code == 41) width = item->getDouble();
            else if (!isViewport && code == 50) view->setViewTwist(item->getDouble());
            else if (code == 40) view->setHeight(item->getDouble());
            else if (code == 42) view->setLensLength(item->getDouble());
            else kept.push_back(item);
        }
        // Axes that make no plane keep the world's.
        if (isViewport && !ucsX.isZeroLength() && !ucsY.isZeroLength() && !ucsX.isParallelTo(ucsY))
            viewport->setUcs(ucsOrigin, ucsX, ucsY);
        if (aspect >= 0.0)
            view->setWidth(view->height() * aspect);
        if (width >= 0.0)
            view->setWidth(width);
    } else if (OdDbUCSTableRecord* ucs = OdDbUCSTableRecord::cast(record).get()) {
        for (const OdResBufPtr& item : recordPart(dxf, QStringLiteral("AcDbUCSTableRecord"))) {
            const int code = item->restype();
            if (code == 10) ucs->setOrigin(item->getPoint3d());
            else if (code == 11) ucs->setXAxis(vectorOf(item.get()));
            else if (code == 12) ucs->setYAxis(vectorOf(item.get()));
            else kept.push_back(item);
        }
    } else if (OdDbDimStyleTableRecord* style = OdDbDimStyleTableRecord::cast(record).get()) {
        for (const OdResBufPtr& item : recordPart(dxf, QStringLiteral("AcDbDimStyleTableRecord"))) {
            const int code = item->restype();
            if (code == 40) style->setDimscale(item->getDouble());
            else if (code == 140) style->setDimtxt(item->getDouble());
            else if (code == 41) style->setDimasz(item->getDouble());
            else if (code == 42) style->setDimexo(item->getDouble());
            else if (code == 173) style->setDimsah(item->getInt16() != 0);
            else if (code == 49) style->setDimfxl(item->getDouble());
            else if (code == 290) style->setDimfxlon(item->getBool());
            else if (code == 90) style->setDimarcsym(static_cast<OdInt16>(item->getInt32()));
            else if (code == 50) style->setDimjogang(item->getDouble() * 3.14159265358979323846 / 180.0);
            else if (code >= 341 && code <= 344 && item->getHandle().isNull())
                continue; // no arrow block: the default, or one named where its handle belongs (set below)
            else kept.push_back(item); // the other settings and the references stay as read
        }
        // The references set the style's fields (the arrow blocks, the kept handles)
        // once the records they name are read.
        for (const DxfItem& item : dxf.items) {
            const int code = item.code;
            if (code < 340 || code > 347 || item.type != OdResBuf::kHandle)
                continue;
            const bool text = code == 340;
            const bool block = code >= 341 && code <= 344;
            refer(
                dxf, item, style->objectId(),
                [code](OdDbObject* record, const OdDbObjectId& target) {
                    auto* style = static_cast<OdDbDimStyleTableRecord*>(record);
                    if (code >= 341 && code <= 344)
                        setKeptReference(style, code, target);
                    else if (target.isNull())
                        return;
                    else if (code == 340)
                        style->setDimtxsty(target);
                    else if (code == 345)
                        style->setDimltype(target);
                    else if (code == 346)
                        style->setDimltex1(target);
                    else
                        style->setDimltex2(target);
                },
                text ? m_db->getTextStyleTableId() : block ? m_db->getBlockTableId() : m_db->getLinetypeTableId(),
                text    ? static_cast<OdRxClass*>(OdDbTextStyleTableRecord::desc())
                : block ? static_cast<OdRxClass*>(OdDbBlockTableRecord::desc())
                        : static_cast<OdRxClass*>(OdDbLinetypeTableRecord::desc()),
                text ? QStringLiteral("text style") : block ? QStringLiteral("block") : QStringLiteral("linetype"));
        }
    } else if (OdDbRegAppTableRecord::cast(record).get()) {
        kept = recordPart(dxf, QStringLiteral("AcDbRegAppTableRecord"));
    } else {
        return;
    }
    record->setKeptDxfGroups(chainOf(kept));
}

// The next record of a section with its type word; false at the section's end.
bool DxfReader::nextSectionRecord(DxfRecord& record, std::string_view& word)
{
    DxfRawGroup group;
    if (!nextGroup(group))
        fail(QStringLiteral("section without ENDSEC"), m_source.lastWhere());
    if (group.code != 0)
        fail(QStringLiteral("group outside a record"), group.where);
    word = group.word();
    if (word == "ENDSEC")
        return false;
    readRecord(record, group);
    return true;
}

void DxfReader::readTables()
{
    OdDbObjectId table;
    std::string_view word;
    DxfRecord record;
    while (nextSectionRecord(record, word)) {
        if (word == "TABLE") {
            table = tableFor(record.string(2));
            if (!table.isNull()) {
                rehandle(table, record.handle);
                // Its extension dictionary (the layer table's holds the layer filters).
                const bool extension = std::any_of(record.items.begin(), record.items.end(), [&](const DxfItem& item) {
                    return item.code == 102
                        && m_decoder.decode(item.code, item.view()).iCompare(OD_T("{ACAD_XDICTIONARY")) == 0;
                });
                if (extension) {
                    OdDbObjectPtr object = table.safeOpenObject(OdDb::kForWrite);
                    // The object's part without the table's name before it.
                    std::vector<DxfItem> items;
                    for (const DxfItem& item : record.items) {
                        if (item.code != 2)
                            items.push_back(item);
                    }
                    OdStaticRxObject<DxfItemFiler> filer(m_db.get(), m_decoder, m_fileNameText);
                    filer.setItems(&items);
                    object->OdDbObject::dxfInFields(&filer);
                }
            }
            continue;
        }
        if (word == "ENDTAB") {
            table = OdDbObjectId();
            continue;
        }
        if (table.isNull())
            continue; // records of a table this runtime does not keep
        const QString name = record.string(2);
        if (name.isEmpty())
            continue;
        try {
            OdDbSymbolTablePtr owner = table.safeOpenObject(OdDb::kForWrite);
            OdDbObjectId id = owner->getAt(OdString(name));
            OdDbSymbolTableRecordPtr symbol;
            if (!id.isNull()) {
                rehandle(id, record.handle);
                symbol = id.safeOpenObject(OdDb::kForWrite);
                if (OdDbBlockTableRecord* block = OdDbBlockTableRecord::cast(symbol).get()) {
                    // The default layout of a standard block takes the file's handle.
                    for (const OdResBuf* item : record.part(QStringLiteral("AcDbBlockTableRecord"))) {
                        if (item->restype() == 340)
                            rehandle(block->getLayoutId(), item->getHandle());
                    }
                }
            } else {
                OdRxObjectPtr created = owner->recordClass()->create();
                symbol = OdDbSymbolTableRecord::cast(created.get());
                if (symbol.isNull())
                    continue;
                symbol->setName(OdString(name));
                id = withHandle(record.handle, [&] { return owner->add(symbol); });
            }
            owner = nullptr;
            try {
                applyRecordFields(symbol.get(), record);
                applyXData(symbol.get(), record);
            } catch (const OdError& error) {
                // The record stays with the values it took; the drawing reads on.
                if (m_services)
                    m_services->warning("dxf", OdString(QStringLiteral("%1: record \"%2\": %3 (%4)")
                                                            .arg(m_fileName, name, error.description().toQString(),
                                                                 m_source.place(record.where))));
            }
        } catch (const OdError& error) {
            fail(QStringLiteral("record \"%1\": %2").arg(name, error.description().toQString()), record.where);
        }
    }
}

void DxfReader::readBlocks()
{
    OdDbObjectId block;
    std::string_view word;
    DxfRecord record;
    while (nextSectionRecord(record, word)) {
        if (word == "BLOCK") {
            const QString name = record.string(2);
            if (name.isEmpty())
                fail(QStringLiteral("block without name"), record.where);
            block = blockNamed(name, true);
            adoptLayoutRecord(block, record.owner);
            OdDbBlockTableRecordPtr blockRecord = block.safeOpenObject(OdDb::kForWrite);
            if (const OdResBuf* base = record.first(10))
                blockRecord->setOrigin(base->getPoint3d());
            if (!record.handle.isNull())
                impl().m_blockBeginHandles[static_cast<OdDbStub*>(block)] = record.handle.value();
            continue;
        }
        if (word == "ENDBLK") {
            if (!record.handle.isNull() && !block.isNull())
                impl().m_blockEndHandles[static_cast<OdDbStub*>(block)] = record.handle.value();
            block = OdDbObjectId();
            continue;
        }
        if (block.isNull())
            fail(QStringLiteral("entity outside a block"), record.where);
        readEntityInto(record, block);
    }
}

void DxfReader::readEntities()
{
    std::string_view word;
    DxfRecord record;
    while (nextSectionRecord(record, word)) {
        // An entity of this section lies in model space or (group 67 = 1) the active
        // paper space. Its 330 decides only when it names the block of a layout; any
        // other owner (the block-record table, a missing handle, another entity, a
        // block definition) is reported and the entity placed by its 67.
        OdDbObjectId block = m_db->getModelSpaceId();
        if (!record.owner.isNull()) {
            OdDbStub* stub = impl().stubOf(record.owner.value());
            if (stub && stub->object && isLayoutBlock(stub))
                block = OdDbObjectId(stub);
            else if (m_services) {
                const bool paper = record.integer(67) == 1;
                m_services->warning(
                    "dxf", OdString(QStringLiteral("%1: %2 %3 names owner %4, which is no layout's block: placed in %5 (%6)")
                                        .arg(m_fileName, record.nameText(), handleText(record.handle),
                                             handleText(record.owner),
                                             paper ? QStringLiteral("paper space") : QStringLiteral("model space"),
                                             m_source.place(record.where))));
            }
        }
        readEntityInto(record, block);
    }
}

void DxfReader::adoptLayoutRecord(const OdDbObjectId& block, const OdDbHandle& recordHandle)
{
    // Which record is model or paper space shows in the BLOCK that names it as
    // owner, not in the record's own name: some writers name the model-space
    // record "*U" (its true name in extended data) and pair it with the BLOCK
    // "*Model_Space". That record is the layout's block: it takes the record's
    // handle, which the layout's entities name as their owner, and the empty
    // record of the odd name goes.
    if (recordHandle.isNull() || (block != m_db->getModelSpaceId() && block != m_db->getPaperSpaceId()))
        return;
    OdDbStub* layoutStub = static_cast<OdDbStub*>(block);
    OdDbStub* named = impl().stubOf(recordHandle.value());
    if (!named || named == layoutStub || !named->object || named->erased() || fromFile(layoutStub))
        return;
    const OdDbObjectId namedId(named);
    {
        OdDbBlockTableRecordPtr other = OdDbBlockTableRecord::cast(namedId.openObject());
        if (other.isNull() || other->ownerId() != m_db->getBlockTableId() || other->numEntities() != 0
            || other->isLayout())
            return;
    }
    DatabaseImpl& d = impl();
    moveStub(named, std::max(d.m_handseed, recordHandle.value() + 1));
    OdDbObjectPtr other = namedId.safeOpenObject(OdDb::kForWrite);
    other->erase();
    other = nullptr;
    moveStub(layoutStub, recordHandle.value());
    claim(layoutStub);
}

bool DxfReader::isLayoutBlock(OdDbStub* stub) const
{
    const OdDbObjectId id(stub);
    if (id == m_db->getModelSpaceId() || id == m_db->getPaperSpaceId())
        return true;
    // The blocks of other paper-space layouts, whose layouts may not be read yet.
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(id.openObject());
    return !block.isNull() && block->getName().toQString().startsWith(QLatin1String("*Paper_Space"), Qt::CaseInsensitive);
}

void DxfReader::readObjects()
{
    std::string_view word;
    DxfRecord record;
    while (nextSectionRecord(record, word)) {
        OdDbStub* existing = record.handle.isNull() ? nullptr : impl().stubOf(record.handle.value());
        try {
            if (word == "DICTIONARY") {
                OdDbObjectId id;
                if (m_rootDictionary.isNull()) {
                    // The first dictionary is the root of the named objects.
                    id = m_db->getNamedObjectsDictionaryId();
                    rehandle(id, record.handle);
                    m_rootDictionary = id;
                } else if (existing && existing->object && existing->object->isKindOf(OdDbDictionary::desc())) {
                    id = OdDbObjectId(existing);
                } else {
                    OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
                    id = withHandle(record.handle, [&] {
                        return m_db->addOdDbObject(dictionary, idOf(record.owner));
                    });
                }
                QString name;
                const std::size_t firstEntry = m_entries.size();
                bool inDictionary = false;
                for (const DxfItem& item : record.items) {
                    if (item.code == 100)
                        inDictionary = record.markerText(item.view()).compare(QLatin1String("AcDbDictionary"),
                                                                              Qt::CaseInsensitive) == 0;
                    else if (!inDictionary)
                        continue;
                    else if (item.code == 3)
                        name = m_decoder.decode(item.code, item.view()).toQString();
                    else if ((item.code == 350 || item.code == 360) && item.type == OdResBuf::kHandle && !name.isEmpty())
                        m_entries.push_back(PendingEntry{id, name, OdDbHandle(static_cast<OdUInt64>(item.integer)),
                                                         record.where, item.code, item.line});
                }
                {
                    // Entries that match a default object of the dictionary (the standard
                    // dictionaries, layouts, materials) hand it the file's handle; the
                    // file's record of it then reads into the default object.
                    OdDbDictionaryPtr dictionary = id.safeOpenObject();
                    for (std::size_t i = firstEntry; i < m_entries.size(); ++i) {
                        const PendingEntry& entry = m_entries[i];
                        if (dictionary->has(OdString(entry.name)))
                            rehandle(dictionary->getAt(OdString(entry.name)), entry.handle);
                    }
                }
                OdDbObjectPtr object = id.safeOpenObject(OdDb::kForWrite);
                applyXData(object.get(), record);
                continue;
            }
            if (word == "LAYOUT") {
                OdDbLayoutPtr layout;
                if (existing && existing->object && existing->object->isKindOf(OdDbLayout::desc())) {
                    layout = OdDbObjectId(existing).safeOpenObject(OdDb::kForWrite);
                } else {
                    layout = OdDbLayout::createObject();
                    withHandle(record.handle, [&] { return m_db->addOdDbObject(layout, idOf(record.owner)); });
                }
                for (const OdResBuf* item : record.part(QStringLiteral("AcDbLayout"))) {
                    switch (item->restype()) {
                    case 1: layout->setLayoutName(item->getString()); break;
                    case 70:
                        layout->setPSLTSCALE((item->getInt16() & 1) != 0);
                        layout->setLIMCHECK((item->getInt16() & 2) != 0);
                        break;
                    case 71: layout->setTabOrder(item->getInt16()); break;
                    case 10: layout->setLIMMIN(OdGePoint2d(item->getPoint3d().x, item->getPoint3d().y)); break;
                    case 11: layout->setLIMMAX(OdGePoint2d(item->getPoint3d().x, item->getPoint3d().y)); break;
                    case 12: layout->setINSBASE(item->getPoint3d()); break;
                    case 14: layout->setEXTMIN(item->getPoint3d()); break;
                    case 15: layout->setEXTMAX(item->getPoint3d()); break;
                    case 330: {
                        const OdDbObjectId block = idOf(item->getHandle());
                        layout->setBlockTableRecordId(block);
                        break;
                    }
                    default: break;
                    }
                }
                applyXData(layout.get(), record);
                continue;
            }
            OdRxClass* cls = classFor(record);
            // Of the runtime's own object classes, materials and layer filters read
            // their exchange-format fields; the others keep none (xrecords, plot
            // settings, ...): their records stay whole as proxies, so that they are
            // written back as read.
            const bool ownFields = cls == OdDbMaterial::desc() || cls == OdDbLayerFilter::desc();
            if (existing && existing->object) {
                // A default object the file also has: a material takes the file's
                // fields, other defaults stay as they are.
                if (cls == OdDbMaterial::desc() && existing->object->isA() == cls)
                    readInto(OdDbObjectId(existing), record);
                continue;
            }
            OdDbObjectPtr object = cls && cls->appName().isEmpty() && !ownFields ? makeProxy(record, false)
                                                                                 : makeObject(record, false);
            const OdDbObjectId id = withHandle(record.handle, [&] {
                return m_db->addOdDbObject(object, idOf(record.owner));
            });
            applyXData(object.get(), record);
            if (object->isKindOf(OdDbProxyObject::desc()))
                noteProxy(id);
        } catch (const OdError& error) {
            fail(QStringLiteral("record \"%1\": %2").arg(record.nameText(), error.description().toQString()), record.where);
        }
    }
}

void DxfReader::readThumbnail()
{
    // The drawing does without its preview: a size or a chunk that cannot be used
    // costs the preview, and the section is followed to its end.
    DxfRawGroup group;
    QByteArray bytes;
    qint64 declared = -1;
    bool dropped = false;
    const auto drop = [&](const DxfRawGroup& bad, ValueProblem problem) {
        if (!dropped)
            note(QStringLiteral("THUMBNAILIMAGE"), bad.code, problem, bad.view(), bad.where,
                 QStringLiteral("the preview dropped"));
        dropped = true;
    };
    while (true) {
        if (!nextGroup(group))
            fail(QStringLiteral("section without ENDSEC"), m_source.lastWhere());
        if (group.code == 0) {
            if (group.word() == "ENDSEC")
                break;
            fail(QStringLiteral("record inside the thumbnail"), group.where);
        }
        if (dropped || (group.code != 90 && group.code != 310))
            continue;
        DxfItem item;
        const ValueProblem problem = parseItem(group, item, nullptr);
        if (problem != ValueProblem::kNone) {
            drop(group, problem);
        } else if (group.code == 90) {
            declared = item.integer;
            if (declared < 0 || declared > kMaxPreviewBytes)
                drop(group, ValueProblem::kOutOfRange);
        } else {
            const OdUInt8Array chunk = item.bytes();
            if (bytes.size() + static_cast<qint64>(chunk.size()) > (declared < 0 ? kMaxPreviewBytes : declared))
                drop(group, ValueProblem::kOutOfRange);
            else
                bytes.append(reinterpret_cast<const char*>(chunk.asArrayPtr()), static_cast<int>(chunk.size()));
        }
    }
    if (dropped)
        bytes.clear();
    m_preview.resize(static_cast<OdUInt32>(bytes.size()));
    for (int i = 0; i < bytes.size(); ++i)
        m_preview[static_cast<OdUInt32>(i)] = static_cast<OdUInt8>(bytes[i]);
}

void DxfReader::eraseDefault(const OdDbObjectId& id)
{
    OdDbStub* stub = static_cast<OdDbStub*>(id);
    if (!stub || !stub->object || fromFile(stub) || stub->erased())
        return;
    std::vector<OdDbObjectId> contents;
    {
        OdDbObjectPtr object = id.safeOpenObject();
        if (const OdDbDictionary* dictionary = OdDbDictionary::cast(object).get()) {
            for (OdDbDictionaryIteratorPtr it = dictionary->newIterator(); !it->done(); it->next())
                contents.push_back(it->objectId());
        }
    }
    OdDbObjectPtr object = id.safeOpenObject(OdDb::kForWrite);
    object->erase();
    object = nullptr;
    for (const OdDbObjectId& inner : contents)
        eraseDefault(inner);
}

void DxfReader::refer(const DxfRecord& dxf, const DxfItem& item, const OdDbObjectId& record,
                      std::function<void(OdDbObject*, const OdDbObjectId&)> apply, const OdDbObjectId& table,
                      OdRxClass* targetClass, const QString& targetKind)
{
    if (item.type != OdResBuf::kHandle)
        return;
    const OdDbHandle handle(static_cast<OdUInt64>(item.integer));
    // The null handle refers to nothing; a value that is no handle and cannot name a
    // record of the table is noted as read.
    if (handle.isNull() && (!item.unusable || table.isNull()
                            || dxf.decoder->decode(item.code, item.view()).toQString().trimmed().isEmpty()))
        return;
    PendingReference reference;
    reference.record = record;
    reference.handle = handle;
    reference.apply = std::move(apply);
    reference.table = table;
    reference.targetClass = targetClass;
    reference.targetKind = targetKind;
    reference.recordName = dxf.nameText();
    reference.code = item.code;
    reference.text = item.unusable ? std::string(item.view()) : handle.ascii().toQString().toStdString();
    reference.where = item.line;
    m_references.push_back(std::move(reference));
}

void DxfReader::resolveReference(const PendingReference& reference)
{
    OdDbObjectId target;
    if (!reference.handle.isNull()) {
        OdDbStub* stub = impl().stubOf(reference.handle.value());
        if (stub && stub->object && !stub->erased()
            && (!reference.targetClass || stub->object->isKindOf(reference.targetClass)))
            target = OdDbObjectId(stub);
    }
    // Not the handle of such a record: the record of that name, where the table has one.
    bool byName = false;
    if (target.isNull() && !reference.table.isNull()) {
        const OdString name(m_decoder.decode(reference.code, reference.text).toQString().trimmed());
        OdDbSymbolTablePtr table = reference.table.safeOpenObject();
        const OdDbObjectId named = name.isEmpty() ? OdDbObjectId() : table->getAt(name);
        if (!named.isNull() && !named.isErased()) {
            target = named;
            byName = true;
        }
    }
    const ValueProblem problem = reference.handle.isNull() ? ValueProblem::kNoHandle : ValueProblem::kNoObject;
    if (target.isNull() || byName)
        note(reference.recordName, reference.code, problem, reference.text, reference.where,
             byName ? QStringLiteral("taken as the %1 of that name").arg(reference.targetKind) : QStringLiteral("dropped"));
    OdDbObjectPtr record = reference.record.safeOpenObject(OdDb::kForWrite);
    reference.apply(record.get(), target);
}

void DxfReader::finish()
{
    resolveHeaderNames();
    // Objects made later take no handle a block or sequence record of the file has.
    DatabaseImpl& d = impl();
    for (const auto* handles : {&d.m_blockBeginHandles, &d.m_blockEndHandles, &d.m_sequenceEndHandles}) {
        for (const auto& entry : *handles) {
            if (entry.second < (OdUInt64(1) << 60))
                d.m_handseed = std::max(d.m_handseed, entry.second + 1);
        }
    }
    // Dictionary entries, now that every object is read.
    for (const PendingEntry& entry : m_entries) {
        OdDbStub* stub = impl().stubOf(entry.handle.value());
        if (!stub || !stub->object) {
            // An entry whose object the file lacks (one without a usable handle is noted as read).
            if (!entry.handle.isNull())
                note(QStringLiteral("DICTIONARY"), entry.code, ValueProblem::kNoObject,
                     entry.handle.ascii().toQString().toStdString(), entry.line, QStringLiteral("dropped"));
            continue;
        }
        const OdDbObjectId target(stub);
        // An entry may not hold the dictionary itself or one above it.
        OdDbObjectId up = entry.dictionary;
        for (int depth = 0; !up.isNull() && depth < 1024; ++depth) {
            if (up == target)
                fail(QStringLiteral("dictionary entry \"%1\" makes an owner cycle").arg(entry.name), entry.where);
            OdDbStub* upStub = static_cast<OdDbStub*>(up);
            if (!upStub->object)
                break;
            up = upStub->object->ownerId();
        }
        OdDbDictionaryPtr dictionary = entry.dictionary.safeOpenObject(OdDb::kForWrite);
        OdDbObjectPtr object = target.safeOpenObject();
        try {
            // A default object the file's entry replaces is no part of the drawing.
            const OdDbObjectId previous = dictionary->getAt(OdString(entry.name));
            if (!previous.isNull() && previous != target)
                eraseDefault(previous);
            dictionary->setAt(OdString(entry.name), object);
        } catch (const OdError& error) {
            fail(QStringLiteral("dictionary entry \"%1\": %2").arg(entry.name, error.description().toQString()),
                 entry.where);
        }
    }
    for (const PendingLayout& link : m_layoutLinks) {
        OdDbStub* stub = impl().stubOf(link.layout.value());
        if (!stub || !stub->object || stub->erased()) {
            const std::string handle = link.layout.ascii().toQString().toStdString();
            note(QStringLiteral("BLOCK_RECORD"), 340, ValueProblem::kNoObject, handle, link.where, QStringLiteral("dropped"));
            continue;
        }
        if (!stub->object->isKindOf(OdDbLayout::desc()))
            continue;
        OdDbBlockTableRecordPtr block = link.block.safeOpenObject(OdDb::kForWrite);
        block->setLayoutId(OdDbObjectId(stub));
    }
    for (const PendingReference& reference : m_references)
        resolveReference(reference);
    // A layout's viewports: those of its block, in the block's order.
    for (OdDbStub& stub : impl().m_stubs) {
        if (!stub.object || stub.erased() || !stub.object->isKindOf(OdDbLayout::desc()))
            continue;
        OdDbLayoutPtr layout = OdDbObjectId(&stub).safeOpenObject(OdDb::kForWrite);
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(layout->getBlockTableRecordId().openObject());
        if (block.isNull())
            continue;
        OdDbObjectIdArray viewports;
        // Told by the class of the object in memory: opening each entity of a large
        // model space costs more than all the rest of this.
        for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
            const OdDbStub* entity = static_cast<OdDbStub*>(it->objectId());
            if (entity && entity->object && !entity->erased() && entity->object->isKindOf(OdDbViewport::desc()))
                viewports.append(it->objectId());
        }
        layout->setViewportArray(viewports);
    }
    // Owner chains must end; a file can make them loop. Chains are walked two steps
    // against one (so a loop shows without a record of the way) up to an owner
    // known to be sound; the owners walked are sound from then on.
    std::unordered_set<OdDbStub*> sound;
    const auto ownerOf = [](OdDbStub* stub) -> OdDbStub* {
        return stub && stub->object ? static_cast<OdDbStub*>(stub->object->ownerId()) : nullptr;
    };
    for (OdDbStub& stub : impl().m_stubs) {
        if (!stub.object)
            continue;
        OdDbStub* slow = &stub;
        OdDbStub* fast = &stub;
        while (true) {
            fast = ownerOf(fast);
            if (!fast || sound.count(fast))
                break;
            fast = ownerOf(fast);
            if (!fast || sound.count(fast))
                break;
            slow = ownerOf(slow);
            if (slow == fast)
                fail(QStringLiteral("owner cycle at handle %1").arg(QString::number(slow->handle, 16).toUpper()),
                     m_source.lastWhere());
        }
        for (OdDbStub* up = ownerOf(&stub); up && !sound.count(up); up = ownerOf(up))
            sound.insert(up);
    }
    DatabaseHeader* header = impl().header();
    header->preview = m_preview;
    impl().m_changes.clear();
}

class DxfDatabaseReader : public OdDbDatabaseReader {
public:
    bool canRead(OdStreamBuf* stream) override
    {
        QByteArray head;
        const OdUInt64 length = std::min<OdUInt64>(stream->length(), 4096);
        head.resize(static_cast<int>(length));
        if (length > 0)
            stream->getBytes(head.data(), static_cast<OdUInt32>(length));
        if (DxfGroupSource::isBinary(head))
            return true;
        // Text starting (after comments) with a group 0 SECTION.
        const QList<QByteArray> lines = head.split('\n');
        for (int i = 0; i + 1 < lines.size(); i += 2) {
            const QByteArray code = lines[i].trimmed();
            if (code == "999")
                continue;
            return code == "0" && lines[i + 1].trimmed() == "SECTION";
        }
        return false;
    }
    OdDbDatabasePtr read(OdDbHostAppServices* services, OdStreamBuf* stream, bool, bool, const OdString&) override
    {
        return odDbReadDxf(services, stream);
    }
};

struct DxfReaderRegistration {
    DxfReaderRegistration()
    {
        static OdStaticRxObject<DxfDatabaseReader> reader;
        odAddDatabaseReader(&reader);
    }
};
const DxfReaderRegistration g_dxfReaderRegistration;

} // namespace
} // namespace DrawingRuntime

using namespace DrawingRuntime;

OdDbDatabasePtr odDbReadDxf(OdDbHostAppServices* services, OdStreamBuf* stream)
{
    if (!stream)
        throw OdError(eNullObjectPointer);
    const OdString name = stream->fileName();
    const OdUInt64 length = stream->length();
    if (length > OdUInt64(std::numeric_limits<int>::max() - 1))
        throw OdError(OdString(name.toQString() + QStringLiteral(": the file is too large")), eOutOfMemory);
    // A file is read where it is mapped, without a copy of it on the heap.
    QByteArray data;
    const char* mapped = nullptr;
    if (auto* file = dynamic_cast<FileStreamBuf*>(stream))
        mapped = file->mapped();
    if (mapped) {
        data = QByteArray::fromRawData(mapped, static_cast<int>(length));
    } else {
        data.resize(static_cast<int>(length));
        stream->rewind();
        if (length > 0)
            stream->getBytes(data.data(), static_cast<OdUInt32>(length));
    }
    DxfReader reader(services, data, name.isEmpty() ? QStringLiteral("(stream)") : name.toQString(), mapped != nullptr);
    OdDbDatabasePtr database = reader.read();
    if (!name.isEmpty())
        database->setFilename(name);
    return database;
}

OdString odDbOriginalFileVersion(OdDbDatabase* database)
{
    if (!database || database->impl().m_header.isNull())
        return OdString();
    return database->impl().header()->originalVersion;
}

OdUInt8Array odDbGetPreviewBitmap(OdDbDatabase* database)
{
    if (!database || database->impl().m_header.isNull())
        return OdUInt8Array();
    return database->impl().header()->preview;
}

OdDbObjectIdArray odDbLoadedProxies(OdDbDatabase* database)
{
    OdDbObjectIdArray ids;
    if (!database)
        return ids;
    for (OdDbStub& stub : database->impl().m_stubs) {
        if (stub.object && !stub.erased()
            && (stub.object->isKindOf(OdDbProxyObject::desc()) || stub.object->isKindOf(OdDbProxyEntity::desc())))
            ids.push_back(OdDbObjectId(&stub));
    }
    return ids;
}
