/*
 * Formats the data file's fixed-length text records: each has kDataRecordLfIndex character columns
 * followed by a line feed, and every single-record formatter starts from ClearDataRecord and fills
 * fields by column. The Put*Field helpers clip each field to columns 0..25 through FieldWidth and
 * right-align numbers. A number that does not fit becomes all nines, or zeros in a one-column
 * negative field, and never spills into its neighbour. The header, session and section groups are
 * consecutive copies of single records, filled from the global setup and survey records.
 */
#include "survey_files/data_records.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "survey_files/text_helpers.h"

namespace {

constexpr int kColumns = static_cast<int>(kDataRecordLfIndex);  // 26 text columns

// The part of [col, col + width) that lies inside columns 0..25.
int FieldWidth(int col, int width) {
    // Example: col 20 with width 10 gives 6; a negative col or one at 26 or beyond gives 0, and
    // callers then write nothing.
    if (col < 0 || col >= kColumns || width <= 0) return 0;
    return std::min(width, kColumns - col);
}

// Right-aligned all-nines text of `width` columns: "999", or "-99" when negative
// (a one-column field cannot hold a sign and takes "0").
void PutSaturated(char* record, int col, int width, bool negative) {
    // Example: width 3 negative gives "-99"; width 1 negative gives "0".
    if (negative && width < 2) {
        std::memset(record + col, '0', static_cast<size_t>(width));
        return;
    }
    std::memset(record + col, '9', static_cast<size_t>(width));
    if (negative) record[col] = '-';
}

// Places `text` of `n` characters right-aligned in the field when it fits.
bool PutIfFits(char* record, int col, int width, const char* text, int n) {
    // n <= 0 covers an snprintf failure. Any n above width is rejected, and width is at most 26,
    // so an accepted text was never cut by the caller's buffer.
    if (n <= 0 || n > width) return false;
    std::memset(record + col, ' ', static_cast<size_t>(width - n));
    std::memcpy(record + col + (width - n), text, static_cast<size_t>(n));
    return true;
}

}  // namespace

void ClearDataRecord(char* record) {
    // The record needs at least kDataRecordLfIndex + 1 bytes; the line feed goes in the last of
    // them.
    std::memset(record, ' ', kDataRecordLfIndex);
    record[kDataRecordLfIndex] = '\n';
}

// Text is left-aligned, space-padded and cut at the clipped width; control bytes and DEL become
// '?' so a field cannot hold a line feed. Bytes from 0x80 pass unchanged.
void PutTextField(char* record, int col, int width, std::string_view text) {
    width = FieldWidth(col, width);
    for (int i = 0; i < width; ++i) {
        char c = ' ';
        if (static_cast<size_t>(i) < text.size()) {
            const auto b = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
            c = (b < 0x20 || b == 0x7F) ? '?' : static_cast<char>(b);
        }
        record[col + i] = c;
    }
}

void PutRealField(char* record, int col, int width, int decimals, double value) {
    width = FieldWidth(col, width);
    if (width == 0) return;
    // NaN is written as 0, while infinities skip formatting and saturate by their sign.
    if (std::isnan(value)) value = 0.0;
    if (std::isfinite(value)) {
        char text[48];
        // Decimals are dropped one at a time until the text fits. Example: width 7, 3 decimals,
        // 12345.678 gives "12345.678" (9), then "12345.68" (8), then "12345.7", which fits. If
        // even 0 decimals is too long, the field saturates.
        for (int d = std::max(decimals, 0); d >= 0; --d) {
            const int n = std::snprintf(text, sizeof text, "%*.*f", width, d, value);
            if (PutIfFits(record, col, width, text, n)) return;
        }
    }
    PutSaturated(record, col, width, value < 0);
}

void PutIntegerField(char* record, int col, int width, long long value, bool zeroPad) {
    width = FieldWidth(col, width);
    if (width == 0) return;
    char text[32];
    const int n = zeroPad ? std::snprintf(text, sizeof text, "%0*lld", width, value)
                          : std::snprintf(text, sizeof text, "%*lld", width, value);
    if (PutIfFits(record, col, width, text, n)) return;
    PutSaturated(record, col, width, value < 0);
}

void PutTickField(char* record, int col, uint32_t tick) {
    char text[16];
    // A uint32_t has at most 10 decimal digits, so the tick always fits when 10 columns remain; at
    // column 16 they run exactly to 25.
    const int n = std::snprintf(text, sizeof text, "%10" PRIu32, tick);  // 10 digits at most
    if (!PutIfFits(record, col, FieldWidth(col, 10), text, n)) PutSaturated(record, col, FieldWidth(col, 10), false);
}

void PutClockField(char* record, int col, const plat::LocalTime& t) {
    // HH:MM:SS.mmm needs 12 columns, and nothing is written without all of them; at column 14 it
    // ends exactly at 25.
    if (FieldWidth(col, 12) < 12) return;
    PutIntegerField(record, col, 2, t.Hour, true);
    record[col + 2] = ':';
    PutIntegerField(record, col + 3, 2, t.Minute, true);
    record[col + 5] = ':';
    PutIntegerField(record, col + 6, 2, t.Second, true);
    record[col + 8] = '.';
    PutIntegerField(record, col + 9, 3, t.Milliseconds, true);
}

// ---------------------------------------------------------------------------
// Header

void FormatHeaderRecord1(char* record, int appended) {
    ClearDataRecord(record);
    // A nonzero appended changes only the first character of this mark.
    PutTextField(record, 0, 9, appended == 0 ? "OSTRMA  W" : "rSTRMA  W");
    PutTextField(record, 9, 3, "216");                                   // format version
    PutTextField(record, 12, 3, GpsPortSetup.InputMode == 0 ? "GRD" : "GPS");
    PutIntegerField(record, 15, 1, SystemSetup.DisplayUnits, false);
    record[17] = '0';
    // HeaderCode is stored from 0 and written from 1 in one column, so 9 or more saturates to '9'.
    PutIntegerField(record, 19, 1, static_cast<long long>(SystemSetup.HeaderCode) + 1, false);
    PutIntegerField(record, 20, 1, ArrayGeometry.ArrayUnits, false);
}

void FormatHeaderRecord2(char* record) {
    ClearDataRecord(record);
    record[0] = 'H';
    PutTextField(record, 2, 9, DataFileState.DataFileBaseName);
    // One digit per console slot: 1 one sensor, 2 two sensors, 0 not in the array.
    for (int i = 0; i < kMaxConsoles; ++i) {
        // ConsoleType is written from 1, and slots past ConsoleCount get 0. Slots 0..5 go to
        // columns 12..17 and later slots start at 21, skipping 18..20; a slot whose column passes
        // 25 is dropped by FieldWidth.
        const long long digit = i < SystemSetup.ConsoleCount ? static_cast<long long>(SystemSetup.ConsoleType[i]) + 1 : 0;
        PutIntegerField(record, i < 6 ? 12 + i : 21 + (i - 6), 1, digit, false);
    }
}

void FormatHeaderRecord3(char* record) {
    ClearDataRecord(record);
    record[0] = 'G';
    PutRealField(record, 1, 7, 3, ArrayGeometry.GpsAntennaOffsetX);
    PutRealField(record, 8, 7, 3, ArrayGeometry.GpsAntennaOffsetY);
    PutIntegerField(record, 15, 1, SystemSetup.ConsoleCount, false);
    // Sensors 10..18 take the characters after '9' (':' .. 'B') so that the
    // format in column 17 and the input mode in column 20 stay where readers look.
    const int leading = std::clamp<int>(SystemSetup.LeadingPoint, 0, kMaxSensors);
    record[16] = static_cast<char>('0' + leading);
    // DataFormat 8 is written as 'A'; any other value is one digit, and values of 10 or more
    // saturate to '9'.
    if (GpsPortSetup.DataFormat == 8) {
        record[17] = 'A';
    } else {
        PutIntegerField(record, 17, 1, GpsPortSetup.DataFormat, false);
    }
    record[19] = '0';
    PutIntegerField(record, 20, 1, GpsPortSetup.InputMode, false);
}

void FormatHeaderRecord4(char* record) {
    ClearDataRecord(record);
    record[0] = 'G';
    PutRealField(record, 1, 14, 3, GpsFix.FirstFixX);
    // The zone the section's coordinates are in: the one in force (an append
    // may have moved it to a neighbour), -9 until the first projected fix.
    const int zone = GpsFix.UtmZoneForced >= 1 && GpsFix.UtmZoneForced <= 60 ? GpsFix.UtmZoneForced : GpsFix.UtmZone;
    // Two zero-padded columns: zone 7 gives "07", and -9 gives "-9".
    PutIntegerField(record, 16, 2, zone, true);
}

void FormatHeaderRecord5(char* record) {
    ClearDataRecord(record);
    record[0] = 'G';
    PutRealField(record, 1, 14, 3, GpsFix.FirstFixY);
}

void FormatHeaderRecord6(char* record) {
    ClearDataRecord(record);
    record[0] = 'G';
    PutRealField(record, 1, 7, 3, ArrayGeometry.UnitSeparation);
    PutRealField(record, 8, 7, 3, ArrayGeometry.ConsoleSeparation);
}

void FormatHeaderRecords(HeaderRecords& out, int appended) {
    char* r = out.data();
    FormatHeaderRecord1(r, appended);
    FormatHeaderRecord2(r + kDataRecordLength);
    FormatHeaderRecord3(r + 2 * kDataRecordLength);
    FormatHeaderRecord4(r + 3 * kDataRecordLength);
    FormatHeaderRecord5(r + 4 * kDataRecordLength);
    FormatHeaderRecord6(r + 5 * kDataRecordLength);
}

// ---------------------------------------------------------------------------
// Line records

void FormatLineNameRecord(char* record) {
    ClearDataRecord(record);
    record[0] = 'L';
    char name[kLineNameChars + 1];
    // Narrowed into a buffer of kLineNameChars + 1, but only the first 8 characters reach columns
    // 1..8.
    WideToNarrow(SurveyParameters.LineName, name, sizeof name);
    PutTextField(record, 1, 8, name);
}

void FormatStartStationRecord(char* record) {
    ClearDataRecord(record);
    record[0] = 'B';
    PutRealField(record, 1, 11, 2, SurveyParameters.StartStation);
}

void FormatDirectionRecord(char* record) {
    static constexpr char kDirectionLetters[] = {'W', 'S', 'N', 'E'};
    ClearDataRecord(record);
    record[0] = 'A';
    const int d = SurveyParameters.LineDirection;
    // A direction outside 0..3 leaves column 1 blank.
    if (d >= 0 && d < 4) record[1] = kDirectionLetters[d];
    PutRealField(record, 8, 11, 3, SurveyParameters.StationIncrement);
}

void FormatLineDateRecord(char* record, const plat::LocalTime& t) {
    ClearDataRecord(record);
    record[0] = 'Z';
    // The date fills columns 1..8; a year above 9999 saturates to "9999".
    PutIntegerField(record, 1, 2, t.Day, true);      // DDMMYYYY
    PutIntegerField(record, 3, 2, t.Month, true);
    PutIntegerField(record, 5, 4, t.Year, true);
    PutIntegerField(record, 10, 2, t.Hour, true);    // HH:MM:SS
    record[12] = ':';
    PutIntegerField(record, 13, 2, t.Minute, true);
    record[15] = ':';
    PutIntegerField(record, 16, 2, t.Second, true);
}

void FormatSessionRecords(SessionRecords& out, const plat::LocalTime& t) {
    char* r = out.data();
    FormatLineNameRecord(r);
    FormatStartStationRecord(r + kDataRecordLength);
    FormatDirectionRecord(r + 2 * kDataRecordLength);
    FormatLineDateRecord(r + 3 * kDataRecordLength, t);
}

// ---------------------------------------------------------------------------
// Records of a running survey

void FormatTimeMarkRecord(DataRecord& record, const plat::LocalTime& t, uint32_t tick) {
    ClearDataRecord(record.data());
    record[0] = '*';
    PutClockField(record.data(), 1, t);
    PutTickField(record.data(), 16, tick);
}

void FormatSectionRecords(SectionRecords& out, int appended, const plat::LocalTime& t, uint32_t tick) {
    HeaderRecords header;
    SessionRecords session;
    DataRecord mark;
    FormatHeaderRecords(header, appended);
    FormatSessionRecords(session, t);
    FormatTimeMarkRecord(mark, t, tick);
    // out must hold the six header records, the four session records and the mark, copied in that
    // order.
    char* at = std::copy(header.begin(), header.end(), out.begin());
    at = std::copy(session.begin(), session.end(), at);
    std::copy(mark.begin(), mark.end(), at);
}

void FormatStationRecord(DataRecord& record, double station, const plat::LocalTime& t) {
    ClearDataRecord(record.data());
    record[0] = 'S';
    PutRealField(record.data(), 1, 11, 2, station);
    PutClockField(record.data(), 14, t);
}

void FormatEventRecord(DataRecord& record, char code, std::string_view text, uint32_t tick) {
    ClearDataRecord(record.data());
    record[0] = code;
    PutTextField(record.data(), 1, 11, text);
    PutTickField(record.data(), 16, tick);
}

void FormatReadingRecord(DataRecord& record, uint8_t tag, std::string_view line, uint32_t tick) {
    // The first two characters of the line go to columns 1..2, and the readings start after this
    // 5-character prefix.
    constexpr size_t kReadingsStart = 5;  // after "$PBAR"
    constexpr size_t kReadingsColumns = 13;
    ClearDataRecord(record.data());
    record[0] = static_cast<char>(tag);
    PutTextField(record.data(), 1, 2, line.substr(0, std::min<size_t>(2, line.size())));
    const std::string_view readings = line.size() > kReadingsStart ? line.substr(kReadingsStart) : std::string_view{};
    PutTextField(record.data(), 3, static_cast<int>(kReadingsColumns), readings);
    // Columns 1..15 are checked after filling; column 0 holds the tag and is not checked.
    for (size_t col = 1; col < 16; ++col) {
        if (IsReadingDamage(static_cast<uint8_t>(record[col]))) record[col] = kReadingDamageMark;
    }
    // When the readings were cut at 13 columns, ReadingCutSplitsAField looks at column 15 and the
    // cut-off rest to decide whether the last column is a split field, and marks it if so.
    if (readings.size() > kReadingsColumns &&
        ReadingCutSplitsAField(record[15], readings.substr(kReadingsColumns))) {
        record[15] = kReadingDamageMark;
    }
    PutTickField(record.data(), 16, tick);
}

void FormatGpsSingleRecord(DataRecord& record, std::string_view sentence) {
    ClearDataRecord(record.data());
    record[0] = 'X';
    // Only the first kGpsChunkChars characters are kept; the rest of the sentence is dropped.
    PutTextField(record.data(), 1, static_cast<int>(kGpsChunkChars), sentence);
}

size_t FormatGpsSentenceGroup(char* out, size_t capacity, std::string_view sentence, char first,
                              char continuation, int brokenConsoles, uint32_t tick) {
    // Capacity is floored to whole records, and at least one chunk plus the '!' record is needed.
    const size_t records = capacity / kDataRecordLength;
    if (records < 2) return 0;
    // The chunk count rounds up, so a sentence two and a half chunks long takes 3 records; an
    // empty sentence still gets one blank chunk.
    size_t chunks = sentence.empty() ? 1 : (sentence.size() + kGpsChunkChars - 1) / kGpsChunkChars;
    // When capacity runs short, the sentence's tail is dropped, never the '!' record.
    chunks = std::min(chunks, records - 1);  // keep room for the "!" record
    for (size_t i = 0; i < chunks; ++i) {
        char* r = out + i * kDataRecordLength;
        ClearDataRecord(r);
        r[0] = i == 0 ? first : continuation;
        const size_t from = i * kGpsChunkChars;
        PutTextField(r, 1, static_cast<int>(kGpsChunkChars),
                     from < sentence.size() ? sentence.substr(from, kGpsChunkChars) : std::string_view{});
    }
    char* timeRecord = out + chunks * kDataRecordLength;
    ClearDataRecord(timeRecord);
    timeRecord[0] = '!';
    // The broken console count takes one column, so 10 or more saturates to '9'.
    PutIntegerField(timeRecord, 14, 1, brokenConsoles, false);
    PutTickField(timeRecord, 16, tick);
    // Returns the bytes written, or 0 when capacity is under two records.
    return (chunks + 1) * kDataRecordLength;
}

void FormatSwathStartRecord(DataRecord& record) {
    ClearDataRecord(record.data());
    record[0] = '{';
    record[1] = '0';
    PutRealField(record.data(), 2, 14, 3, 0.0);
}

void FormatSwathCoordinateRecord(DataRecord& record, int kind, int j, double value) {
    ClearDataRecord(record.data());
    record[0] = '{';
    // Kind 1 is 'a'..'d', kind 2 'e'..'h', kind 3 'i'..'l', kind 4 'm'..'p'.
    record[1] = (kind >= 1 && kind <= 4 && j >= 0 && j <= 3) ? static_cast<char>(4 * kind + 0x5D + j) : '?';
    PutRealField(record.data(), 2, 14, 3, value);
}

void FormatSwathBlock(SwathBlock& out, int kind, double xLeft, double yLeft, double xRight, double yRight) {
    const double values[kSwathBlockRecords] = {xLeft, yLeft, xRight, yRight};
    for (size_t j = 0; j < kSwathBlockRecords; ++j) {
        DataRecord r;
        FormatSwathCoordinateRecord(r, kind, static_cast<int>(j), values[j]);
        // Each record is built whole, line feed included, and then copied to its slot at j *
        // kDataRecordLength.
        std::memcpy(out.data() + j * kDataRecordLength, r.data(), kDataRecordLength);
    }
}
