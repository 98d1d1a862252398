/*
 * Builds the operator's texts for the data file guard's error bits, in CR LF lines, reading every
 * fact from the shared DataFileState record rather than from arguments. DescribeDataFileGuard
 * appends one paragraph per bit in a fixed order: moved, changed, unseen, then lost or rescue
 * failed. The lost paragraph picks its case from the rescue stage and from whether the data file
 * handle is still open. Paths pass through AppendOnDiskPath, and folder lists drop folders that
 * are the same on disk.
 */
#include "survey_files/data_file_texts.h"

#include <cstdio>
#include <iterator>
#include <string_view>

#include "platform/files.h"
#include "platform/text.h"
#include "survey_files/data_file_guard.h"
#include "survey_files/data_file_rescue.h"
#include "survey_files/survey_model.h"

namespace {

// Fills a 160-character buffer, so snprintf cuts longer output instead of overflowing; the unused
// trailing arguments default to 0 and are ignored by a format that does not name them.
void AppendFormatted(Text16& out, const char* format, long long a, long long b = 0, long long c = 0,
                     long long d = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    out.AppendAscii(text);
}

// Whether two folders are one as the disk sees them: the same folder
// reached (through links too), or, where neither can be looked at, the same
// on-disk path but for a final separator.
bool SameFolder(const char16_t* a, const char16_t* b) {
    plat::FileIdentity x, y;
    // Device and inode match when both folders can be identified, so one folder written two ways,
    // or reached through a link, counts once.
    if (plat::IdentifyNamedFile(a, &x) && plat::IdentifyNamedFile(b, &y)) {
        return x.Device == y.Device && x.Inode == y.Inode;
    }
    // Sized like AppendOnDiskPath's buffer, leaving room for several narrow bytes per path
    // character.
    char p[4 * kDataFolderChars + 64], q[sizeof p];
    if (!plat::MapPath(a, p, sizeof p) || !plat::MapPath(b, q, sizeof q)) return false;
    std::string_view u(p), v(q);
    while (u.size() > 1 && u.back() == '/') u.remove_suffix(1);
    while (v.size() > 1 && v.back() == '/') v.remove_suffix(1);
    // Trailing slashes are trimmed down to one character, so "/data/" and "/data" compare equal
    // and a lone "/" stays "/".
    return u == v;
}

// The folders the lost records may go to, each once however it is written
// (the data folder is often the default one), but for `except`: "A,\r\nB
// or\r\nC\r\n". False when none is left.
bool AppendRescueFolders(Text16& out, const char16_t* except) {
    const DataFileRescueRecord& r = DataFileState.Rescue;
    char16_t folders[kNewFileFolders][kDataFolderChars + 1];
    size_t count = 0;
    // When the folder itself is gone, index 0 (beside the lost file) is skipped, since that folder
    // no longer exists.
    for (size_t i = r.Loss == NameLoss::FolderGone ? 1 : 0; i < kNewFileFolders; ++i) {
        NewFileFolderAt(i, r.LostPath, folders[count]);
        // An empty folder means the current folder; "." is stored so it can be identified and
        // shown.
        if (folders[count][0] == 0) CopyPath(u".", folders[count]);
        bool seen = except != nullptr && SameFolder(except, folders[count]);
        for (size_t k = 0; k < count && !seen; ++k) seen = SameFolder(folders[k], folders[count]);
        // count only grows for a folder not yet seen, so a duplicate's slot is overwritten by the
        // next candidate.
        if (!seen) ++count;
    }
    for (size_t i = 0; i < count; ++i) {
        AppendOnDiskPath(out, folders[i]);
        // Separators follow the position: with three folders the first gets ",", the second " or"
        // and the last a plain line end; with two, the first takes " or".
        out.AppendAscii(i + 2 < count ? ",\r\n" : i + 2 == count ? " or\r\n" : "\r\n");
    }
    return count > 0;
}

// "<path>\r\nholds the first <r> of its <n> records (<b> of <m> bytes)".
void AppendKeptPart(Text16& out) {
    const DataFileKeptPart& kept = DataFileState.Rescue.Kept;
    const int64_t lost = LostFileBytes();
    AppendOnDiskPath(out, kept.Path);
    AppendFormatted(out, "\r\nholds the first %lld of its %lld records (%lld of %lld bytes)",
                    kept.Id.Size / kDataRecordLength, lost / kDataRecordLength, kept.Id.Size, lost);
}

// "The data file <name> was deleted.\r\n", or how else it was lost.
void AppendLoss(Text16& out) {
    static constexpr const char* kHow[] = {" was lost.", " was deleted.", " was replaced by another file.",
                                           " was deleted with its folder."};
    const auto how = static_cast<size_t>(DataFileState.Rescue.Loss);
    out.AppendAscii("The data file ");
    AppendOnDiskPath(out, DataFileState.Rescue.LostPath);
    // The table is indexed by the NameLoss value, so its order follows that enum; a value past its
    // end falls back to the plain " was lost.".
    out.AppendAscii(how < std::size(kHow) ? kHow[how] : kHow[0]);
    out.AppendAscii("\r\n");
}

// The records still in the open file: what a kept part holds, the room the
// rest need and where.
void AppendRoomNeeded(Text16& out) {
    const int64_t lost = LostFileBytes();
    // Without a kept part that still holds, the whole file's bytes must fit in one of the
    // candidate folders.
    if (!KeptPartHolds()) {
        out.AppendAscii("No new file could be made for its records yet:\r\nthey are copied once\r\n");
        AppendRescueFolders(out, nullptr);
        AppendFormatted(out, "has room for their %lld bytes.\r\n", lost);
        return;
    }
    char16_t folder[kDataFolderChars + 1];
    FolderOf(DataFileState.Rescue.Kept.Path, folder);
    if (folder[0] == 0) CopyPath(u".", folder);
    out.AppendAscii("No folder has room for all its records:\r\n");
    AppendKeptPart(out);
    out.AppendAscii(";\r\nthe rest are copied once\r\n");
    AppendOnDiskPath(out, folder);
    // The kept part's folder is offered for the remainder only: the whole minus the bytes already
    // kept.
    AppendFormatted(out, "\r\nhas room for %lld more bytes", lost - DataFileState.Rescue.Kept.Id.Size);
    char16_t others[kNewFileFolders * (4 * kDataFolderChars + 64)];
    Text16 list{others, std::size(others)};
    others[0] = 0;
    // The other folders are collected into a separate buffer first, so the "or all of them"
    // sentence appears only when at least one folder other than the kept part's is left.
    if (AppendRescueFolders(list, folder)) {
        out.AppendAscii(",\r\nor all of them once\r\n");
        out.Append(others);
        AppendFormatted(out, "has room for %lld bytes", lost);
    }
    out.AppendAscii(".\r\n");
}

// Closed while the records waited: what a kept part still holds, and that
// the rest are gone.
void AppendRecordsGone(Text16& out) {
    const DataFileStateRecord& d = DataFileState;
    // A kept part that still holds is reported by its counts; otherwise every record is lost.
    if (KeptPartHolds()) {
        out.AppendAscii("No folder had room for all its records:\r\n");
        AppendKeptPart(out);
        out.AppendAscii(";\r\nthe rest are gone");
    } else {
        out.AppendAscii("No new file could be made for its records:\r\n");
        // OpenedExisting == 1 means the file already held records when it was opened, so those are
        // named as lost too.
        out.AppendAscii(d.OpenedExisting == 1 ? "every record in it is gone, those it held before File too"
                                              : "every record written to it since File is gone");
    }
    // The file that took its name is left alone: of these records it holds
    // at most what was copied from them.
    if (d.Rescue.Loss == NameLoss::Replaced) {
        out.AppendAscii("\r\n(the file that took its name holds only what was copied from it)");
    }
    out.AppendAscii(".\r\n");
}

// Equal written and held byte counts still count as a change, so the text then says not all the
// bytes are this program's. A path different from DataFilePath means logging moved to a new file;
// the handle's validity picks present or past tense for that sentence.
void DescribeChange(Text16& out) {
    const DataFileStateRecord& d = DataFileState;
    const DataFileChangeRecord& c = d.Change;
    out.AppendAscii("The data file ");
    AppendOnDiskPath(out, c.Path);
    AppendFormatted(out,
                    " was changed by another program:\r\n"
                    "Ostrima had written %lld bytes into it; it now holds %lld bytes",
                    c.Written, c.HoldsNow);
    out.AppendAscii(c.HoldsNow == c.Written ? ", not all of them Ostrima's.\r\n" : ".\r\n");
    if (std::u16string_view(c.Path) != d.DataFilePath) {
        out.AppendAscii(d.DataFileHandle != plat::kInvalidFile
                            ? "Nothing more is written into it: logging goes on in the new data file\r\n"
                            : "Nothing more was written into it: the records since are in the new data file\r\n");
        AppendOnDiskPath(out, d.DataFilePath);
        out.AppendAscii("\r\n");
    } else {
        out.AppendAscii(c.NoNewFile == 1
                            ? "Nothing more is written into it, and no folder could take a new data file.\r\n"
                            : "Nothing more is written into it.\r\n");
    }
}

}  // namespace

void AppendOnDiskPath(Text16& out, const char16_t* path) {
    char native[4 * kDataFolderChars + 64];
    char16_t wide[std::size(native)];
    // Falls back to the stored path when mapping or UTF-16 conversion fails, for example on a path
    // longer than the buffers.
    if (plat::MapPath(path, native, sizeof native) && plat::Utf8ToUtf16(native, wide, std::size(wide))) {
        out.Append(wide);
    } else {
        out.Append(path);
    }
}

// The bits are independent, so one text can carry several paragraphs, always in this order.
void DescribeDataFileGuard(int32_t error, Text16& out) {
    const DataFileStateRecord& d = DataFileState;
    if ((error & kDataFileMoved) != 0) {
        out.AppendAscii("The data file ");
        AppendOnDiskPath(out, d.Move.From);
        out.AppendAscii("\r\nwas renamed or moved to\r\n");
        AppendOnDiskPath(out, d.DataFilePath);
        out.AppendAscii(d.DataFileHandle != plat::kInvalidFile ? ";\r\nlogging goes on in it there.\r\n"
                                                               : ";\r\nits records are there.\r\n");
    }
    if ((error & kDataFileChanged) != 0) DescribeChange(out);
    if ((error & kDataFileNameUnseen) != 0) {
        out.AppendAscii("The data file ");
        AppendOnDiskPath(out, d.DataFilePath);
        AppendFormatted(out, " could not be looked at for %lld seconds:\r\n", kUnseenLooksTold);
        out.AppendAscii(plat::FileErrorWords(d.Unseen.Error));
        out.AppendAscii(".\r\n");
    }
    if ((error & (kDataFileNameLost | kDataFileRescueFailed)) == 0) return;
    AppendLoss(out);
    const RescueStage stage = d.Rescue.Stage;
    // A lost name outside Waiting is either still copying (the copy's path is shown) or done, in
    // which case the new file is already DataFilePath.
    if ((error & kDataFileNameLost) != 0 && stage != RescueStage::Waiting) {
        const bool copying = stage == RescueStage::Copying;
        out.AppendAscii(copying ? "Everything written to it is copied into the new data file\r\n"
                                : "Everything written to it is saved in the new data file\r\n");
        AppendOnDiskPath(out, copying ? d.Rescue.CopyPath : d.DataFilePath);
        out.AppendAscii("\r\n");
    } else if (d.DataFileHandle == plat::kInvalidFile) {
        AppendRecordsGone(out);
    } else {
        AppendRoomNeeded(out);
        out.AppendAscii("Leaving logging before then loses ");
        out.AppendAscii(RecordsLostByLeaving());
        out.AppendAscii(".\r\n");
    }
}

// Gives the same text as the waiting case, without the sentence on leaving logging.
void DescribeRecordsAtRisk(Text16& out) {
    AppendLoss(out);
    AppendRoomNeeded(out);
}

const char* RecordsLostByLeaving() { return KeptPartHolds() ? "the rest" : "them"; }
