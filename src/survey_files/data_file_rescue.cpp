#include "survey_files/data_file_rescue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/tick.h"
#include "platform/window.h"
#include "survey_files/text_helpers.h"

namespace {

constexpr int kRescueNames = 999;  // <name>_rescue1 .. <name>_rescue999 in each folder
constexpr int64_t kRecord = kDataRecordLength;
constexpr int64_t kEverything = INT64_MAX;  // a copy's limit: on until it has caught up with the open file
constexpr ProgramSettingsRecord kDefaultSettings{};

// "<folder><stem>_rescue<n><extension>", the stem and extension those of
// `beside` (the extension from its last '.'); false when it does not fit.
bool RescueName(const char16_t* folder, const char16_t* beside, int n, char16_t* out) {
    const char16_t* name = beside + PathNameStart(beside);
    const char16_t* dot = nullptr;
    for (const char16_t* p = name; *p != 0; ++p) {
        if (*p == u'.') dot = p;
    }
    if (dot == name) dot = nullptr;  // ".OSD" is a stem, not an extension
    const char16_t* stemEnd = dot != nullptr ? dot : name + std::char_traits<char16_t>::length(name);
    // A saved file lost in its turn is saved as the next number of the same
    // stem, not as "_rescue1_rescue1".
    const char16_t* digits = stemEnd;
    while (digits > name && digits[-1] >= u'0' && digits[-1] <= u'9') --digits;
    constexpr std::u16string_view kMark = u"_rescue";
    if (digits < stemEnd && static_cast<size_t>(digits - name) >= kMark.size() &&
        std::u16string_view(digits - kMark.size(), kMark.size()) == kMark) {
        stemEnd = digits - kMark.size();
    }
    Text16 t{out, kDataFolderChars + 1};
    out[0] = 0;
    bool fits = t.Append(folder);
    for (const char16_t* p = name; fits && p != stemEnd; ++p) fits = t.Append(*p);
    char number[24];
    std::snprintf(number, sizeof number, "_rescue%d", n);
    fits = fits && t.AppendAscii(number);
    if (dot != nullptr) fits = fits && t.Append(dot);
    return fits;
}

// The room `folder`'s disk tells for `need` bytes; a disk that cannot tell
// is tried, and making the file or the copy tells then.
bool HasRoom(const char16_t* folder, int64_t need) {
    const int64_t room = plat::FreeSpaceOf(folder);
    return room < 0 || room >= need;
}

// ---------------------------------------------------------------------------
// The copy thread: it needs no window, so it runs while the box that tells
// the loss waits for the operator and while the screen goes on. The window
// thread sets the job up and reads its results only once the thread has
// ended; the thread touches nothing else, and neither file is closed while
// it runs.

struct RescueCopyJob {
    plat::FileHandle From = plat::kInvalidFile;  // the open data file, read by position
    plat::FileHandle To = plat::kInvalidFile;    // the rescue file, appended to
    plat::ThreadHandle Thread = 0;               // 0: none running (or none could be started)
    bool Started = false;                        // set up and not yet waited for
    int64_t StartAt = 0;                         // the bytes of From that To holds already (a kept part)
    int64_t Limit = kEverything;                 // no further than this (whole records)
    std::atomic<bool> CaughtUp{false};           // To holds all From held a moment ago, on the disk
    std::atomic<bool> Stop{false};               // the window thread takes the copy: end once caught up
    int64_t CopiedTo = 0;                        // result: the bytes of From that To holds; the rest is the tail
    int Error = 0;                               // result: why it stopped short (a system reason, -1 a read)
    std::array<char, 256 * 1024> Block{};        // the thread's buffer
};
RescueCopyJob g_copy;

constexpr uint32_t kMomentMs = 300;     // a wait for the copy longer than this shows the busy indicator
constexpr uint32_t kStepEveryMs = 100;  // and moves it this often
constexpr uint32_t kFollowEveryMs = 10; // a copy caught up looks for more this often
void (*g_longCopyStep)() = nullptr;

// The bytes of `from` in [at, end) appended to `to` through `block`. 0 when
// all went out; otherwise the system's reason a write failed (-1 for a read
// that failed or found the file ended).
int CopyBlocks(plat::FileHandle from, plat::FileHandle to, int64_t at, int64_t end, char* block, size_t size) {
    while (at < end) {
        const auto want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size), end - at));
        const int64_t got = plat::ReadFileAt(from, block, want, at);
        if (got <= 0) return -1;
        if (plat::WriteFile(to, block, static_cast<size_t>(got)) != got) {
            const int error = plat::LastFileError();
            return error != 0 ? error : -1;
        }
        at += got;
    }
    return 0;
}

// The reason a flush of `file` failed, or 0 when it went out.
int FlushError(plat::FileHandle file) {
    if (plat::FlushFile(file)) return 0;
    const int error = plat::LastFileError();
    return error != 0 ? error : -1;
}

// Copies what the open file holds and puts it on the disk, as far as its
// limit, and then follows it (the pause's records, lines handed over
// meanwhile) until the window thread takes the copy: only the tail written
// after that is left for the change of file under the lock.
uint32_t RunRescueCopy(void* argument) {
    RescueCopyJob& job = *static_cast<RescueCopyJob*>(argument);
    job.CopiedTo = job.StartAt;
    for (;;) {
        const int64_t size = plat::FileSize(job.From);
        if (size < job.CopiedTo) {  // not to be looked at: the copy failed
            job.Error = -1;
            return 0;
        }
        const int64_t end = std::min(size, job.Limit);
        if (end > job.CopiedTo) {
            job.Error = CopyBlocks(job.From, job.To, job.CopiedTo, end, job.Block.data(), job.Block.size());
            if (job.Error == 0) job.Error = FlushError(job.To);
            if (job.Error != 0) return 0;
            job.CopiedTo = end;
            continue;
        }
        job.CaughtUp = true;
        if (end == job.Limit || job.Stop.load()) return 0;
        plat::SleepMilliseconds(kFollowEveryMs);
    }
}

void StartCopy(plat::FileHandle to, int64_t startAt, int64_t limit) {
    DataFileState.Rescue.Stage = RescueStage::Copying;
    g_copy.From = DataFileState.DataFileHandle;
    g_copy.To = to;
    g_copy.StartAt = startAt;
    g_copy.Limit = limit;
    g_copy.CaughtUp = false;
    g_copy.Stop = false;
    g_copy.Error = 0;
    g_copy.Started = true;
    g_copy.Thread = plat::StartThread(RunRescueCopy, &g_copy);
}

bool CopyThreadEnded() { return g_copy.Thread == 0 || plat::ThreadFinished(g_copy.Thread); }

// Window thread: until the copy thread has ended, the readers' hand-overs are
// served (their lines are not held, their consoles not silent for the
// supervision), and after a moment the busy indicator moves. A thread that
// could not be started leaves the copy to be made here.
void WaitForCopy() {
    if (!g_copy.Started) return;
    g_copy.Started = false;
    g_copy.Stop = true;
    if (g_copy.Thread == 0) {
        RunRescueCopy(&g_copy);
        return;
    }
    const uint32_t start = plat::GetTickCount();
    uint32_t stepped = start;
    while (!CopyThreadEnded()) {
        plat::ServePendingSends();
        const uint32_t now = plat::GetTickCount();
        if (g_longCopyStep != nullptr && now - start > kMomentMs && now - stepped >= kStepEveryMs) {
            g_longCopyStep();
            stepped = now;
        }
        plat::SleepMilliseconds(1);  // a sender waits at most this long
    }
    plat::JoinThread(g_copy.Thread);
    g_copy.Thread = 0;
}

// ---------------------------------------------------------------------------
// The kept part and the room the disks tell.

// The file `id` is the kept part, holding what it held.
bool IsKeptPart(const plat::FileIdentity& id) {
    const plat::FileIdentity& kept = DataFileState.Rescue.Kept.Id;
    return id.Device == kept.Device && id.Inode == kept.Inode && id.Size == kept.Size;
}

// Removed once another file holds what it held; left alone when it is no
// longer the file it was (the operator's now).
void DropKeptPart() {
    DataFileKeptPart& kept = DataFileState.Rescue.Kept;
    if (KeptPartHolds()) plat::DeleteFile(kept.Path);
    kept = {};
}

// The kept part, opened again and copied on into from its end, as far as
// `limit`. False when it is no longer what it was (then forgotten).
bool CopyOnIntoKept(int64_t limit) {
    DataFileRescueRecord& r = DataFileState.Rescue;
    const plat::FileHandle h = plat::OpenFile(r.Kept.Path, plat::FileOpen::ExistingReadWrite, /*append=*/true,
                                              /*exclusive=*/true);
    plat::FileIdentity id;
    if (!plat::IdentifyOpenFile(h, &id) || !IsKeptPart(id)) {
        if (h != plat::kInvalidFile) plat::CloseFile(h);
        r.Kept = {};
        return false;
    }
    CopyPath(r.Kept.Path, r.CopyPath);
    StartCopy(h, id.Size, limit);
    return true;
}

int64_t WholeRecords(int64_t bytes) { return bytes - bytes % kRecord; }

// The copy the disks have room for, begun: on into the kept part where its
// disk has room for the rest; else the whole into a new file where a disk has
// room for it; else, what fits: on into the kept part, or into a new file
// where there is none. False when no disk has room for one record.
bool BeginRescueCopy() {
    DataFileRescueRecord& r = DataFileState.Rescue;
    const int64_t whole = plat::FileSize(DataFileState.DataFileHandle);
    if (whole < 0) return false;
    const size_t first = r.Loss == NameLoss::FolderGone ? 1 : 0;  // not where the operator removed the folder
    char16_t folder[kDataFolderChars + 1];
    int64_t room = 0;
    if (r.Kept.Path[0] != 0) {
        FolderOf(r.Kept.Path, folder);
        room = plat::FreeSpaceOf(folder);
        if ((room < 0 || room >= whole - r.Kept.Id.Size) && CopyOnIntoKept(kEverything)) return true;
    }
    plat::FileHandle h = MakeFileBeside(r.LostPath, first, whole, r.CopyPath);
    if (h != plat::kInvalidFile) {
        StartCopy(h, 0, kEverything);
        return true;
    }
    if (r.Kept.Path[0] != 0) return room >= kRecord && CopyOnIntoKept(r.Kept.Id.Size + WholeRecords(room));
    h = MakeFileBeside(r.LostPath, first, kRecord, r.CopyPath);
    if (h == plat::kInvalidFile) return false;
    FolderOf(r.CopyPath, folder);
    room = plat::FreeSpaceOf(folder);
    StartCopy(h, 0, room < 0 ? kEverything : WholeRecords(room));
    return true;
}

// The copy that stopped short: what it holds, cut back to whole records and
// put on the disk, is the kept part (the larger, where one was kept before:
// both begin at the start); a file holding no whole record is removed.
void KeepCopiedPart() {
    DataFileRescueRecord& r = DataFileState.Rescue;
    const plat::FileHandle h = g_copy.To;
    const int64_t size = plat::FileSize(h);
    const int64_t whole = WholeRecords(std::max<int64_t>(size, 0));
    plat::FileIdentity id;
    const bool held = whole > 0 && (whole == size || plat::TruncateFile(h, whole)) && plat::FlushFile(h) &&
                      plat::IdentifyOpenFile(h, &id);
    plat::CloseFile(h);
    g_copy.To = plat::kInvalidFile;
    const bool sameFile = std::u16string_view(r.CopyPath) == r.Kept.Path;  // copied on into the kept part
    if (!held) {
        if (sameFile) {
            r.Kept = {};  // what it holds cannot be told: no longer named as holding anything
        } else {
            plat::DeleteFile(r.CopyPath);
        }
        return;
    }
    if (!sameFile) {
        if (r.Kept.Id.Size >= whole) {  // the part kept before holds as much
            plat::DeleteFile(r.CopyPath);
            return;
        }
        DropKeptPart();
        CopyPath(r.CopyPath, r.Kept.Path);
    }
    r.Kept.Id = id;
}

// The records wait for room: told once, and again only after a box said they
// go into a file.
void WaitForRoom() {
    DataFileRescueRecord& r = DataFileState.Rescue;
    r.Stage = RescueStage::Waiting;
    r.CopyPath[0] = 0;
    if (r.Told != RescueTold::AtRisk) DataFileState.WriteError.fetch_or(kDataFileRescueFailed);
    r.Told = RescueTold::AtRisk;
}

// A copy of the whole that caught up: the tail written since copied under
// the lock and the new file made the data file, in one hold, so a write
// lands wholly before or after. False when the tail did not go out.
bool SwapInRescueFile() {
    DataFileStateRecord& d = DataFileState;
    static std::array<char, 64 * 1024> tail;  // window thread only
    std::lock_guard<std::mutex> guard(d.DataFileLock);
    const int64_t size = plat::FileSize(g_copy.From);
    g_copy.Error = size < g_copy.CopiedTo ? -1 : CopyBlocks(g_copy.From, g_copy.To, g_copy.CopiedTo, size, tail.data(),
                                                             tail.size());
    if (g_copy.Error == 0) g_copy.Error = FlushError(g_copy.To);
    if (g_copy.Error != 0 || plat::FileSize(g_copy.To) != d.WrittenSize) return false;
    plat::CloseFile(d.DataFileHandle);  // no name reaches it: its close has nothing to put on a disk
    d.DataFileHandle = g_copy.To;
    NameDataFile(d.Rescue.CopyPath);
    d.DataFileNumber.fetch_add(1);
    return true;
}

}  // namespace

void CopyPath(const char16_t* from, char16_t* to) {
    Text16 t{to, kDataFolderChars + 1};
    to[0] = 0;
    t.Append(from);
}

void FolderOf(const char16_t* path, char16_t* out) {
    Text16 t{out, kDataFolderChars + 1};
    out[0] = 0;
    const size_t end = PathNameStart(path);
    for (size_t i = 0; i < end; ++i) {
        if (!t.Append(path[i])) {
            out[0] = 0;
            return;
        }
    }
}

void NewFileFolderAt(size_t i, const char16_t* beside, char16_t* folder) {
    if (i == 0) {
        FolderOf(beside, folder);
    } else {
        CopyPath(i == 1 ? kDefaultSettings.DataFolder : ScreenWindows.TempFolder, folder);
    }
}

plat::FileHandle MakeFileBeside(const char16_t* beside, size_t first, int64_t need, char16_t* path) {
    char16_t folder[kDataFolderChars + 1];
    for (size_t i = first; i < kNewFileFolders; ++i) {
        NewFileFolderAt(i, beside, folder);
        if ((folder[0] != 0 && !plat::FolderExists(folder)) || !HasRoom(folder, need)) continue;
        for (int n = 1; n <= kRescueNames && RescueName(folder, beside, n, path); ++n) {
            // Neither a file that exists nor the name itself, free again
            // after a deletion: the operator must see two different names.
            if (plat::KindOfPath(path) != plat::PathKind::Missing || std::u16string_view(path) == beside) continue;
            // Created exclusively: an existing file is never overwritten. A
            // folder that refuses one new file refuses every other name too.
            const plat::FileHandle h =
                plat::OpenFile(path, plat::FileOpen::CreateNewReadWrite, /*append=*/true, /*exclusive=*/true);
            if (h != plat::kInvalidFile) return h;
            break;
        }
    }
    path[0] = 0;
    return plat::kInvalidFile;
}

void NameDataFile(const char16_t* path) {
    DataFileStateRecord& d = DataFileState;
    if (path != d.DataFilePath) CopyPath(path, d.DataFilePath);
    char16_t name[kDataFolderChars + 1];
    Text16 n{name, std::size(name)};
    name[0] = 0;
    for (const char16_t* p = path + PathNameStart(path); *p != 0 && *p != u'.'; ++p) {
        if (!n.Append(*p)) break;
    }
    WideToNarrow(name, d.DataFileBaseName, sizeof d.DataFileBaseName);
}

void BeginRescue(NameLoss loss) {
    DataFileRescueRecord& r = DataFileState.Rescue;
    r = {};
    r.Loss = loss;
    CopyPath(DataFileState.DataFilePath, r.LostPath);
    if (!BeginRescueCopy()) {
        WaitForRoom();
    } else if (g_copy.Limit == kEverything) {
        DataFileState.WriteError.fetch_or(kDataFileNameLost);
        r.Told = RescueTold::CopiedInto;
    }
}

void TryRescueAgain() {
    DataFileRescueRecord& r = DataFileState.Rescue;
    if (r.Stage != RescueStage::Waiting) return;
    if (r.Kept.Path[0] != 0 && !KeptPartHolds()) r.Kept = {};
    BeginRescueCopy();
}

bool RescueCopyCaughtUp() {
    return DataFileState.Rescue.Stage == RescueStage::Copying && (g_copy.CaughtUp.load() || CopyThreadEnded());
}

void TakeRescueCopy() {
    DataFileRescueRecord& r = DataFileState.Rescue;
    if (r.Stage != RescueStage::Copying) return;
    WaitForCopy();
    if (g_copy.Error == 0 && g_copy.Limit == kEverything && SwapInRescueFile()) {
        if (std::u16string_view(r.CopyPath) != r.Kept.Path) DropKeptPart();
        r.Kept = {};
        g_copy.To = plat::kInvalidFile;  // the data file now
        r.Stage = RescueStage::None;
        // Told unless the operator was told this very file.
        if (r.Told != RescueTold::CopiedInto) DataFileState.WriteError.fetch_or(kDataFileNameLost);
        return;
    }
    KeepCopiedPart();
    WaitForRoom();
}

bool KeptPartHolds() {
    plat::FileIdentity id;
    return DataFileState.Rescue.Kept.Path[0] != 0 && plat::IdentifyNamedFile(DataFileState.Rescue.Kept.Path, &id) &&
           IsKeptPart(id);
}

int64_t LostFileBytes() {
    const plat::FileHandle h = DataFileState.DataFileHandle;
    return h != plat::kInvalidFile ? plat::FileSize(h) : DataFileState.Rescue.LostBytes;
}

void EndRescueCopyThread() {
    g_copy.Stop = true;
    if (g_copy.Thread != 0) plat::JoinThread(g_copy.Thread);  // it never sends: nothing to serve
    if (DataFileState.Rescue.Stage == RescueStage::Copying) plat::CloseFile(g_copy.To);  // never taken
    g_copy.Thread = 0;
    g_copy.Started = false;
}

void SetLongCopyStep(void (*step)()) { g_longCopyStep = step; }
