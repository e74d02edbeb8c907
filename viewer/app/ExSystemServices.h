#pragma once

// The viewer's answers to the runtime's system questions: file streams of our own,
// file facts from the file system, message texts and the system code page.

#include "OdRxSystemServices.h"

#include <QByteArray>

class ExSystemServices : public OdRxSystemServices {
public:
    // The code page comes from the locale's codeset (LC_CTYPE) unless one is given.
    ExSystemServices();
    explicit ExSystemServices(const QByteArray& codeset);

    // The services live as long as the application object: counting does nothing.
    void addRef() override {}
    void release() override {}
    long numRefs() const override { return 1; }

    OdStreamBufPtr createFile(const OdString& fileName, OdSys::FileAccessMode access = OdSys::kFileRead,
                              OdSys::FileShareMode share = OdSys::kShareDenyNo,
                              OdSys::FileCreationDisposition creation = OdSys::kOpenExisting) override;
    bool accessFile(const OdString& fileName, int accessMode = OdSys::kFileRead) override;
    // The birth time where the file system keeps one, else the status change time.
    OdInt64 getFileCTime(const OdString& fileName) override;
    OdInt64 getFileMTime(const OdString& fileName) override;
    // The size of the file of that name (no wildcards); -1 when there is none.
    OdInt64 getFileSize(const OdString& fileName) override;
    OdString formatMessage(unsigned int code, va_list* arguments = nullptr) override;
    OdCodePageId systemCodePage() const override { return m_codePage; }

    // The Windows code page a locale codeset stands for; 0 for UTF-8 and codesets
    // without one.
    static int windowsCodePageOfCodeset(const QByteArray& codeset);
    // The runtime's code-page id of a Windows code page; 0 (undefined) when unlisted.
    static OdCodePageId codePageIdOfWindowsCodePage(int windowsCodePage);
    static QByteArray localeCodeset();

private:
    OdCodePageId m_codePage = 0;
};

// Writes the printf-style formatted wide text to the standard output as UTF-8.
void odPrintConsoleString(const OdChar* format, ...);
