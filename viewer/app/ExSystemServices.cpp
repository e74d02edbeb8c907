/*
 * Gives the drawing library POSIX file services and the locale's code page. The code page is found
 * once, at construction: the locale's codeset name is mapped to a Windows code page number, and
 * that number to the library's code page id, giving 0 when either step finds no match. File
 * streams come from the library's read or write buffers. Access, times and sizes come from stat,
 * statx and access on the name as encoded by QFile::encodeName. Console text is formatted and
 * written to stdout as UTF-8.
 */
#include "ExSystemServices.h"

#include "OdError.h"
#include "OdFileBuf.h"

#include <QFile>

#include <cerrno>
#include <clocale>
#include <cstdio>

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray nativeName(const OdString& name)
{
    // Names are encoded the way Qt encodes file names for this system.
    return QFile::encodeName(name.toQString());
}

} // namespace

// Uses the codeset of the current locale, as nl_langinfo reports it.
ExSystemServices::ExSystemServices() : ExSystemServices(localeCodeset()) {}

ExSystemServices::ExSystemServices(const QByteArray& codeset)
    : m_codePage(codePageIdOfWindowsCodePage(windowsCodePageOfCodeset(codeset)))
{
}

QByteArray ExSystemServices::localeCodeset()
{
    const char* codeset = ::nl_langinfo(CODESET);
    // A null answer becomes an empty codeset, which maps to 0.
    return codeset ? QByteArray(codeset) : QByteArray();
}

int ExSystemServices::windowsCodePageOfCodeset(const QByteArray& codesetIn)
{
    // Matching ignores surrounding space and case, so " gbk " reads as GBK.
    const QByteArray codeset = codesetIn.trimmed().toUpper();
    if (codeset == "GBK" || codeset == "GB2312" || codeset == "GB18030")
        return 936;
    if (codeset == "BIG5")
        return 950;
    if (codeset == "EUC-KR")
        return 949;
    if (codeset == "SHIFT_JIS" || codeset == "EUC-JP")
        return 932;
    if (codeset == "TIS-620")
        return 874;
    // Only CP1250 to CP1257 are taken: "CP1253" gives 1250 + 3 = 1253, while "CP1258" and "UTF-8"
    // fall to 0.
    if (codeset.startsWith("CP125") && codeset.size() == 6) {
        const char digit = codeset.at(5);
        if (digit >= '0' && digit <= '7')
            return 1250 + (digit - '0');
    }
    return 0;
}

OdCodePageId ExSystemServices::codePageIdOfWindowsCodePage(int windowsCodePage)
{
    // Numbers not listed give 0.
    switch (windowsCodePage) {
    case 874: return 37;
    case 932: return 38;
    case 936: return 39;
    case 949: return 40;
    case 950: return 41;
    case 1200: return 43;
    case 1250: return 28;
    case 1251: return 29;
    case 1252: return 30;
    case 1253: return 32;
    case 1254: return 33;
    case 1255: return 34;
    case 1256: return 35;
    case 1257: return 36;
    default: return 0;
    }
}

OdStreamBufPtr ExSystemServices::createFile(const OdString& fileName, OdSys::FileAccessMode access,
                                            OdSys::FileShareMode share, OdSys::FileCreationDisposition creation)
{
    // An empty name, or one whose first character is NUL, throws eNoFileName.
    if (fileName.isEmpty() || fileName.getAt(0) == 0)
        throw OdError_FileException(eNoFileName, fileName);
    // Any request with write access gets a write buffer, including read and write together; all
    // others get a read buffer.
    if (access & OdSys::kFileWrite) {
        OdSmartPtr<OdWrFileBuf> stream = OdRxObjectImpl<OdWrFileBuf>::createObject();
        stream->open(fileName, share, access, creation);
        return OdStreamBufPtr(stream);
    }
    OdSmartPtr<OdRdFileBuf> stream = OdRxObjectImpl<OdRdFileBuf>::createObject();
    stream->open(fileName, share, access, creation);
    return OdStreamBufPtr(stream);
}

bool ExSystemServices::accessFile(const OdString& fileName, int accessMode)
{
    const QByteArray path = nativeName(fileName);
    if (path.isEmpty())
        return false;
    struct stat info {};
    // A missing path or a directory answers false before access is asked.
    if (::stat(path.constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    const auto mode = static_cast<OdUInt32>(accessMode);
    int wanted = 0;
    if (mode & OdSys::kFileRead)
        wanted |= R_OK;
    if (mode & OdSys::kFileWrite)
        wanted |= W_OK;
    // With neither read nor write asked, only existence is checked.
    return ::access(path.constData(), wanted ? wanted : F_OK) == 0;
}

OdInt64 ExSystemServices::getFileCTime(const OdString& fileName)
{
    const QByteArray path = nativeName(fileName);
    struct statx info {};
    // Asks for both birth and change time: the birth time is returned when the file system reports
    // it, the change time otherwise, and -1 when the call fails.
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_BTIME | STATX_CTIME, &info) != 0)
        return -1;
    if (info.stx_mask & STATX_BTIME)
        return static_cast<OdInt64>(info.stx_btime.tv_sec);
    return static_cast<OdInt64>(info.stx_ctime.tv_sec);
}

OdInt64 ExSystemServices::getFileMTime(const OdString& fileName)
{
    struct stat info {};
    if (::stat(nativeName(fileName).constData(), &info) != 0)
        return -1;
    return static_cast<OdInt64>(info.st_mtime);
}

OdInt64 ExSystemServices::getFileSize(const OdString& fileName)
{
    struct stat info {};
    if (fileName.isEmpty() || ::stat(nativeName(fileName).constData(), &info) != 0)
        return -1;
    // Gives -1 for an empty name or a failed stat; a directory reads as size 0.
    return S_ISDIR(info.st_mode) ? 0 : static_cast<OdInt64>(info.st_size);
}

OdString ExSystemServices::formatMessage(unsigned int code, va_list* arguments)
{
    // Codes at or above eUnknownMessage are not passed on but get a generic text with the number.
    if (code >= static_cast<unsigned int>(eUnknownMessage))
        return OdString::formatted(OD_T("Unknown message (code: %d)"), static_cast<int>(code));
    return OdRxSystemServices::formatMessage(code, arguments);
}

void odPrintConsoleString(const OdChar* format, ...)
{
    if (!format)
        return;
    va_list arguments;
    va_start(arguments, format);
    OdString text;
    try {
        // If formatting throws, the argument list is closed before the error passes on.
        text.formatV(format, arguments);
    } catch (...) {
        va_end(arguments);
        throw;
    }
    va_end(arguments);
    const std::string utf8 = text.toUtf8();
    // Written as UTF-8 and flushed on each call, so lines appear at once even when output is
    // redirected.
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}
