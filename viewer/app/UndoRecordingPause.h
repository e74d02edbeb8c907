#pragma once

// Changes that only put the drawing's state in step with what is shown (the current
// layout, a sheet's viewport) are nothing a user could undo: while one of these lives,
// the database records no undo, and it records again when it goes, thrown out or not.

#include "OdDbDatabase.h"

class UndoRecordingPause
{
public:
    explicit UndoRecordingPause(OdDbDatabase* database)
        : m_database(database != nullptr && database->isUndoRecording() ? database : nullptr)
    {
        if (m_database)
            m_database->disableUndoRecording(true);
    }
    ~UndoRecordingPause()
    {
        if (m_database)
            m_database->disableUndoRecording(false);
    }
    UndoRecordingPause(const UndoRecordingPause&) = delete;
    UndoRecordingPause& operator=(const UndoRecordingPause&) = delete;

private:
    OdDbDatabase* m_database;
};
