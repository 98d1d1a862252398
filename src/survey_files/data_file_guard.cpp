#include "survey_files/data_file_guard.h"

#include <mutex>

#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/tick.h"
#include "survey_files/data_file_rescue.h"
#include "survey_files/data_records.h"
#include "survey_files/survey_model.h"

namespace {

enum class DataFileLook { Unchanged, Moved, NoName, Changed, Failed };

// Its size and last record against what was written, the lock held.
DataFileLook LookAtContentLocked(int* error) {
    const DataFileStateRecord& d = DataFileState;
    const int64_t size = plat::FileSize(d.DataFileHandle);
    if (size != d.WrittenSize) {
        if (size >= 0) return DataFileLook::Changed;
        *error = plat::LastFileError();
        return DataFileLook::Failed;
    }
    if (size < kDataRecordLength) return DataFileLook::Unchanged;
    DataRecord last;
    if (plat::ReadFileAt(d.DataFileHandle, last.data(), last.size(), size - kDataRecordLength) != kDataRecordLength) {
        *error = plat::LastFileError();
        return DataFileLook::Failed;
    }
    return last == d.LastRecord ? DataFileLook::Unchanged : DataFileLook::Changed;
}

// The once-a-second look: what the open file holds (under the lock, so no
// write comes between), then its name. A file moved gives its new path in
// `movedTo`; a name lost, how in `loss`; a look that failed, why in `error`.
DataFileLook LookAtDataFile(char16_t* movedTo, NameLoss* loss, int* error) {
    const DataFileStateRecord& d = DataFileState;
    {
        std::lock_guard<std::mutex> guard(DataFileState.DataFileLock);
        const DataFileLook content = LookAtContentLocked(error);
        if (content != DataFileLook::Unchanged) return content;
    }
    plat::FileIdentity open, named;
    if (!plat::IdentifyOpenFile(d.DataFileHandle, &open)) return DataFileLook::Failed;
    if (plat::IdentifyNamedFile(d.DataFilePath, &named)) {
        if (named.Device == open.Device && named.Inode == open.Inode) return DataFileLook::Unchanged;
        *loss = NameLoss::Replaced;
    } else {
        *error = plat::LastFileError();
        if (!plat::IsNoSuchFileError(*error)) return DataFileLook::Failed;
        char16_t folder[kDataFolderChars + 1];
        FolderOf(d.DataFilePath, folder);
        *loss = folder[0] != 0 && !plat::FolderExists(folder) ? NameLoss::FolderGone : NameLoss::Deleted;
    }
    if (open.Links == 0) return DataFileLook::NoName;
    // Still named, another way: Linux tells the name. One that cannot be
    // told (too long for the program's paths) is looked at again.
    *error = 0;
    return plat::NameOfOpenFile(d.DataFileHandle, movedTo, kDataFolderChars + 1) ? DataFileLook::Moved
                                                                                 : DataFileLook::Failed;
}

// Renamed or moved: followed, and told once.
void FollowMovedDataFile(const char16_t* to) {
    DataFileStateRecord& d = DataFileState;
    d.Move = {};
    CopyPath(d.DataFilePath, d.Move.From);
    NameDataFile(to);
    d.WriteError.fetch_or(kDataFileMoved);
}

// A name that cannot be looked at is told once it has lasted.
void CountFailedLook(int error) {
    DataFileUnseenRecord& u = DataFileState.Unseen;
    u.Error = error;
    if (++u.Looks == kUnseenLooksTold) DataFileState.WriteError.fetch_or(kDataFileNameUnseen);
}

// A new data file beside the changed one, made as a rescue file is, that
// stands alone: its own header, line records and time mark. False when no
// folder took one or its section did not go out.
bool BeginNewDataFileLocked() {
    DataFileStateRecord& d = DataFileState;
    char16_t path[kDataFolderChars + 1];
    const plat::FileHandle h = MakeFileBeside(d.Change.Path, 0, sizeof(SectionRecords), path);
    if (h == plat::kInvalidFile) return false;
    NameDataFile(path);  // header record 2 holds its name
    const uint32_t tick = plat::GetTickCount();  // the tick first, then the clock
    SectionRecords section;
    FormatSectionRecords(section, 0, plat::GetLocalTime(), tick);
    if (plat::WriteFile(h, section.data(), section.size()) != static_cast<int64_t>(section.size())) {
        plat::CloseFile(h);
        plat::DeleteFile(path);
        return false;
    }
    d.DataFileHandle = h;
    MeasureDataFileLocked();
    return true;
}

}  // namespace

void MeasureDataFileLocked() {
    DataFileStateRecord& d = DataFileState;
    d.WrittenSize = plat::FileSize(d.DataFileHandle);
    d.LastRecord = {};
    if (d.WrittenSize >= kDataRecordLength) {
        plat::ReadFileAt(d.DataFileHandle, d.LastRecord.data(), d.LastRecord.size(), d.WrittenSize - kDataRecordLength);
    }
}

bool DataFileChangedLocked() {
    const int64_t size = plat::FileSize(DataFileState.DataFileHandle);
    return size >= 0 && size != DataFileState.WrittenSize;
}

void LeaveChangedDataFileLocked(bool beginNew) {
    DataFileStateRecord& d = DataFileState;
    d.Change = {};
    CopyPath(d.DataFilePath, d.Change.Path);
    d.Change.Written = d.WrittenSize;
    d.Change.HoldsNow = plat::FileSize(d.DataFileHandle);
    plat::CloseFile(d.DataFileHandle);  // what it holds is another program's: nothing of ours to put on the disk
    d.DataFileHandle = plat::kInvalidFile;
    d.DataFileNumber.fetch_add(1);
    if (beginNew && !BeginNewDataFileLocked()) d.Change.NoNewFile = 1;
    d.WriteError.fetch_or(kDataFileChanged);
}

int WatchDataFile(bool closing) {
    DataFileStateRecord& d = DataFileState;
    const int32_t number = d.DataFileNumber.load();
    if (RescueCopyCaughtUp()) TakeRescueCopy();
    TryRescueAgain();
    if (d.Rescue.Stage != RescueStage::None || d.DataFileHandle == plat::kInvalidFile) {
        return d.DataFileNumber.load() != number ? 1 : 0;
    }
    char16_t movedTo[kDataFolderChars + 1];
    NameLoss loss = NameLoss::None;
    int error = 0;
    const DataFileLook look = LookAtDataFile(movedTo, &loss, &error);
    if (look != DataFileLook::Failed) d.Unseen = {};
    switch (look) {
        case DataFileLook::Unchanged: break;
        case DataFileLook::Moved: FollowMovedDataFile(movedTo); return 1;
        case DataFileLook::NoName: BeginRescue(loss); break;
        case DataFileLook::Changed: {
            std::lock_guard<std::mutex> guard(d.DataFileLock);
            LeaveChangedDataFileLocked(!closing);
            break;
        }
        case DataFileLook::Failed: CountFailedLook(error); break;
    }
    return d.DataFileNumber.load() != number ? 1 : 0;
}

void LookLastAtDataFile() {
    WatchDataFile(/*closing=*/true);
    TakeRescueCopy();
}

void ForgetDataFileGuard() {
    DataFileStateRecord& d = DataFileState;
    d.Rescue = {};
    d.Move = {};
    d.Change = {};
    d.Unseen = {};
}
