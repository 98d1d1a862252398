// The data file's guard against other programs.
//
// Ostrima writes only into a data file that is still exactly what it wrote.
// Before every write (one fstat) and once a second (the name, and the last
// record written, read back) one look says which of four states the open
// file is in, and each state has one action:
//   Unchanged  its name names it and it holds what was written: written on.
//   Moved      it has another name (renamed or moved, its folder too): the
//              data file is that path from now on, told once; nothing copied.
//   NoName     deleted, or another file took the name: everything written is
//              still in the open file, and saved from it into a new file
//              (data_file_rescue.h), which goes on as the data file.
//   Changed    another program made it shorter or longer or wrote over its
//              last record: never written again, neither cut nor waited for;
//              a new data file with its own header is begun beside it at
//              once, and the records from then on go there.
// A look that fails (a stat, fstat or read refused, a stale share) is no
// change: the next second looks again, and a failure that lasts is told.
#pragma once
#include <cstdint>

constexpr int kUnseenLooksTold = 10;  // failed looks in a row before the operator is told

// The open file as it is now is what the program wrote: its size and its
// last record are what the looks compare with. The data file lock held.
void MeasureDataFileLocked();

// The look before a write, the data file lock held: true when the open
// file's size is not what was written.
bool DataFileChangedLocked();
// Window thread, the lock held: the changed file is left (closed, never
// written again; told as kDataFileChanged) and, with `beginNew`, a new data
// file with its own section is begun beside it. The handle is invalid when
// none could be made.
void LeaveChangedDataFileLocked(bool beginNew);

// The window thread's look and its action (the lock not held): an ended
// rescue copy taken, records waiting for room tried again, then the open
// file looked at. `closing`: the file is about to be closed, so a changed
// one is only left, no new file begun for it. 1 when the data file is
// another path now.
int WatchDataFile(bool closing = false);
// The last look before a close: WatchDataFile, then a rescue copy under way
// (begun now or before) waited for and taken.
void LookLastAtDataFile();

// Every fault forgotten: a data file chosen (the test reset).
void ForgetDataFileGuard();
