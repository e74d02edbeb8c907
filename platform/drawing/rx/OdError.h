#pragma once

// Errors of the drawing runtime. Every runtime failure is thrown as an OdError (or a
// class derived from it); its description comes from the system services' message
// table when the runtime is initialised, else from the built-in one.

#include "OdResult.h"
#include "OdString.h"

class OdRxClass;

class OdError {
public:
    explicit OdError(OdResult code);
    // An error whose text is given by the thrower (code eInvalidInput unless given).
    explicit OdError(const OdString& description, OdResult code = eInvalidInput);
    virtual ~OdError();
    OdError(const OdError&) = default;
    OdError& operator=(const OdError&) = default;

    OdResult code() const { return m_code; }
    const OdString& description() const { return m_description; }

protected:
    OdError(OdResult code, const OdString& description);

private:
    OdResult m_code;
    OdString m_description;
};

// An object was not of the class the caller needed; names both classes.
class OdError_NotThatKindOfClass : public OdError {
public:
    OdError_NotThatKindOfClass(const OdRxClass* objectClass, const OdRxClass* expectedClass);
    const OdRxClass* objectClass() const { return m_objectClass; }
    const OdRxClass* expectedClass() const { return m_expectedClass; }

private:
    const OdRxClass* m_objectClass;
    const OdRxClass* m_expectedClass;
};

// A failure tied to a file; the description names the file.
class OdError_FileException : public OdError {
public:
    OdError_FileException(OdResult code, const OdString& fileName);
    OdError_FileException(OdResult code, const OdString& fileName, const OdString& description);
    const OdString& fileName() const { return m_fileName; }

private:
    OdString m_fileName;
};

class OdError_InvalidIndex : public OdError {
public:
    OdError_InvalidIndex() : OdError(eInvalidIndex) {}
};

// The text of a result code: the system services' table when they are installed,
// else the built-in texts.
OdString odResultText(OdResult code);
OdString odBuiltInResultText(OdResult code);
