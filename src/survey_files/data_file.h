// The survey data file: default name, creation, and the writers of its records.
//
// Every record or record group reaches the file through WriteDataRecords: one
// write under DataFileState.DataFileLock, at the end of the file (the file is
// opened for appending, so positional readers never move where records land).
// A failed or short write is cut back to the last whole record and leaves an
// error for the window thread to tell the operator; every failure after the
// last report is reported again, so a disk that stays full is never silent. The window thread
// alone opens, closes and reopens the file; the GPS reader thread writes its
// sentence groups and its connection-break event through the same lock.
#pragma once
#include <cstddef>
#include <cstdint>

// Fills DataFileState.ConsoleRecordTag with the tag bytes of consoles 1 to 9.
void InitConsoleRecordTags();

// Proposes the name of a new data file, "YYMMDD_nnn" (no extension), the first
// number with no .osd file (.pxy without consoles; the extension in any case)
// in the data folder; "YYMMDD_999.osd" when all are taken. Creates the data folder's last
// component when it is missing and makes it the current folder. Creates no file.
void MakeDefaultDataFileName(char16_t* name, size_t capacity);

// Runs the "Create Data File" chooser and opens the chosen file.
// 0: a new file, its header written, open at its end, Stand By.
// 1: an existing file of this program, open and unchanged, for the append check.
// -1: cancelled, could not be opened or written, or a foreign file (then open
//     and unchanged, for the caller to reject and close).
// The caller tests DataFileState.DataFileHandle first: invalid means no file is open.
int CreateDataFile(int ownerWindow);

// The writers below return 1 written, 0 no file open, -1 failed.
// Line records L, B, A, Z from SurveyParameters and one reading of the local clock, in one write.
int WriteSessionRecords();
// "*": the tick, then the local time.
int WriteTimeMarkRecord();
// "S" with SurveyParameters.CurrentStation and the local time.
int WriteStationRecord();
// "X" event or "C" comment with the text's first 11 characters and the tick now.
int WriteEventRecord(const char16_t* text, char code);
// Whether a GPS sentence stamped at `tick` may go into the data file: not
// older than the start of recording (DataFileState.RecordStartTick, compared
// across the tick's wrap; a start tick of 0, before the first Go has taken
// it, holds nothing back), and not while Go settles before "$STARTED"
// (DataFileState.RecordStarting). The GPS handler judges its fixes by the
// same rule.
bool IsRecordedGpsTick(uint32_t tick);
// A GPS sentence as one "X" record (first == 'X') or as a group with its "!"
// record, in one write. Nothing for a sentence IsRecordedGpsTick refuses.
int WriteGpsSentenceRecords(const char* sentence, uint32_t tick, char first, char continuation);

// The writers of the threads that are not the window thread (the GPS reader,
// the GPS simulator): as WriteGpsSentenceRecords and WriteEventRecord, but
// only while logging (LogScreenState.LoggingState 1) and for a tick
// IsRecordedGpsTick lets through, both judged under the lock the write is
// made in. Go and Pause change the state before they write "$STARTED" or
// "PAUSED", so nothing lands before the one or after the other. A file
// another program changed is left to the window thread, which owns the
// file: the record waits (a second and a half at most) for the new file.
int WriteGpsSentenceRecordsWhileLogging(const char* sentence, uint32_t tick, char first, char continuation);
int WriteEventRecordWhileLogging(const char16_t* text, char code);

// Writes `n` bytes (whole records) at the end of the open data file in one
// write under the lock, once its size is found to be what was written
// (data_file_guard.h): a file another program changed is left, and the
// records go into the new data file begun beside it. 1 written; 0 no file
// open: nothing written; -1 failed: the file is cut back to its size before
// the write and the error is kept.
int WriteDataRecords(const char* bytes, size_t n);

// Writes a section start (header with `appended`, line records, time mark)
// in one write, then saves the settings and opens the file again at its
// end. 1 done; 0 the write or the reopening failed (the error is kept; the
// handle is invalid when the file could not be opened again).
int WriteSectionAndReopen(int appended);

// Flushes and closes the data file; the handle becomes invalid. A rescue
// copy under way is taken first: the new file is the one closed. The flush
// of the whole file comes before the lock; under it only the flush of what
// was written since, and the close.
void CloseDataFile();
// The look at the file first (data_file_guard.h); then, while its name still
// names it and no rescue takes it as it is, it is flushed, opened again by
// its name beside the open descriptor, and in one short hold of the lock
// what was written since is flushed and the new descriptor put in place of
// the old at the end, so a concurrent write lands wholly before or after.
// 1 open; 0 no file is open any more (the error is kept).
int ReopenDataFile();

// The error bits of the failures since the last call (0 when none), taken
// for the operator to be told; DataFileState.WriteErrorShown keeps every bit
// reported for this data file.
int32_t TakeDataFileWriteError();
