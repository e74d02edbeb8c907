// Run-time classes: registration, checked casts, protocol extensions along the
// registered chain and reference counts.

#include "TestMain.h"

#include "OdArray.h"
#include "OdRxClass.h"

#include <cwchar>

namespace RxTest {

// A small hierarchy where one class is registered under its grandparent, as custom
// classes may be.
class Shape : public OdRxObject {
    DRX_DECLARE_MEMBERS(Shape);
};
class Marked : public Shape {
    DRX_DECLARE_MEMBERS(Marked);
};
class Pin : public Marked { // C++ child of Marked, registered under Shape
    DRX_DECLARE_MEMBERS(Pin);
};
class Describer : public OdRxObject { // a protocol
    DRX_DECLARE_MEMBERS(Describer);

public:
    virtual OdString describe() const { return OD_T("shape"); }
};
class MarkedDescriber : public Describer {
public:
    OdString describe() const override { return OD_T("marked"); }
};

// Shape and Describer get abstract records; Marked and Pin get concrete ones with DXF names, so
// their records can create instances, as castFollowsTheRegisteredChain does by looking them up by
// name.
DRX_DEFINE_ABSTRACT(Shape, OdRxObject)
DRX_DEFINE_CONCRETE(Marked, Shape, OD_T("MARKED"))
DRX_DEFINE_CONCRETE(Pin, Shape, OD_T("PIN"))
DRX_DEFINE_ABSTRACT(Describer, OdRxObject)

} // namespace RxTest

using namespace RxTest;

class TestDrawingRx : public QObject {
    Q_OBJECT

private slots:
    void castFollowsTheRegisteredChain_data();
    void castFollowsTheRegisteredChain();
    void checkedSmartPointerNamesBothClasses();
    void protocolExtensionsAreFoundThroughRegisteredParents();
    void referenceCounts();
    void customClassRecords();
    void textsFormatAndCompare();
};

void TestDrawingRx::castFollowsTheRegisteredChain_data()
{
    QTest::addColumn<QString>("objectClass");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("fits");
    QTest::newRow("marked as shape") << "Marked" << "Shape" << true;
    QTest::newRow("marked as itself") << "Marked" << "Marked" << true;
    QTest::newRow("pin as shape") << "Pin" << "Shape" << true;
    // Although Pin derives from Marked in C++, only the registered chain Pin → Shape → OdRxObject
    // counts, so the check between Pin and Marked fails in both directions.
    QTest::newRow("pin is no marked") << "Pin" << "Marked" << false;
    QTest::newRow("marked is no pin") << "Marked" << "Pin" << false;
    QTest::newRow("pin as root") << "Pin" << "OdRxObject" << true;
}

void TestDrawingRx::castFollowsTheRegisteredChain()
{
    QFETCH(QString, objectClass);
    QFETCH(QString, asked);
    QFETCH(bool, fits);
    // Touch the records so they are registered.
    Shape::desc();
    Marked::desc();
    Pin::desc();
    OdRxClass* objectRecord = odrxFindClass(OdString(objectClass));
    OdRxClass* askedRecord = odrxFindClass(OdString(asked));
    QVERIFY(objectRecord && askedRecord);
    OdRxObjectPtr object = objectRecord->create();
    QVERIFY(!object.isNull());
    QCOMPARE(object->isKindOf(askedRecord), fits);
    // The pointer attaches to what queryX returns without adding a reference; the rows expect the
    // object itself when the class fits and null when it does not.
    OdRxObjectPtr found(object->queryX(askedRecord), kOdRxObjAttach);
    QCOMPARE(found.get() == object.get(), fits);
    QCOMPARE(found.isNull(), !fits);
}

void TestDrawingRx::checkedSmartPointerNamesBothClasses()
{
    OdRxObjectPtr pin = Pin::createObject();
    // cast answers a wrong class, or a null pointer, with a null result instead of an exception.
    QVERIFY(Marked::cast(pin).isNull());
    QVERIFY(Marked::cast(nullptr).isNull());
    try {
        // Constructing a typed pointer checks the class and throws instead, naming both the
        // object's class and the expected one.
        OdSmartPtr<Marked> wrong = pin;
        QFAIL("a pin was taken for a marked shape");
    } catch (const OdError_NotThatKindOfClass& error) {
        QCOMPARE(error.code(), eNotThatKindOfClass);
        QCOMPARE(error.objectClass(), Pin::desc());
        QCOMPARE(error.expectedClass(), Marked::desc());
        QVERIFY(error.description().find(OdString(OD_T("Pin"))) >= 0);
        QVERIFY(error.description().find(OdString(OD_T("Marked"))) >= 0);
    }
    // The refused conversion took no reference; the successful conversion to Shape adds one, so 1
    // becomes 2.
    QCOMPARE(pin->numRefs(), 1L);
    OdSmartPtr<Shape> shape = pin;
    QCOMPARE(pin->numRefs(), 2L);
}

void TestDrawingRx::protocolExtensionsAreFoundThroughRegisteredParents()
{
    // The describer's counting does nothing, so the class record's hold on it never deletes it; it
    // still has to be taken off with delX before the function returns.
    OdStaticRxObject<MarkedDescriber> describer;
    Shape::desc()->addX(Describer::desc(), &describer);
    OdRxObjectPtr pin = Pin::createObject();
    // Pin's record has no extension of its own, so the lookup walks up the registered chain to
    // Shape, where addX placed the MarkedDescriber.
    OdSmartPtr<Describer> found = Describer::cast(pin);
    QVERIFY(!found.isNull());
    QCOMPARE(found->describe(), OdString(OD_T("marked")));
    // delX returns the extension it removed.
    QCOMPARE(Shape::desc()->delX(Describer::desc()).get(), static_cast<OdRxObject*>(&describer));
    QVERIFY(Describer::cast(pin).isNull());
    // Where cast gives null, x throws for the missing protocol.
    QVERIFY_EXCEPTION_THROWN(pin->x(Describer::desc()), OdError_NotThatKindOfClass);
}

void TestDrawingRx::referenceCounts()
{
    OdSmartPtr<Marked> a = Marked::createObject();
    QCOMPARE(a->numRefs(), 1L);
    {
        OdSmartPtr<Marked> b = a;
        OdRxObjectPtr c = b;
        QCOMPARE(a->numRefs(), 3L);
        // Moving c hands its reference to moved, so the count stays 3 (a, b, moved); b and moved
        // release theirs at the closing brace, leaving 1.
        OdRxObjectPtr moved = std::move(c);
        QCOMPARE(a->numRefs(), 3L);
    }
    QCOMPARE(a->numRefs(), 1L);
    // detach gives up a's hold without releasing the reference, so the count stays 1, and
    // kOdRxObjAttach adopts that reference without adding another.
    Marked* raw = a.detach();
    QVERIFY(a.isNull());
    OdSmartPtr<Marked> attached(raw, kOdRxObjAttach);
    QCOMPARE(attached->numRefs(), 1L);
}

void TestDrawingRx::customClassRecords()
{
    // Made by hand under Shape with version 23, maintenance version 0 and proxy flags 0xBFD; the
    // record is found by name straight away.
    OdRxClass* record = newOdRxClass(OD_T("TestCustom"), Shape::desc(), nullptr, 23, 0, 0xBFD, OD_T("TESTCUSTOM"),
                                     OD_T("App|Description: test"));
    int maintenance = -1;
    QCOMPARE(record->getClassVersion(&maintenance), 23);
    QCOMPARE(maintenance, 0);
    // The flags 0xBFD read back in decimal: 11 × 256 + 15 × 16 + 13 = 3069.
    QCOMPARE(record->proxyFlags(), 3069);
    QCOMPARE(record->dxfName(), OdString(OD_T("TESTCUSTOM")));
    QCOMPARE(record->myParent(), Shape::desc());
    QCOMPARE(odrxFindClass(OD_T("TestCustom")), record);
    try {
        // A second record under a name already taken is refused with eAlreadyInitialized, and the
        // first record stays registered.
        newOdRxClass(OD_T("TestCustom"), Shape::desc());
        QFAIL("a second record of one name was made");
    } catch (const OdError& error) {
        QCOMPARE(error.code(), eAlreadyInitialized);
    }
    QCOMPARE(odrxFindClass(OD_T("TestCustom")), record);
    // Deleting the record also removes its name from the registry.
    deleteOdRxClass(record);
    QVERIFY(odrxFindClass(OD_T("TestCustom")) == nullptr);
}

void TestDrawingRx::textsFormatAndCompare()
{
    OdString text;
    text.format(OD_T("open('%ls', 0x%x, %d)"), OD_T("a.dwg"), 0x40000000u, 3);
    QCOMPARE(text, OdString("open('a.dwg', 0x40000000, 3)"));
    // c_str follows every change of the text.
    const OdChar* before = text.c_str();
    QVERIFY(std::wcscmp(before, L"open('a.dwg', 0x40000000, 3)") == 0);
    // makeUpper changes letters only, including the x of the 0x prefix; digits and punctuation
    // stay as they are.
    text.makeUpper();
    QVERIFY(std::wcscmp(text.c_str(), L"OPEN('A.DWG', 0X40000000, 3)") == 0);
    OdString copy = text;
    // Appending to text leaves copy with the old contents.
    text += OD_T('!');
    QVERIFY(std::wcscmp(copy.c_str(), L"OPEN('A.DWG', 0X40000000, 3)") == 0);
    QVERIFY(std::wcscmp(text.c_str(), L"OPEN('A.DWG', 0X40000000, 3)!") == 0);

    // iCompare ignores letter case, while != does not.
    QCOMPARE(OdString("Layer").iCompare(OdString("LAYER")), 0);
    QVERIFY(OdString("Layer") != OdString("LAYER"));
    // The length counts characters, not encoded bytes: two CJK ideographs, a blank and a digit
    // make 4.
    QCOMPARE(OdString("图层 1").getLength(), 4);
    // A long formatted text is not cut.
    const OdString longText = OdString::formatted(OD_T("%ls"), std::wstring(5000, L'x').c_str());
    QCOMPARE(longText.getLength(), 5000);
    QVERIFY_EXCEPTION_THROWN(OdString("abc").getAt(3), OdError_InvalidIndex);

    OdArray<int> numbers{1, 2, 3};
    // insertAt with index 3, equal to the size, appends and returns the array for chaining: 1,2,3
    // → 1,2,3,4 → 2,3,4.
    numbers.insertAt(3, 4).removeAt(0);
    QCOMPARE(numbers, (OdArray<int>{2, 3, 4}));
    // With size 3, index 3 is one past the last element and 5 lies beyond the end; both indexing
    // and inserting throw OdError_InvalidIndex.
    QVERIFY_EXCEPTION_THROWN(numbers[3], OdError_InvalidIndex);
    QVERIFY_EXCEPTION_THROWN(numbers.insertAt(5, 0), OdError_InvalidIndex);
}

TRV_TEST_MAIN(TestDrawingRx)
#include "tst_drawingrx.moc"
