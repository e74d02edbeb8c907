#pragma once

// Reading drawings of the drawing-exchange format (ASCII from R12 to 2018 and
// binary) and opening DWG files through the separate import process. Both readers
// register with the runtime when the library loads, so OdDbHostAppServices::readFile
// reads either kind.

#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdStreamBuf.h"

// Reads a whole DXF stream into a new database. A file that is not sound ends in an
// OdError naming the file and the line (or byte offset of a binary file).
OdDbDatabasePtr odDbReadDxf(OdDbHostAppServices* services, OdStreamBuf* stream);

// The version the drawing was read from ("AC1009", ..., "AC1032"); empty for a
// drawing made in memory.
OdString odDbOriginalFileVersion(OdDbDatabase* database);

// The objects read as proxies: records of unknown classes and records whose class
// refused them.
OdDbObjectIdArray odDbLoadedProxies(OdDbDatabase* database);

// The preview picture of the file's THUMBNAILIMAGE section (a device-independent
// bitmap or a PNG as stored); empty when the file had none.
OdUInt8Array odDbGetPreviewBitmap(OdDbDatabase* database);

// How DWG files are imported: the Node program and its folder, and the limits of a run.
// A damaged file must not keep the import busy or growing for long, and a large
// sound one must still fit: every limit grows with the file's size. A limit of 0
// or less is no limit.
struct OdDbDwgImportSettings {
    OdString nodeProgram = OD_T("node"); // looked up in PATH when not a path
    OdString importerDir;                // empty: "sketvon/dwgimport" beside the program
    // Starting Node and the reader takes a few seconds on a busy machine; the
    // largest sample (2 MB) imports in about 4 s when idle.
    int timeLimitSeconds = 30;
    int timeLimitSecondsPerMb = 10;
    // The script's own heap (--max-old-space-size), which holds the drawing it
    // writes: the samples need at most about 64 MB (about 30 MB per MB of file).
    int nodeMemoryLimitMb = 1024;
    int nodeMemoryLimitMbPerMb = 128;
    // The whole process's writable memory (RLIMIT_DATA), which bounds the
    // reader's WebAssembly memory too: that starts at a fixed 1 GiB, and the
    // samples need at most about 200 MB beyond it (about 100 MB per MB of file).
    int processMemoryLimitMb = 1536;
    int processMemoryLimitMbPerMb = 256;
};
// The limits of one run for a file of the given size.
int odDbDwgImportTimeLimitMs(const OdDbDwgImportSettings& settings, OdInt64 fileBytes);
int odDbDwgImportMemoryLimitMb(const OdDbDwgImportSettings& settings, OdInt64 fileBytes);
int odDbDwgImportHeapLimitMb(const OdDbDwgImportSettings& settings, OdInt64 fileBytes);
OdDbDwgImportSettings odDbDwgImportSettings();
void odDbSetDwgImportSettings(const OdDbDwgImportSettings& settings);

// Runs the importer on a DWG file and reads its output. Throws OdError naming the
// file and the reason when the importer is missing, fails, crashes or runs out of time.
OdDbDatabasePtr odDbImportDwg(OdDbHostAppServices* services, const OdString& fileName);
