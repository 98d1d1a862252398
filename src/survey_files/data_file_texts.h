// The operator's texts of the data file's guard (data_file_guard.h): what
// became of which file and where its records are. Lines end in CR LF; paths
// are written as they lie on the disk. A file is named as holding records
// only once it is checked to hold them.
#pragma once
#include <cstdint>

#include "survey_files/text_helpers.h"

// For the error bits kDataFileMoved, kDataFileChanged, kDataFileNameUnseen,
// kDataFileNameLost and kDataFileRescueFailed in `error`; nothing for others.
void DescribeDataFileGuard(int32_t error, Text16& out);

// While the records of a file no name reaches wait for room: which file was
// lost, what a kept part holds of it, and how much room is needed where.
void DescribeRecordsAtRisk(Text16& out);
// "them" or "the rest" (past a kept part): what leaving logging loses now.
const char* RecordsLostByLeaving();

// A path as it lies on the disk, for the operator.
void AppendOnDiskPath(Text16& out, const char16_t* path);
