/*
 * Builds the runtime's error objects and their texts. builtInText maps each listed result code to
 * a fixed wide string, and odBuiltInResultText falls back to a numbered "Unknown message" line for
 * a code without one. Constructors that take only a code fetch their description through
 * odResultText, while the derived errors compose theirs from class names or the file name.
 * odThrowInvalidIndex is the one throw point OdArray uses for bad indices.
 */
#include "OdError.h"

#include "OdRxClass.h"

namespace {

// Returns null rather than text for eUnknownMessage and for any unlisted code, so the caller can
// tell a fixed text from a missing one.
const OdChar* builtInText(OdResult code)
{
    switch (code) {
    case eOk: return OD_T("No error");
    case eMakeMeProxy: return OD_T("Stored data is newer than its class");
    case eNotImplementedYet: return OD_T("Not implemented yet");
    case eNotApplicable: return OD_T("Not applicable");
    case eNotThatKindOfClass: return OD_T("Not that kind of class");
    case eInvalidInput: return OD_T("Invalid input");
    case eInvalidIndex: return OD_T("Invalid index");
    case eKeyNotFound: return OD_T("Key not found");
    case eDuplicateKey: return OD_T("Duplicate key");
    case eOutOfMemory: return OD_T("Out of memory");
    case eNotOpenForRead: return OD_T("Not opened for read");
    case eNotOpenForWrite: return OD_T("Not opened for write");
    case eWasErased: return OD_T("Object was erased");
    case eWasOpenForRead: return OD_T("Object was open for read");
    case eWasOpenForWrite: return OD_T("Object was open for write");
    case eWasOpenForNotify: return OD_T("Object was open for notify");
    case eWasNotOpenForWrite: return OD_T("Object was not open for write");
    case eAlreadyInDb: return OD_T("Object is already in a database");
    case eNotInDatabase: return OD_T("Object is not in a database");
    case eInvalidOpenState: return OD_T("Invalid open state");
    case eNullObjectPointer: return OD_T("Null object pointer");
    case eNullObjectId: return OD_T("Null object id");
    case eNullHandle: return OD_T("Null handle");
    case eWrongDatabase: return OD_T("Object belongs to another database");
    case eInvalidOwnerObject: return OD_T("Invalid owner object");
    case eWasNotErased: return OD_T("Object was not erased");
    case ePermanentlyErased: return OD_T("Object was permanently erased");
    case eHandleInUse: return OD_T("Handle already in use");
    case eInvalidKey: return OD_T("Invalid key");
    case eNoActiveTransactions: return OD_T("No active transactions");
    case eIllegalReplacement: return OD_T("Illegal replacement");
    case eUserBreak: return OD_T("User break");
    case eInvalidExtents: return OD_T("Invalid extents");
    case eEndOfObject: return OD_T("End of object");
    case eInvalidResBuf: return OD_T("Invalid result buffer");
    case eUndoRecordFailed: return OD_T("Undo failed");
    case eUnexpectedEndOfFile: return OD_T("Unexpected end of file");
    case eCantOpenFile: return OD_T("Can't open file");
    case eFileWriteError: return OD_T("File write error");
    case eNoFileName: return OD_T("No filename");
    case eFileInternalError: return OD_T("File internal error");
    case eMissingSubclassMarker: return OD_T("Missing subclass marker");
    case eNoDatabase: return OD_T("No database");
    case eNotInitializedYet: return OD_T("Not initialized yet");
    case eOutOfRange: return OD_T("Value out of range");
    case eAlreadyInitialized: return OD_T("Already initialized");
    case eUnknownMessage: break;
    }
    return nullptr;
}

// Gives a printable name for a possibly null record, so the cast error can still format its
// message.
OdString className(const OdRxClass* record)
{
    return record ? record->name() : OdString(OD_T("(null)"));
}

} // namespace

OdString odBuiltInResultText(OdResult code)
{
    if (const OdChar* text = builtInText(code))
        return OdString(text);
    // An unlisted code such as eUnknownMessage yields "Unknown message (code: N)", with N its
    // integer value.
    return OdString::formatted(OD_T("Unknown message (code: %d)"), static_cast<int>(code));
}

// The description is resolved once, at construction, so a later change to the message table does
// not alter an existing error.
OdError::OdError(OdResult code) : m_code(code), m_description(odResultText(code)) {}

OdError::OdError(const OdString& description, OdResult code) : m_code(code), m_description(description) {}

// Differs from the public text constructor only in argument order; both store the given text as
// is.
OdError::OdError(OdResult code, const OdString& description) : m_code(code), m_description(description) {}

OdError::~OdError() = default;

// Each temporary std::wstring lives until the full expression ends, so its c_str stays valid while
// the %ls message is formatted.
OdError_NotThatKindOfClass::OdError_NotThatKindOfClass(const OdRxClass* objectClass, const OdRxClass* expectedClass)
    : OdError(eNotThatKindOfClass,
              OdString::formatted(OD_T("Object of class %ls can't be cast to %ls."),
                                  className(objectClass).toStdWString().c_str(),
                                  className(expectedClass).toStdWString().c_str()))
    , m_objectClass(objectClass)
    , m_expectedClass(expectedClass)
{
}

// The description is the code's text, a colon and the file name; with the built-in table,
// eCantOpenFile on a.dwg reads "Can't open file: a.dwg".
OdError_FileException::OdError_FileException(OdResult code, const OdString& fileName)
    : OdError(code, odResultText(code) + OD_T(": ") + fileName), m_fileName(fileName)
{
}

// Uses the caller's description as is, without appending the file name.
OdError_FileException::OdError_FileException(OdResult code, const OdString& fileName, const OdString& description)
    : OdError(description, code), m_fileName(fileName)
{
}

// OdArray.h only declares this function, and the throw of the index error happens here.
void odThrowInvalidIndex()
{
    throw OdError_InvalidIndex();
}
