// Editing services of the drawing runtime: class records, transforms, transactions,
// selection methods, sub-entities, explode and texts.

#include "TestMain.h"

#include "OdRxClass.h"

namespace EditTest {

// An object whose class record is made at run time, as a module's custom class is.
class Custom : public OdRxObject {
public:
    static OdRxClass* record;
    OdRxClass* isA() const override { return record; }
};
OdRxClass* Custom::record = nullptr;

// A protocol and its extension, attached to the parent record only.
class Describer : public OdRxObject {
    DRX_DECLARE_MEMBERS(Describer);
};
DRX_DEFINE_ABSTRACT(Describer, OdRxObject)

} // namespace EditTest

using namespace EditTest;

class TestDrawingEdit : public QObject {
    Q_OBJECT

private slots:
    void childRecordOutlivesItsUnregisteredParent();
};

void TestDrawingEdit::childRecordOutlivesItsUnregisteredParent()
{
    OdRxClass* parent = newOdRxClass(OD_T("EditTestParent"), OdRxObject::desc());
    OdRxClass* child = newOdRxClass(OD_T("EditTestChild"), parent);
    QCOMPARE(child->myParent(), parent);
    OdRxObjectPtr extension = OdRxObjectImpl<Describer, Describer>::createObject();
    parent->addX(Describer::desc(), extension.get());
    Custom::record = child;
    OdRxObjectPtr object = OdRxObjectImpl<Custom>::createObject();

    // The parent's module goes first: its record leaves the registry but the child,
    // still registered, keeps it.
    deleteOdRxClass(parent);
    QVERIFY(!odrxFindClass(OD_T("EditTestParent")));
    QCOMPARE(odrxFindClass(OD_T("EditTestChild")), child);
    QCOMPARE(child->myParent(), parent);
    QCOMPARE(child->myParent()->name(), OdString(OD_T("EditTestParent")));
    QVERIFY(object->isKindOf(parent));
    QVERIFY(object->isKindOf(OdRxObject::desc()));
    OdRxObjectPtr found(object->queryX(Describer::desc()), kOdRxObjAttach);
    QCOMPARE(found.get(), extension.get());
    OdRxObjectPtr self(object->queryX(parent), kOdRxObjAttach);
    QCOMPARE(self.get(), object.get());

    // Then the child: its record and, with it, the parent's go (the sanitizer sees
    // any use of either after this).
    object = nullptr;
    Custom::record = nullptr;
    deleteOdRxClass(child);
    QVERIFY(!odrxFindClass(OD_T("EditTestChild")));
    QVERIFY(OdRxObject::desc()->name() == OdString(OD_T("OdRxObject")));
}

TRV_TEST_MAIN(TestDrawingEdit)
#include "tst_drawingedit.moc"
