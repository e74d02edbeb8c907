#pragma once

// The command context of one document: the drawing, the document's input and output
// for the commands, named objects kept across commands, and what the view and the
// selection commands hand over (editor object, follow-up command, last point,
// pickfirst set, reserved pointer).

#include "OdDbCommandContext.h"
#include "OdDbSelectionSet.h"
#include "OdDbUserIO.h"
#include "OdEdBaseIO.h"
#include "OdGePoint3d.h"
#include "OdRxDictionary.h"

#include <atomic>

class CSketvonDoc;
class OdDbDatabase;
class OdExEditorObject;

// What a document offers besides the runtime's input/output: its own error output.
class ExErrorOutput {
public:
    virtual ~ExErrorOutput() = default;
    virtual void putError(const OdString& text) = 0;
};

class ExDbCommandContext : public OdDbCommandContext, public OdDbUserIO {
public:
    ~ExDbCommandContext() override;
    ExDbCommandContext(const ExDbCommandContext&) = delete;
    ExDbCommandContext& operator=(const ExDbCommandContext&) = delete;

    // One count for both bases; the context goes with its last reference.
    void addRef() override;
    void release() override;
    long numRefs() const override;
    // A command context by class; queryX also answers for the input part.
    OdRxClass* isA() const override;

    // Commands' input goes to `io`; `database` may be null (database() then raises
    // 122); `owner` is the document the context belongs to.
    static OdSmartPtr<ExDbCommandContext> createObject(OdEdBaseIO* io, OdDbDatabase* database, CSketvonDoc* owner);

    // Both bases answer for this one object.
    OdRxObject* queryX(const OdRxClass* protocolClass) const override;

    // OdEdCommandContext / OdDbCommandContext
    OdDbUserIO* userIO() override { return this; }
    OdEdFunctionIO* funcIO() override { return nullptr; }
    OdRxObject* baseDatabase() override;
    OdDbDatabase* database() override;
    void setArbitraryData(const OdString& key, OdRxObject* data) override;
    OdRxObjectPtr arbitraryData(const OdString& key) const override;
    void highlight(OdDbSelectionSet* selection, bool on = true) const override;
    void setVisible(OdDbSelectionSet* selection, bool visible) const override;

    // The names the viewer's code uses.
    void highlightSelection(OdDbSelectionSet* selection, bool on) const { highlight(selection, on); }
    void setSelectionVisibility(OdDbSelectionSet* selection, bool visible) const { setVisible(selection, visible); }
    void setEditorObject(OdExEditorObject* editor) { m_editor = editor; }
    OdExEditorObject* editorObject() const { return m_editor; }
    void setFollowUpCommand(int commandId) { m_followUpCommand = commandId; }
    int followUpCommand() const { return m_followUpCommand; }
    void setPICKFIRST(OdDbSelectionSet* selection);
    void setReservedPointer(void* pointer) { m_reserved = pointer; }
    void* reservedPointer() const { return m_reserved; }
    CSketvonDoc* ownerDocument() const { return m_owner; }
    OdEdBaseIO* baseIO() const { return m_io; }

    // OdEdUserIO
    int getKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex = -1, int options = 0,
                   OdEdInputTracker* tracker = nullptr) override;
    int getInt(const OdString& prompt, int options = 0, int defaultValue = 0, const OdString& keywords = OdString(),
               OdEdInputTracker* tracker = nullptr) override;
    double getReal(const OdString& prompt, int options = 0, double defaultValue = 0.0,
                   const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) override;
    OdString getString(const OdString& prompt, int options = 0, const OdString& defaultValue = OdString(),
                       const OdString& keywords = OdString(), OdEdStringTracker* tracker = nullptr) override;
    void putString(const OdString& text) override;
    std::shared_ptr<OdCmColor> getColor(const OdString& prompt, int options = 0,
                                        const OdCmColor* defaultValue = nullptr,
                                        const OdString& keywords = OdString(),
                                        OdEdInputTracker* tracker = nullptr) override;
    void putError(const OdString& text) override;

    // OdDbUserIO
    OdGePoint3d getLASTPOINT() const override { return m_lastPoint; }
    void setLASTPOINT(const OdGePoint3d& point) override { m_lastPoint = point; }
    OdEdPointDefTrackerPtr createRubberBand(const OdGePoint3d& basePoint, OdGsModel* model = nullptr) const override;
    OdEdPointDefTrackerPtr createRectFrame(const OdGePoint3d& basePoint, OdGsModel* model = nullptr) const override;
    OdGePoint3d getPoint(const OdString& prompt, int options = 0, const OdGePoint3d* defaultValue = nullptr,
                         const OdString& keywords = OdString(), OdEdPointTracker* tracker = nullptr) override;
    double getAngle(const OdString& prompt, int options = 0, double defaultValue = 0.0,
                    const OdString& keywords = OdString(), OdEdRealTracker* tracker = nullptr) override;
    double getDist(const OdString& prompt, int options = 0, double defaultValue = 0.0,
                   const OdString& keywords = OdString(), OdEdRealTracker* tracker = nullptr) override;
    void setPickfirst(OdDbSelectionSet* selection) override { setPICKFIRST(selection); }
    OdSmartPtr<OdDbSelectionSet> pickfirst() override;
    OdCmColor getCmColor(const OdString& prompt, int options = 0, const OdCmColor* defaultValue = nullptr,
                         const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) override;
    // Until the interactive selection exists: a copy of the default set, else an empty
    // set of the context's database.
    OdSmartPtr<OdDbSelectionSet> select(const OdString& prompt = OdString(), int options = 0,
                                        const OdDbSelectionSet* defaultSelection = nullptr,
                                        const OdString& keywords = OdString(),
                                        OdEdSSetTracker* tracker = nullptr) override;

protected:
    ExDbCommandContext() = default;

private:
    std::atomic<long> m_refs{1};
    double parseReal(const OdString& prompt, int options, double defaultValue, const OdString& keywords);

    OdEdBaseIO* m_io = nullptr;
    OdDbDatabase* m_database = nullptr;
    CSketvonDoc* m_owner = nullptr;
    OdExEditorObject* m_editor = nullptr;
    int m_followUpCommand = 0;
    void* m_reserved = nullptr;
    OdGePoint3d m_lastPoint;
    OdRxDictionaryPtr m_arbitraryData;
};

using ExDbCommandContextPtr = OdSmartPtr<ExDbCommandContext>;
