// The records of a data file no name reaches, saved into a new file.
//
// Sync tools and editors replace a file by renaming a copy over it, and an
// operator may delete the file or its whole folder while logging. Everything
// written is still in the open file, and only there: the whole of it is
// copied (through the descriptor still open) into a new file that
// overwrites nothing, which then goes on as the data file, a complete file
// the append check, the scan and the replay accept.
//
// The copy runs on a thread of its own from the moment the loss is seen,
// without the data file lock, and follows the open file (the pause's
// records too) until it is taken: the window thread goes on, the box that
// tells the loss waits for the operator meanwhile. Only the tail written
// since, its flush and the change of file hold the lock. A copy is begun only where the
// disk tells room for it: for the whole file; where no disk has room for
// the whole, for what fits, in whole records (the kept part, closed, so that
// a crash while waiting still leaves the start of the file), carried on as
// room appears; with no room for one record anywhere, no file is made.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/files.h"
#include "survey_files/survey_model.h"

// The folder part of `path`, with its final separator ("" for a bare name),
// into `out` (kDataFolderChars + 1).
void FolderOf(const char16_t* path, char16_t* out);
// `from` into `to` (kDataFolderChars + 1).
void CopyPath(const char16_t* from, char16_t* to);

// Where a new file goes, in the order tried: beside `beside` (its folder ""
// for a bare name: the current folder), the default data folder, the
// temporary folder.
constexpr size_t kNewFileFolders = 3;
void NewFileFolderAt(size_t i, const char16_t* beside, char16_t* folder);
// A new file "<stem>_rescue<n><extension>" made exclusively (nothing is
// overwritten) in the first folder from `first` on whose disk tells room for
// `need` bytes; its path into `path`. Invalid when none took one.
plat::FileHandle MakeFileBeside(const char16_t* beside, size_t first, int64_t need, char16_t* path);

// DataFileState.DataFilePath := `path`, and DataFileBaseName its name up to
// the first '.', narrowed.
void NameDataFile(const char16_t* path);

// The name was found lost as `loss` (window thread, the lock not held): the
// rescue begins as the disks' room allows, and the operator is told (error
// bit kDataFileNameLost when a copy of the whole begins, kDataFileRescueFailed
// when none can).
void BeginRescue(NameLoss loss);
// While the records wait for room (RescueStage::Waiting), once a look: a kept
// part that is no longer what it was is forgotten, and a copy begun where a
// disk has room now. Nothing is told.
void TryRescueAgain();
// True while the copy runs and has caught up with the open file (or ended):
// TakeRescueCopy hardly waits.
bool RescueCopyCaughtUp();
// The copy taken, when one runs (waited for, the readers served, until it
// has caught up or ended): when it holds everything, the tail is copied under the lock and the
// new file becomes the data file (told as kDataFileNameLost unless the
// operator was told it is copied there); otherwise what it holds stays as the
// kept part, and the records wait (told once as kDataFileRescueFailed).
void TakeRescueCopy();
// True when the kept part still is the file it was and holds what it held.
bool KeptPartHolds();
// The open file's bytes, or what it held when it was closed unsaved.
int64_t LostFileBytes();

// Ends a copy thread without taking its work, its file closed (the test
// reset): the thread never sends, so nothing needs serving.
void EndRescueCopyThread();
// What the window thread does while it waits for a copy that has taken more
// than a moment (the logging screen's busy indicator); none by default.
void SetLongCopyStep(void (*step)());
