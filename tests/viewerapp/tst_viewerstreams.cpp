// The viewer's file streams and its host and system services.

#include "ExHostAppServices.h"
#include "ExSystemServices.h"
#include "OdDiagnostics.h"
#include "OdError.h"
#include "OdFileBuf.h"
#include "TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One list shared by recordTrace and every TraceRecorder for the whole run, created on first use;
// a recorder clears it when it is built, and fullDeviceFailsOnce also clears it by hand between
// its two cases.
QStringList& traceLines()
{
    static QStringList lines;
    return lines;
}

// The trace callback that TraceRecorder installs: each traced wide string becomes one QString
// entry, so traces() can compare the lines one by one in the order they were traced.
void recordTrace(const OdChar* line)
{
    traceLines() << QString::fromWCharArray(line);
}

// Keeps the trace lines of its lifetime.
class TraceRecorder {
public:
    // Swaps in recordTrace and keeps the previous function so the destructor can put it back; the
    // list is cleared after the swap, so only lines traced while this recorder lives remain in it.
    TraceRecorder() : m_previous(odSetTraceFunc(&recordTrace)) { traceLines().clear(); }
    // Once the earlier function is back, later trace lines no longer reach the list, so the counts
    // taken after a scope ends cannot grow.
    ~TraceRecorder() { odSetTraceFunc(m_previous); }
    const QStringList& lines() const { return traceLines(); }
    // QStringList::filter matches substrings, so a line that adds a path or other text around the
    // given phrase still counts as one.
    int count(const QString& text) const { return traceLines().filter(text).size(); }

private:
    // The trace function in force before construction, restored by the destructor.
    OdTraceFunc m_previous;
};

// The error code a call raises; eOk when it raises nothing.
OdResult codeOf(const std::function<void()>& call, OdString* description = nullptr)
{
    // Only OdError is caught: on a throw its description is copied out when the caller passes a
    // string and its code is returned, so eOk means the call returned normally; any other
    // exception reaches the test itself.
    try {
        call();
    } catch (const OdError& error) {
        if (description)
            *description = error.description();
        return error.code();
    }
    return eOk;
}

// What a piece of code writes to the standard output.
QByteArray standardOutputOf(const std::function<void()>& call)
{
    // Flushes first so that text already buffered by earlier code is not written into the capture
    // file.
    std::fflush(stdout);
    QTemporaryFile capture;
    if (!capture.open())
        return QByteArray("no capture file");
    // A copy of the real standard output, which dup2 puts back after the call; meanwhile
    // descriptor 1 refers to the temporary file, so all of the call's writes land there.
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(capture.handle(), STDOUT_FILENO);
    call();
    // Flushes again while descriptor 1 still points at the capture file; text still held by stdio
    // would otherwise reach the real output after the restore.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // The writes leave the file position at the end, so it seeks back to 0 before readAll can
    // return what the call printed.
    capture.seek(0);
    return capture.readAll();
}

// Derives from the read buffer only to reach its protected descriptor() accessor, which
// descriptorsCloseOnExec uses to read the descriptor's flags.
class DescriptorProbe : public OdRdFileBuf {
public:
    int fd() const { return descriptor(); }
};

// Host services whose pattern manager class is null; patternManager() is expected to raise
// eNotInitializedYet for it.
class UnregisteredPatterns : public ExHostAppServices {
protected:
    OdRxClass* patternManagerClass() const override { return nullptr; }
};

// Host services that name a class that is not a pattern manager class; patternManager() is
// expected to reject it with eNotThatKindOfClass.
class WrongPatternClass : public ExHostAppServices {
protected:
    OdRxClass* patternManagerClass() const override { return OdDbHostAppServices::desc(); }
};

} // namespace

// Every file the slots make lives in m_dir, and QTemporaryDir deletes that folder along with the
// test object; the UTF-8 services object is shared by the slots that do not need their own
// codeset.
class TestViewerStreams : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Built for the UTF-8 codeset, which codePages shows yields system code page 0.
    ExSystemServices m_system{QByteArray("UTF-8")};

    // Writes all of the content or stops the run with qFatal, so later checks can rely on the
    // exact bytes; Truncate lets data rows reuse one name.
    QString makeFile(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Read access with no sharing restriction; under the default kOpenExisting the read buffer
    // maps a non-empty file, as mappedTenBytes shows. A failed open throws out of this helper.
    OdSmartPtr<OdRdFileBuf> openRead(const QString& path, OdUInt32 creation = OdSys::kOpenExisting)
    {
        OdSmartPtr<OdRdFileBuf> stream = OdRxObjectImpl<OdRdFileBuf>::createObject();
        stream->open(OdString(path), OdSys::kShareDenyNo, OdSys::kFileRead, creation);
        return stream;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A read of 11 bytes from a 10-byte mapped file raises eUnexpectedEndOfFile before it consumes
    // anything, so the position stays 0 and all 10 bytes can still be read afterwards.
    void mappedTenBytes()
    {
        OdSmartPtr<OdRdFileBuf> stream = openRead(makeFile("ten.bin", "0123456789"));
        QVERIFY(stream->isMapped());
        QCOMPARE(stream->length(), OdUInt64(10));
        char buffer[16] = {};
        QCOMPARE(codeOf([&] { stream->getBytes(buffer, 11); }), eUnexpectedEndOfFile);
        QCOMPARE(stream->tell(), OdUInt64(0));
        stream->getBytes(buffer, 10);
        QCOMPARE(QByteArray(buffer, 10), QByteArray("0123456789"));
        // Seeking to 20, past the end, is accepted and returns 20; only the reads that follow
        // fail.
        QCOMPARE(stream->seek(20, OdDb::kSeekFromStart), OdUInt64(20));
        QVERIFY(stream->isEof());
        QCOMPARE(codeOf([&] { stream->getByte(); }), eUnexpectedEndOfFile);
    }

    void zeroLengthReadsThroughDescriptor()
    {
        // A zero-length file is not mapped, so reads go through the descriptor; the stream is at
        // end of file as soon as it opens.
        OdSmartPtr<OdRdFileBuf> stream = openRead(makeFile("empty.bin", QByteArray()));
        QVERIFY(!stream->isMapped());
        QVERIFY(stream->isEof());
        QCOMPARE(codeOf([&] { stream->getByte(); }), eUnexpectedEndOfFile);
        // Creation values other than 3 and 4 never map.
        OdSmartPtr<OdRdFileBuf> other = openRead(makeFile("five.bin", "12345"), OdSys::kOpenAlways);
        QVERIFY(other->isMapped());
    }

    void mappedSeekLimits_data()
    {
        // from is cast to OdDb::FilerSeekType; 0 and 1 go with kSeekFromStart and
        // kSeekFromCurrent, as the traces in traces() show, and the rows use 2 for the end. Every
        // row starts at 4 in a 10-byte file: 'end, back to 0' is 10 − 10 = 0, 'end, before 0' is
        // 10 − 11 = −1 and fails, and 'end, forward' is 10 + 3 = 13, past the end, which is
        // allowed.
        QTest::addColumn<qint64>("start");
        QTest::addColumn<int>("from");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("expected"); // -1: raises 55 and keeps the position

        QTest::newRow("start, negative") << qint64(4) << 0 << qint64(-1) << qint64(-1);
        QTest::newRow("start, past the end") << qint64(4) << 0 << qint64(30) << qint64(30);
        QTest::newRow("current, back to 0") << qint64(4) << 1 << qint64(-4) << qint64(0);
        QTest::newRow("current, before 0") << qint64(4) << 1 << qint64(-5) << qint64(-1);
        QTest::newRow("end, back to 0") << qint64(4) << 2 << qint64(-10) << qint64(0);
        QTest::newRow("end, before 0") << qint64(4) << 2 << qint64(-11) << qint64(-1);
        QTest::newRow("end, forward") << qint64(4) << 2 << qint64(3) << qint64(13);
    }

    void mappedSeekLimits()
    {
        QFETCH(qint64, start);
        QFETCH(int, from);
        QFETCH(qint64, offset);
        QFETCH(qint64, expected);
        OdSmartPtr<OdRdFileBuf> stream = openRead(makeFile("seek.bin", "0123456789"));
        QVERIFY(stream->isMapped());
        // Offsets measured from the current position start from this 4: −4 reaches 0, and −5 would
        // give −1.
        stream->seek(start, OdDb::kSeekFromStart);
        OdUInt64 result = 0;
        // result is only set when seek returns, so after a throw it stays 0 and only the code and
        // tell() are checked.
        const OdResult code = codeOf([&] { result = stream->seek(offset, static_cast<OdDb::FilerSeekType>(from)); });
        if (expected < 0) {
            // A target below 0 raises eFileInternalError and leaves the position at the starting
            // 4.
            QCOMPARE(code, eFileInternalError);
            QCOMPARE(stream->tell(), OdUInt64(start));
        } else {
            QCOMPARE(code, eOk);
            QCOMPARE(result, OdUInt64(expected));
            QCOMPARE(stream->tell(), OdUInt64(expected));
        }
    }

    // Even on an ordinary file, a read buffer rejects single-byte writes, block writes and
    // truncate with eFileWriteError.
    void mappedReadStreamIsNeverWritten()
    {
        OdSmartPtr<OdRdFileBuf> stream = openRead(makeFile("ro.bin", "abc"));
        QCOMPARE(codeOf([&] { stream->putByte(1); }), eFileWriteError);
        QCOMPARE(codeOf([&] { stream->putBytes("x", 1); }), eFileWriteError);
        QCOMPARE(codeOf([&] { stream->truncate(); }), eFileWriteError);
    }

    // copyDataTo(dest, start, end) copies the bytes from start up to end and then puts the
    // stream's own position back. From position 3, the range 2..6 appends "2345" and tell() is
    // still 3; 2..11 reaches past the 10 bytes and fails; a null destination fails. The call with
    // default arguments copies from 3 to the end, "3456789", and the two failed calls added
    // nothing.
    void copyDataTo()
    {
        OdSmartPtr<OdRdFileBuf> stream = openRead(makeFile("copy.bin", "0123456789"));
        OdStreamBufPtr memory = OdMemoryStreamBuf::createObject();
        stream->seek(3, OdDb::kSeekFromStart);
        stream->copyDataTo(memory.get(), 2, 6);
        QCOMPARE(stream->tell(), OdUInt64(3));
        QCOMPARE(codeOf([&] { stream->copyDataTo(memory.get(), 2, 11); }), eUnexpectedEndOfFile);
        QCOMPARE(codeOf([&] { stream->copyDataTo(nullptr, 2, 6); }), eNullObjectPointer);
        stream->copyDataTo(memory.get()); // 0, 0: from here to the end
        // The writes leave the memory stream's position at the end, so it is rewound before its
        // whole content is read back.
        memory->rewind();
        QByteArray copied(static_cast<int>(memory->length()), '\0');
        memory->getBytes(copied.data(), static_cast<OdUInt32>(copied.size()));
        QCOMPARE(copied, QByteArray("23453456789"));
    }

    // The test expects an 8192-byte write buffer. After 8192 single bytes, tell() and length()
    // already count them but the file on disk is still empty; byte 8193 pushes the full buffer
    // out, so 8192 bytes reach the disk and one stays buffered.
    void writeBuffering()
    {
        const QString path = m_dir.filePath("buffered.bin");
        OdStreamBufPtr stream = m_system.createFile(OdString(path), OdSys::kFileWrite, OdSys::kShareDenyNo,
                                                    OdSys::kCreateAlways);
        for (int i = 0; i < 100; ++i)
            stream->putByte(OdUInt8(i));
        QCOMPARE(stream->tell(), OdUInt64(100));
        QCOMPARE(stream->length(), OdUInt64(100));
        for (int i = 100; i < 8192; ++i)
            stream->putByte(OdUInt8(i));
        QCOMPARE(QFileInfo(path).size(), qint64(0));
        stream->putByte(0xAB);
        QCOMPARE(QFileInfo(path).size(), qint64(8192));
        QCOMPARE(stream->tell(), OdUInt64(8193));
        // A large block goes straight through after the buffer.
        QByteArray big(10000, 'z');
        stream->putBytes(big.constData(), static_cast<OdUInt32>(big.size()));
        // Right after the 10000-byte block the disk holds 8193 + 10000 bytes, so the one buffered
        // byte went out first and the block was written without waiting for the buffer.
        QCOMPARE(QFileInfo(path).size(), qint64(8193 + 10000));
        // Releasing the only reference destroys and closes the stream; the size does not change
        // because nothing was left buffered after the direct write.
        stream.release();
        QCOMPARE(QFileInfo(path).size(), qint64(8193 + 10000));
    }

    void readStreamRefusesWriteAccess()
    {
        const QString path = makeFile("refuse.bin", "abc");
        OdSmartPtr<OdRdFileBuf> stream = OdRxObjectImpl<OdRdFileBuf>::createObject();
        OdString description;
        // A read buffer asked for write access refuses with eCantOpenFile; the description is a
        // fixed prefix followed by the path.
        QCOMPARE(codeOf([&] { stream->open(OdString(path), 0x40, OdSys::kFileRead | OdSys::kFileWrite, 3); },
                        &description),
                 eCantOpenFile);
        QVERIFY2(description.toQString().contains(path), qPrintable(description.toQString()));
        QCOMPARE(description.toQString(), QStringLiteral("Can't open file: ") + path);
        OdSmartPtr<OdWrFileBuf> writer = OdRxObjectImpl<OdWrFileBuf>::createObject();
        // The write buffer refuses the opposite case, an open that asks for read access only.
        QCOMPARE(codeOf([&] { writer->open(OdString(path), 0x40, OdSys::kFileRead, 3); }), eCantOpenFile);
        // A folder is no file.
        QCOMPARE(codeOf([&] { stream->open(OdString(m_dir.path()), 0x40, OdSys::kFileRead, 3); }), eCantOpenFile);
        // After the failed open on the folder, the reader reports itself not open.
        QVERIFY(!stream->isOpen());
    }

    void creation_data()
    {
        // Each row pairs a creation value with whether a 3-byte file existed beforehand. sizeAfter
        // is the size after open and close: 3 means the file was left as it was, 0 means it was
        // created or truncated, and −1 means no file remains. Values 0 and 6 lie outside 1..5, so
        // they fail and leave the file as it was.
        QTest::addColumn<int>("creation");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<qint64>("sizeAfter"); // -1: no file

        QTest::newRow("1 new, missing") << 1 << false << true << qint64(0);
        QTest::newRow("1 new, existing") << 1 << true << false << qint64(3);
        QTest::newRow("2 always, missing") << 2 << false << true << qint64(0);
        QTest::newRow("2 always, existing") << 2 << true << true << qint64(0);
        QTest::newRow("3 open, missing") << 3 << false << false << qint64(-1);
        QTest::newRow("3 open, existing") << 3 << true << true << qint64(3);
        QTest::newRow("4 open always, missing") << 4 << false << true << qint64(0);
        QTest::newRow("4 open always, existing") << 4 << true << true << qint64(3);
        QTest::newRow("5 truncate, missing") << 5 << false << false << qint64(-1);
        QTest::newRow("5 truncate, existing") << 5 << true << true << qint64(0);
        QTest::newRow("0") << 0 << true << false << qint64(3);
        QTest::newRow("6") << 6 << true << false << qint64(3);
    }

    void creation()
    {
        QFETCH(int, creation);
        QFETCH(bool, exists);
        QFETCH(bool, opens);
        QFETCH(qint64, sizeAfter);
        // Each row has its own file, named after its data tag, and removes it first so that rows
        // without the file really start with none.
        const QString path = m_dir.filePath(QStringLiteral("creation-%1.bin").arg(QTest::currentDataTag()));
        QFile::remove(path);
        if (exists)
            makeFile(QFileInfo(path).fileName(), "abc");
        OdSmartPtr<OdWrFileBuf> stream = OdRxObjectImpl<OdWrFileBuf>::createObject();
        const OdResult code = codeOf([&] {
            stream->open(OdString(path), 0x40, OdSys::kFileWrite, static_cast<OdUInt32>(creation));
        });
        QCOMPARE(code, opens ? eOk : eCantOpenFile);
        // close() runs outside codeOf, so it must not throw even after a failed open.
        stream->close();
        QCOMPARE(QFileInfo::exists(path) ? QFileInfo(path).size() : qint64(-1), sizeAfter);
    }

    void descriptorsCloseOnExec()
    {
        OdSmartPtr<DescriptorProbe> stream = OdRxObjectImpl<DescriptorProbe>::createObject();
        stream->open(OdString(makeFile("exec.bin", "x")), 0x40, OdSys::kFileRead, 3);
        QVERIFY(stream->fd() >= 0);
        // The descriptor the read buffer opens must carry FD_CLOEXEC, so a program started with
        // exec does not inherit it.
        QVERIFY(::fcntl(stream->fd(), F_GETFD) & FD_CLOEXEC);
    }

    void deleteOnClose()
    {
        const QString path = makeFile("gone.bin", "x");
        // With kFileDeleteOnClose the file stays on disk while the stream lives and is removed
        // once its last reference is released.
        OdStreamBufPtr stream = m_system.createFile(
            OdString(path), static_cast<OdSys::FileAccessMode>(OdSys::kFileRead | OdSys::kFileDeleteOnClose),
            OdSys::kShareDenyNo, OdSys::kOpenExisting);
        QVERIFY(QFileInfo::exists(path));
        stream.release();
        QVERIFY(!QFileInfo::exists(path));
    }

    // On /dev/full every write fails. The 10 bytes stay buffered until close(), which must raise
    // eFileWriteError naming the path, trace the failed write once and still leave the stream
    // closed. The test is skipped where the device cannot be written.
    void fullDeviceFailsOnce()
    {
        if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
            QSKIP("no writable /dev/full");
        TraceRecorder traces;
        {
            OdSmartPtr<OdWrFileBuf> stream = OdRxObjectImpl<OdWrFileBuf>::createObject();
            stream->open(OdString("/dev/full"), 0x40, OdSys::kFileWrite, OdSys::kOpenExisting);
            stream->putBytes("0123456789", 10);
            OdString description;
            QCOMPARE(codeOf([&] { stream->close(); }, &description), eFileWriteError);
            QVERIFY(description.toQString().contains(QLatin1String("/dev/full")));
            QVERIFY(!stream->isOpen());
        }
        QCOMPARE(traces.count(QStringLiteral("putBytes() can't write bytes")), 1);

        // Destroyed without close(): the failed flush is traced, nothing escapes.
        traceLines().clear();
        {
            // Second case: the stream is destroyed with one byte still buffered. Its destructor's
            // flush fails, and it must trace the failed write and the failed final flush once each
            // without throwing out of the block.
            OdSmartPtr<OdWrFileBuf> stream = OdRxObjectImpl<OdWrFileBuf>::createObject();
            stream->open(OdString("/dev/full"), 0x40, OdSys::kFileWrite, OdSys::kOpenExisting);
            stream->putByte(1);
        }
        QCOMPARE(traces.count(QStringLiteral("putBytes() can't write bytes")), 1);
        QCOMPARE(traces.count(QStringLiteral("final flush failed")), 1);
    }

    // The base buffer traces each call with its arguments and then each failure. On "ab": getByte
    // reads at 0, seek(1, current) moves to 2, the next getByte meets the end; after seek(0, 0),
    // getBytes(3) gets only 2 bytes.
    void traces()
    {
        const QString path = makeFile("trace.bin", "ab");
        TraceRecorder traces;
        {
            OdSmartPtr<OdBaseFileBuf> stream = OdRxObjectImpl<OdBaseFileBuf>::createObject();
            stream->open(OdString(path), 0x40, OdSys::kFileRead, 3);
            stream->getByte();
            stream->seek(1, OdDb::kSeekFromCurrent);
            QCOMPARE(codeOf([&] { stream->getByte(); }), eUnexpectedEndOfFile);
            char buffer[4];
            stream->seek(0, OdDb::kSeekFromStart);
            QCOMPARE(codeOf([&] { stream->getBytes(buffer, 3); }), eUnexpectedEndOfFile);
            stream->close();
            OdSmartPtr<OdBaseFileBuf> missing = OdRxObjectImpl<OdBaseFileBuf>::createObject();
            QCOMPARE(codeOf([&] { missing->open(OdString(path + "-missing"), 0x40, OdSys::kFileRead, 3); }),
                     eCantOpenFile);
        }
        // The lines are compared index by index and their count must match exactly, so any extra
        // trace fails the test; only the failed open's line ends with a newline.
        const QStringList expected{
            QStringLiteral("open('%1', 0x80000000, 0x40, 3)").arg(path),
            QStringLiteral("getByte()"),
            QStringLiteral("seek(1, 1)"),
            QStringLiteral("getByte()"),
            QStringLiteral("getByte() can't read byte due to end-of-file"),
            QStringLiteral("seek(0, 0)"),
            QStringLiteral("getBytes(%1, 3)"),
            QStringLiteral("getBytes() read only 2 bytes due to end-of-file"),
            QStringLiteral("close()"),
            QStringLiteral("open('%1-missing', 0x80000000, 0x40, 3)").arg(path),
            QStringLiteral("open() can't open file, GetLastError = 2\n"),
        };
        QCOMPARE(traces.lines().size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            // A getBytes line includes the buffer's address, which changes from run to run, so
            // only its prefix is checked.
            if (expected.at(i).startsWith(QLatin1String("getBytes(%1")))
                QVERIFY2(traces.lines().at(i).startsWith(QLatin1String("getBytes(")), qPrintable(traces.lines().at(i)));
            else
                QCOMPARE(traces.lines().at(i), expected.at(i));
        }
    }

    // ---- services

    void accessFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("needsNonRoot");

        // Mode 0 asks only whether the path exists. An empty name stands for the temporary folder
        // itself, which accessFile reports as false even for read access.
        QTest::newRow("folder") << QString() << int(OdSys::kFileRead) << false << false;
        QTest::newRow("missing") << QStringLiteral("missing.bin") << 0 << false << false;
        QTest::newRow("exists") << QStringLiteral("readonly.bin") << 0 << true << false;
        QTest::newRow("read-only, read") << QStringLiteral("readonly.bin") << int(OdSys::kFileRead) << true << false;
        QTest::newRow("read-only, write") << QStringLiteral("readonly.bin") << int(OdSys::kFileWrite) << false << true;
        QTest::newRow("writable, write") << QStringLiteral("writable.bin") << int(OdSys::kFileWrite) << true << false;
    }

    void accessFile()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(bool, expected);
        QFETCH(bool, needsNonRoot);
        // Root's writes ignore the owner-read-only permission, so the row that expects a refused
        // write is skipped under root.
        if (needsNonRoot && ::geteuid() == 0)
            QSKIP("root may write any file");
        const QString readOnly = makeFile("readonly.bin", "r");
        QFile::setPermissions(readOnly, QFile::ReadOwner);
        makeFile("writable.bin", "w");
        // An empty name selects the folder itself rather than a file inside it.
        const QString path = name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
        QCOMPARE(m_system.accessFile(OdString(path), mode), expected);
    }

    void fileFacts()
    {
        // The size is −1 for a missing path and for a wildcard name, which is not expanded. The
        // creation and modification times are seconds since the epoch, checked to be within 600 of
        // now for a file just written.
        const QString path = makeFile("facts.bin", "12345");
        QCOMPARE(m_system.getFileSize(OdString(path)), OdInt64(5));
        QCOMPARE(m_system.getFileSize(OdString(m_dir.filePath("no.bin"))), OdInt64(-1));
        QCOMPARE(m_system.getFileSize(OdString(m_dir.filePath("*.bin"))), OdInt64(-1));
        QCOMPARE(m_system.getFileCTime(OdString(m_dir.filePath("no.bin"))), OdInt64(-1));
        QCOMPARE(m_system.getFileMTime(OdString(m_dir.filePath("no.bin"))), OdInt64(-1));
        const OdInt64 now = QDateTime::currentSecsSinceEpoch();
        QVERIFY(qAbs(m_system.getFileCTime(OdString(path)) - now) < 600);
        QVERIFY(qAbs(m_system.getFileMTime(OdString(path)) - now) < 600);
    }

    void formatMessage_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("text");
        // A code with no text gives "Unknown message (code: N)" with N in decimal, as the rows for
        // 846 and 100000 show.
        QTest::newRow("0") << 0u << "No error";
        QTest::newRow("9") << 9u << "Out of memory";
        QTest::newRow("20") << 20u << "Null object pointer";
        QTest::newRow("46") << 46u << "Unexpected end of file";
        QTest::newRow("48") << 48u << "Can't open file";
        QTest::newRow("50") << 50u << "File write error";
        QTest::newRow("51") << 51u << "No filename";
        QTest::newRow("55") << 55u << "File internal error";
        QTest::newRow("255") << 255u << "Not initialized yet";
        QTest::newRow("846") << 846u << "Unknown message (code: 846)";
        QTest::newRow("100000") << 100000u << "Unknown message (code: 100000)";
    }

    void formatMessage()
    {
        QFETCH(uint, code);
        QFETCH(QString, text);
        QCOMPARE(m_system.formatMessage(code).toQString(), text);
    }

    void progressMeter()
    {
        // The host services are their own progress meter: newProgressMeter returns the services
        // object. Five steps against a limit of 200 are 0.5% each, and the expected output has
        // lines only at 1.00% and 2.00%, so the steps at 0.5%, 1.5% and 2.5% print nothing.
        ExHostAppServices services;
        OdDbHostAppProgressMeter* meter = services.newProgressMeter();
        QCOMPARE(meter, static_cast<OdDbHostAppProgressMeter*>(&services));
        const QByteArray out = standardOutputOf([&] {
            meter->start(OdString("reading"));
            meter->setLimit(200);
            for (int i = 0; i < 5; ++i)
                meter->meterProgress();
            meter->stop();
        });
        QCOMPARE(out, QByteArray("------- Started reading\n"
                                 "Meter Limit: 200\n"
                                 "Progress: 1.00%\n"
                                 "Progress: 2.00%\n"
                                 "------- Stopped\n"));
        // No limit: steps print nothing and divide by nothing.
        const QByteArray none = standardOutputOf([&] {
            // The prefix goes before each later line. A limit of 0 or below still prints its
            // "Meter Limit" line, but steps after it print nothing.
            services.setPrefix(OdString("x "));
            meter->setLimit(0);
            meter->meterProgress();
            meter->setLimit(-3);
            meter->meterProgress();
        });
        QCOMPARE(none, QByteArray("x Meter Limit: 0\nx Meter Limit: -3\n"));
        // With output disabled, neither the limit line nor the step lines are printed.
        services.disableOutput(true);
        QCOMPARE(standardOutputOf([&] { meter->setLimit(2); meter->meterProgress(); }), QByteArray());
    }

    void consoleWritesUtf8()
    {
        // A wide format and wide arguments reach stdout as UTF-8: each of the two characters
        // becomes three bytes, followed by " 7" and the newline.
        QCOMPARE(standardOutputOf([] { odPrintConsoleString(OD_T("%ls %d\n"), L"\u6587\u4ef6", 7); }),
                 QByteArray("\xe6\x96\x87\xe4\xbb\xb6 7\n"));
    }

    void codePages_data()
    {
        QTest::addColumn<QByteArray>("codeset");
        QTest::addColumn<int>("id");
        // Several codesets of one family give one id (GBK, gb2312 and GB18030 all give 39);
        // CP1258, UTF-8, plain ASCII and an empty codeset give 0.
        QTest::newRow("GBK") << QByteArray("GBK") << 39;
        QTest::newRow("gb2312") << QByteArray("gb2312") << 39;
        QTest::newRow("GB18030") << QByteArray("GB18030") << 39;
        QTest::newRow("BIG5") << QByteArray("BIG5") << 41;
        QTest::newRow("EUC-KR") << QByteArray("EUC-KR") << 40;
        QTest::newRow("SHIFT_JIS") << QByteArray("SHIFT_JIS") << 38;
        QTest::newRow("EUC-JP") << QByteArray("EUC-JP") << 38;
        QTest::newRow("TIS-620") << QByteArray("TIS-620") << 37;
        QTest::newRow("CP1250") << QByteArray("CP1250") << 28;
        QTest::newRow("CP1251") << QByteArray("CP1251") << 29;
        QTest::newRow("CP1252") << QByteArray("CP1252") << 30;
        QTest::newRow("CP1253") << QByteArray("CP1253") << 32;
        QTest::newRow("CP1257") << QByteArray("CP1257") << 36;
        QTest::newRow("CP1258") << QByteArray("CP1258") << 0;
        QTest::newRow("UTF-8") << QByteArray("UTF-8") << 0;
        QTest::newRow("ASCII") << QByteArray("ANSI_X3.4-1968") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }

    void codePages()
    {
        QFETCH(QByteArray, codeset);
        QFETCH(int, id);
        // A fresh services object is built for each row, because its code page comes from the
        // codeset passed to the constructor.
        QCOMPARE(ExSystemServices(codeset).systemCodePage(), id);
    }

    void windowsCodePageTable()
    {
        // Windows code page numbers map to the same ids: 936 gives the id the GBK codeset gives,
        // and 1258, like CP1258, gives 0.
        QCOMPARE(ExSystemServices::codePageIdOfWindowsCodePage(936), 39);
        QCOMPARE(ExSystemServices::codePageIdOfWindowsCodePage(1200), 43);
        QCOMPARE(ExSystemServices::codePageIdOfWindowsCodePage(1258), 0);
    }

    void patternManager()
    {
        ExHostAppServices services;
        // The manager is created on the first call and then kept: a second call returns the same
        // pointer, and the manager points back at the services that made it.
        OdHatchPatternManager* manager = services.patternManager();
        QVERIFY(manager);
        QCOMPARE(manager->applicationService(), static_cast<OdDbHostAppServices*>(&services));
        QCOMPARE(services.patternManager(), manager);

        UnregisteredPatterns unregistered;
        QCOMPARE(codeOf([&] { unregistered.patternManager(); }), eNotInitializedYet);
        WrongPatternClass wrong;
        QCOMPARE(codeOf([&] { wrong.patternManager(); }), eNotThatKindOfClass);
    }

    void createFile()
    {
        // An empty name and a name whose first character is NUL both raise eNoFileName, so the
        // length alone does not count as a name.
        QCOMPARE(codeOf([&] { m_system.createFile(OdString()); }), eNoFileName);
        const OdChar withNul[] = {0, L'a', 0};
        QCOMPARE(codeOf([&] { m_system.createFile(OdString(withNul, 2)); }), eNoFileName);
        const QString path = makeFile("kind.bin", "abc");
        // With its defaults createFile opens for reading and returns a read buffer with share mode
        // 0x40; a call asking for write access returns a write buffer that keeps the share mode it
        // was given.
        OdStreamBufPtr reader = m_system.createFile(OdString(path));
        QVERIFY(dynamic_cast<OdRdFileBuf*>(reader.get()));
        QCOMPARE(reader->fileName().toQString(), path);
        QCOMPARE(reader->getShareMode(), OdUInt32(0x40));
        // The reader is released before the writer opens the same file.
        reader.release();
        OdStreamBufPtr writer = m_system.createFile(OdString(path), OdSys::kFileWrite, OdSys::kShareDenyWrite,
                                                    OdSys::kOpenExisting);
        QVERIFY(dynamic_cast<OdWrFileBuf*>(writer.get()));
        QCOMPARE(writer->getShareMode(), OdUInt32(0x20));
    }
};

TRV_TEST_MAIN(TestViewerStreams)
#include "tst_viewerstreams.moc"
