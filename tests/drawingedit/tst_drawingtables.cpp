// Table records, layer filters and linetype files.

#include "DrawingFixture.h"
#include "EzdxfCheck.h"
#include "OdRxSystemServices.h"

#include "TestMain.h"

using namespace DrawingTest;

class TstDrawingTables : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

private:
    OdStaticRxObject<OdPlainSystemServices> m_system;
};

void TstDrawingTables::initTestCase()
{
    odInitialize(&m_system);
}

TRV_TEST_MAIN(TstDrawingTables)
#include "tst_drawingtables.moc"
