#pragma once

// The command context of one document: the drawing, the document's input and output
// for the commands, named objects kept across commands, and what the view and the
// selection commands hand over (editor object, follow-up command, last point,
// pickfirst set, reserved pointer). One counted object answers as the command
// context, as the drawing input and as the function input/output.

#include "OdDbCommandContext.h"
#include "OdDbObjectId.h"
#include "OdDbSelectionSet.h"
#include "OdDbUserIO.h"
#include "OdEdBaseIO.h"
#include "OdEdFunctionIO.h"
#include "OdGePoint3d.h"
#include "OdGeArrays.h"
#include "OdGeVector3d.h"
#include "OdEdInputTracker.h"
#include "OdRxDictionary.h"
#include "OdUnitsFormatter.h"

class CSketvonDoc;
class OdDbDatabase;
class OdDbEntity;
class OdExEditorObject;

// What a document offers besides the runtime's input/output: its own error output.
class ExErrorOutput {
public:
    virtual ~ExErrorOutput() = default;
    virtual void putError(const OdString& text) = 0;
};

class ExDbCommandContext : public OdDbCommandContext, public OdDbUserIO, public OdEdFunctionIO {
public:
    // A number typed where a point or a number is asked; carried from the point input
    // to the distance input, never further.
    struct RealInput {
        double value;
    };

    // Where the context's broken invariants are reported.
    static const char* const kAssertSource;

    ExDbCommandContext(const ExDbCommandContext&) = delete;
    ExDbCommandContext& operator=(const ExDbCommandContext&) = delete;

    // Commands' input goes to `io`; `database` may be null (database() then raises
    // 122); `owner` is the document the context belongs to.
    static OdSmartPtr<ExDbCommandContext> createObject(OdEdBaseIO* io, OdDbDatabase* database, CSketvonDoc* owner);

    // One count for the three faces, kept by OdRxObjectImpl.
    void addRef() override = 0;
    void release() override = 0;
    long numRefs() const override = 0;

    // A command context by class; queryX answers each face with this object.
    OdRxClass* isA() const override;
    OdRxObject* queryX(const OdRxClass* protocolClass) const override;

    // OdEdCommandContext / OdDbCommandContext
    OdDbUserIO* userIO() override { return this; }
    OdEdFunctionIO* funcIO() override { return this; }
    OdRxObject* baseDatabase() override;
    OdDbDatabase* database() override;
    void setArbitraryData(const OdString& key, OdRxObject* data) override;
    OdRxObjectPtr arbitraryData(const OdString& key) const override;
    // Pages the members' objects out after every 200.
    void highlight(OdDbSelectionSet* selection, bool on = true) const override;
    void setVisible(OdDbSelectionSet* selection, bool visible) const override;

    // The context's own operations.
    virtual OdSmartPtr<ExDbCommandContext> cloneObject(OdEdBaseIO* io = nullptr, OdDbDatabase* database = nullptr);
    virtual OdDbSelectionSetPtr previousSelection();
    virtual void setPreviousSelection(OdDbSelectionSet* selection);
    // Throws OdError(eNoDatabase) when the database gives none.
    virtual OdUnitsFormatter& baseFormatter();
    virtual OdDbUnitsFormatter& formatter();
    virtual bool isPickAdd() const { return true; }
    // One member: its sub-entity paths, or the whole entity when it has none.
    virtual void highlight(const OdDbSelectionSetIterator* member, bool on) const;
    virtual void setVisible(const OdDbSelectionSetIterator* member, bool visible) const;

    // The viewer's accessors.
    void highlightSelection(OdDbSelectionSet* selection, bool on) const { highlight(selection, on); }
    void setSelectionVisibility(OdDbSelectionSet* selection, bool visible) const { setVisible(selection, visible); }
    CSketvonDoc* ownerDoc() const { return m_owner; }
    CSketvonDoc* ownerDocument() const { return m_owner; }
    void setEditorObject(OdExEditorObject* editor) { m_editor = editor; }
    OdExEditorObject* editorObject() const { return m_editor; }
    void setFollowUpCommand(int commandId) { m_followUpCommand = commandId; }
    int followUpCommand() const { return m_followUpCommand; }
    void setPICKFIRST(OdDbSelectionSet* selection) { setPickfirst(selection); }
    // The view sets itself here at its initial update; SelectObject needs it.
    void setReservedPointer(void* pointer) { m_reserved = pointer; }
    void* reservedPointer() const { return m_reserved; }
    // The view is going and its editor with it: a command still waiting in this
    // context must find neither afterwards.
    void forgetView(const void* view, const OdExEditorObject* editor)
    {
        if (m_reserved == view)
            m_reserved = nullptr;
        if (m_editor == editor)
            m_editor = nullptr;
    }
    // Nothing sets these: there is no current section.
    OdDbObjectId currentSection() const { return m_currentSection; }
    OdString currentSectionText() const { return m_currentSectionText; }
    OdDbObjectId currentCalLine() const { return m_currentCalLine; }
    ExDbCommandContext* parentContext() const { return m_parent; }
    OdEdBaseIO* baseIO() const { return m_io.get(); }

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
    OdString getFilePath(const OdString& prompt, int options = 0, const OdString& dialogCaption = OdString(),
                         const OdString& defaultExtension = OdString(), const OdString& fileName = OdString(),
                         const OdString& filter = OdString(), const OdString& keywords = OdString(),
                         OdEdInputTracker* tracker = nullptr) override;
    void putError(const OdString& text) override;

    // Text typed at the last point prompt that no input operation took (no point, no
    // keyword, no number): the command got it as other input. The next prompt and a
    // number taken from it forget it. A command that ended right after it was ended
    // by that text.
    const OdString& untakenText() const { return m_untakenText; }
    void forgetUntakenText() { m_untakenText = OdString(); }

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
    void setPickfirst(OdDbSelectionSet* selection) override;
    OdSmartPtr<OdDbSelectionSet> pickfirst() override;
    OdCmColor getCmColor(const OdString& prompt, int options = 0, const OdCmColor* defaultValue = nullptr,
                         const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) override;
    // "Select objects:" in passes of picks, boxes, keywords and typed handles; see
    // ExDbCommandContextSelect.cpp.
    OdSmartPtr<OdDbSelectionSet> select(const OdString& prompt = OdString(), int options = 0,
                                        const OdDbSelectionSet* defaultSelection = nullptr,
                                        const OdString& keywords = OdString(),
                                        OdEdSSetTracker* tracker = nullptr) override;

    // OdEdFunctionIO
    void setParam(OdRxObject* param) override;
    OdRxObjectPtr param() override;
    void setResult(OdRxObject* result) override;
    OdRxObjectPtr result() override;

    // Adds the candidates that pass the filters to the result (or removes them, with
    // 0x20), lighting what changes; counts go to `userIO` when given.
    virtual void merge(OdDbSelectionSet* result, int options, const OdDbSelectionSet* candidates,
                       OdEdSSetTracker* tracker, OdEdUserIO* userIO) const;
    // A handle expression; its handles become a chain of 320 buffers as the result.
    virtual bool evaluateLisp(const OdString& text);

    static bool isValidPolygonPoint(const OdGePoint3dArray& points, const OdGePoint3d& point);
    static OdGeVector3d polygonNormal(const OdGePoint3dArray& points);
    static bool isSelectable(const OdDbObjectId& id);
    static OdDbObjectId activeSpaceOfViewport(const OdDbObjectId& viewportId);
    static bool isPaperSpaceViewport(const OdDbEntity* entity);

protected:
    ExDbCommandContext() = default;

    OdSmartPtr<OdDbSelectionSet> boxSelect(const OdGePoint3d& firstCorner, bool subents);
    // True when the Ctrl key stayed down (the sub-entity flag survives the point).
    void getCorners(OdGePoint3dArray& points, bool& subents);
    void getFencePoints(OdGePoint3dArray& points, bool& subents);
    void getPolygonPoints(OdGePoint3dArray& points, bool& subents);
    void selectLast(OdDbDatabase* database, OdDbObjectIdArray& ids) const;
    void selectAll(OdDbDatabase* database, OdDbObjectIdArray& ids) const;
    bool ctrlDown();
    void selectPasses(OdDbSelectionSet* result, OdUInt32& options, const OdString& prompt, const OdString& keywords,
                      OdEdSSetTracker* tracker);
    ~ExDbCommandContext() override;

    // A point, or the number typed instead (thrown as RealInput).
    OdGePoint3d pointOrNumber(const OdString& prompt, int options, const OdString& keywords,
                              OdEdPointTracker* tracker);

private:
    // Tests reach the section commands through it; the program sets no current section.
    friend struct ExDbCommandContextTestAccess;

    OdEdBaseIO& io() const;
    OdRxDictionary& dictionary() const;

    OdEdBaseIOPtr m_io;
    OdDbDatabase* m_database = nullptr;
    OdGePoint3d m_lastPoint;
    mutable OdRxDictionaryPtr m_arbitraryData;
    ExDbCommandContext* m_parent = nullptr;
    CSketvonDoc* m_owner = nullptr;
    void* m_reserved = nullptr;
    OdExEditorObject* m_editor = nullptr;
    int m_followUpCommand = 0;
    OdString m_untakenText;
    OdDbObjectId m_currentSection;
    OdString m_currentSectionText;
    OdDbObjectId m_currentCalLine;
};

using ExDbCommandContextPtr = OdSmartPtr<ExDbCommandContext>;
