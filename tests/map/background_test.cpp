// Background files: the exact temp records that ASCII and data files become,
// the recognition of data files, and the slots through load and removal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "map/background_files.h"
#include "map/background_points.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/modal_script.h"
#include "platform/window.h"
#include "resources/background_templates.h"
#include "support/test_env.h"
#include "survey_files/data_file.h"
#include "survey_files/data_records.h"
#include "survey_files/survey_model.h"
#include "survey_files/utm.h"

namespace {

// Each byte becomes one char16_t code unit, so the names and paths built here are plain ASCII.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Builds the exact 30-byte temp record the converters are expected to write: two 14-wide fields
// with three decimals, a comma and an LF (14+1+14+1). For example, Rec(1, 10) gives "
// 1.000,        10.000\n".
std::string Rec(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "%14.3f,%14.3f\n", x, y);
    return text;
}
// The record a break line becomes: -99999.000 right aligned in both fields. In the ASCII case
// below, the "b" and "B end" lines each produce one of these.
const std::string kBreak = "    -99999.000,    -99999.000\n";

// A data-file record of `length` bytes: `text` blank padded, LF last.
std::string Record(const std::string& text, size_t length = kDataRecordLength) {
    // Cuts the text to length-1 bytes so the LF always fits, then pads with blanks. Record("NAV",
    // 12) is "NAV", eight blanks and '\n'.
    std::string r = text.substr(0, length - 1);
    r.resize(length - 1, ' ');
    return r + '\n';
}
// Only the byte count FormatGpsSentenceGroup returns is copied, so the unwritten rest of `out` is
// never read. The markers and the tick 1234 are the same in every group this file builds.
std::string Group(const std::string& sentence, char first = '@', char next = '#') {
    char out[kGpsGroupBytes];
    return std::string(out, FormatGpsSentenceGroup(out, sizeof out, sentence, first, next, 0, 1234));
}

// At one pixel per unit with the origin at 600000/5700000, points near that origin are drawable,
// while values such as 9e8 or 1e9 are not, as the extent and invalid-point cases rely on.
class BackgroundTest : public OstrimaTest {
protected:
    void SetUp() override {
        OstrimaTest::SetUp();
        // Temp files are written under root_/cache/Brevant/Temp/, which TempFolder reads back.
        // Without these folders, every conversion check would read nothing.
        ASSERT_TRUE(plat::PrepareProgramFolders());
        MapDisplayOptions.MapPixelsPerUnit = 1.0;
        MapView.MapOriginX = 600000.0;
        MapView.MapOriginY = 5700000.0;
    }
    // Only the bare temp name is appended, as it is stored in BackgroundTempNames.
    std::string TempFolder() const { return root_ + "/cache/Brevant/Temp/"; }
    std::string SourcePath(const std::string& name) const { return root_ + "/" + name; }

    // Converts `bytes` as the chosen file `name` into the next slot's temp
    // file and returns the temp file's bytes ("<refused>" when not recognised).
    std::string Convert(const std::string& bytes, bool ascii, const std::string& name = "SRC.TXT") {
        // The steps follow the load order. For data files the format is detected first, and a
        // negative result means refusal; the test then closes the source itself, since no
        // conversion runs to close it.
        WriteWholeFile(SourcePath(name), bytes);
        const std::u16string path = Wide(SourcePath(name));
        BackgroundFiles.BackgroundSourceFile = plat::OpenFile(path.c_str(), plat::FileOpen::ExistingReadOnly);
        if (!ascii) {
            BackgroundFiles.BackgroundSourceFormat = DetectBackgroundFileFormat();
            if (BackgroundFiles.BackgroundSourceFormat < 0) {
                plat::CloseFile(BackgroundFiles.BackgroundSourceFile);
                return "<refused>";
            }
        }
        // Names the temp file for the slot at index BackgroundFileCount, the same index whose name
        // is read back below.
        EXPECT_TRUE(NameBackgroundTempFile(path.c_str(), BackgroundFiles.BackgroundFileCount));
        CreateBackgroundTempFile();
        if (ascii) ConvertAsciiBackgroundFile();
        else ConvertDataBackgroundFile();
        // The conversion itself must close the source and mark it invalid. The temp file is left
        // open for the test to close before reading it.
        EXPECT_EQ(BackgroundFiles.BackgroundSourceFile, plat::kInvalidFile);
        plat::CloseFile(BackgroundFiles.BackgroundTempFile);
        BackgroundFiles.BackgroundTempFile = plat::kInvalidFile;
        // Narrows the char16_t temp name unit by unit, using char_traits to find its terminator.
        std::string temp(BackgroundFiles.BackgroundTempNames[BackgroundFiles.BackgroundFileCount],
                         BackgroundFiles.BackgroundTempNames[BackgroundFiles.BackgroundFileCount] +
                             std::char_traits<char16_t>::length(
                                 BackgroundFiles.BackgroundTempNames[BackgroundFiles.BackgroundFileCount]));
        const std::string out = ReadWholeFile(TempFolder() + temp);
        // Every record, break records included, is 30 bytes long, so the record count the
        // converter keeps must equal the file size divided by 30.
        EXPECT_EQ(BackgroundFiles.BackgroundRecordCount, static_cast<int>(out.size() / 30));
        return out;
    }
};

// The last argument is 1 only when a positive zone is passed, as in the forced-zone cases, and 0
// for the longitude's-zone case. The function returns the easting when `x` is true and the
// northing otherwise.
double Utm(double lat, double lon, int zone, bool x) {
    double n = 0, e = 0;
    GeodeticToUtm(lat, lon, &zone, &n, &e, zone > 0 ? 1 : 0);
    return x ? e : n;
}

// Each case sets delimiter, coordinate type, display units, columns and forced zone. In "metres
// shown in feet", 0.3048/0.3048 = 1 and 3.048/0.3048 = 10. In the tab case, 1000 × 0.3048 /
// 0.3048006096 = 999.998.
TEST_F(BackgroundTest, AsciiFilesBecomeTheseTempRecords) {
    struct Case {
        const char* what;
        std::string text;
        int delimiter, coordinates, units, east, north, forcedZone;
        std::string expected;
    };
    // Metres per US survey foot (1200/3937).
    const double usFt = 0.304800609601219;
    const std::vector<Case> cases = {
        {"comma, blanks around the fields", " 100.5, 200.25 \n", 1, 1, 0, 0, 1, -9,
         "       100.500,       200.250\n"},
        {"space columns, comments, empty lines, breaks, bad lines",
         "/ planned grid\n\nP1   612345.5   5234567.25\nb\nP2 612346 5234568\nB end\n12.5 abc x\nP3 1e3 5\n", 0, 1, 0,
         1, 2, -9, Rec(612345.5, 5234567.25) + kBreak + Rec(612346, 5234568) + kBreak},
        {"tab, UTM feet shown in US survey feet", "1000\t1000\n", 2, 2, 2, 0, 1, -9, Rec(999.998, 999.998)},
        {"semicolon, US feet in metres, CR LF, last line without LF", "1000;2000\r\n3000;4000", 3, 3, 0, 0, 1, -9,
         Rec(1000 * usFt, 2000 * usFt) + Rec(3000 * usFt, 4000 * usFt)},
        {"metres shown in feet", "0.3048,3.048\n", 1, 1, 1, 0, 1, -9, Rec(1, 10)},
        {"a point too wide for its field is skipped, the next kept", "99999999999,5\n1,2\n", 1, 1, 0, 0, 1, -9,
         Rec(1, 2)},
        {"geodetic in the longitude's zone", "51.5,2.9\n", 1, 0, 0, 1, 0, -9,
         Rec(Utm(51.5, 2.9, 0, true), Utm(51.5, 2.9, 0, false))},
        {"geodetic in the survey's zone across the border", "51.5,2.9\n", 1, 0, 0, 1, 0, 30,
         Rec(Utm(51.5, 2.9, 30, true), Utm(51.5, 2.9, 30, false))},
        {"geodetic out of range is skipped", "95,2.9\n51.5,2.9\n", 1, 0, 0, 1, 0, 30,
         Rec(Utm(51.5, 2.9, 30, true), Utm(51.5, 2.9, 30, false))},
    };
    // Every global a case depends on is set again here, so no case inherits another's options.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BackgroundFileOptions.ColumnDelimiter = c.delimiter;
        BackgroundFileOptions.CoordinatesType = c.coordinates;
        BackgroundFileOptions.EastingColumn = c.east;
        BackgroundFileOptions.NorthingColumn = c.north;
        SystemSetup.DisplayUnits = c.units;
        GpsFix.UtmZoneForced = c.forcedZone;
        EXPECT_EQ(Convert(c.text, true), c.expected);
    }
}

// FormatBackgroundRecord must match snprintf byte for byte and refuse whenever the easting
// overflows its 14 columns. 9999999999.9994 prints as "9999999999.999", which fits.
// 9999999999.9996 rounds to "10000000000.000" (15 characters), which does not. Likewise,
// -999999999.9994 fits and -999999999.9996 does not.
TEST(BackgroundRecordTest, RecordsReadAsPrintfWritesThemAndOnlyWhenTheyFit) {
    // Ties, negative zero, the edges of the field and a spread of magnitudes.
    std::vector<double> values = {0.0625, 0.0005, -0.0004, 2.5e-4, 999999999.9994, 9999999999.9994, 9999999999.9996,
                                  -999999999.9994, -999999999.9996, 1e10, -1e9, 612345.125, 5234567.0625};
    // The mantissa lies in [1, 2), the exponent runs from -4 to 31, and every third value is
    // negative, giving magnitudes from about 0.06 to about 4.3e9, all within the field.
    for (int i = 0; i < 20000; ++i) values.push_back(std::ldexp(1.0 + (i * 7919 % 10007) / 10007.0, i % 36 - 4) *
                                                     (i % 3 == 0 ? -1 : 1));
    for (double v : values) {
        char expected[64];
        // A value fits only when snprintf writes exactly 30 bytes with the comma at index 14.
        const bool fits = std::snprintf(expected, sizeof expected, "%14.3f,%14.3f\n", v, 1.0) == 30 &&
                          expected[14] == ',';
        char record[31];
        ASSERT_EQ(FormatBackgroundRecord(v, 1.0, record), fits) << v;
        if (!fits) continue;
        ASSERT_STREQ(record, expected) << v;
        double x = 0, y = 0;
        // Parsing must give back exactly the double that strtod reads from the printf text, not
        // merely a close one.
        ParseBackgroundRecord(record, &x, &y);
        EXPECT_EQ(x, std::strtod(expected, nullptr));
    }
    char record[31];
    // NaN and infinity are refused in either field.
    EXPECT_FALSE(FormatBackgroundRecord(std::nan(""), 1.0, record));
    EXPECT_FALSE(FormatBackgroundRecord(1.0, INFINITY, record));
}

// Columns count from 1. The result is 1 only for a numeric field. It is 0 for a missing column
// (empty output), an empty field, or text such as "abc" or "5-2", which is still copied out. A
// space delimiter treats a run of blanks as one separator, and a leading '+' is accepted.
TEST_F(BackgroundTest, ColumnFieldsAreSplitTrimmedAndTested) {
    struct Case {
        const char* line;
        int column;
        char delimiter;
        int result;
        const char* field;
    };
    const Case cases[] = {
        {"1.0,2.0,3.0", 3, ',', 1, "3.0"}, {"1.0,2.0,3.0", 4, ',', 0, ""},  {"12.5,abc", 2, ',', 0, "abc"},
        {"a   -7.25  b", 2, ' ', 1, "-7.25"}, {"1,,3", 2, ',', 0, ""},       {"1,5-2", 2, ',', 0, "5-2"},
        {"x;+4", 2, ';', 1, "+4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        char out[64];
        EXPECT_EQ(GetColumnField(c.line, c.column, c.delimiter, out), c.result);
        EXPECT_STREQ(out, c.field);
    }
}

// The first line decides the format: 0 for "EM31 file" and "xxPRO", 1 for "OSTRMA…", 2 for "NAV",
// 3 for "  ZP", and -1 otherwise. The second line after it, "   1.500 -2.000", carries the cross
// and in-line offsets.
TEST_F(BackgroundTest, DataFilesAreRecognisedByTheirFirstBytes) {
    const std::string body = Record("H") + Record("   1.500 -2.000") + Record("G");
    struct Case {
        std::string bytes;
        int format;
    };
    const Case cases[] = {
        {Record("EM31 file") + body, 0},
        {Record("xxPRO") + body, 0},
        {Record("OSTRMA  W216GPS0 0 20") + body, 1},
        {Record("NAV") + body, 2},
        {Record("  ZP") + body, 3},
        {Record("ABCDEFGHZP") + body, -1},             // only the first 8 bytes count
        {std::string(40, 'N') + "\n" + body, -1},      // first line beyond 36 bytes
        {"OS\n", -1},                                  // shorter than 8 bytes
        {Record("NAV", 12) + Record("", 12) + Record(" 1.5", 12), -1},  // offsets need 16-byte records
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 12));
        WriteWholeFile(SourcePath("D.DAT"), c.bytes);
        BackgroundFiles.BackgroundSourceFile =
            plat::OpenFile(Wide(SourcePath("D.DAT")).c_str(), plat::FileOpen::ExistingReadOnly);
        EXPECT_EQ(DetectBackgroundFileFormat(), c.format);
        // Offsets are checked only for formats 2 and 3, the ones the body's offset record applies
        // to.
        if (c.format >= 2) {
            EXPECT_EQ(BackgroundFiles.BackgroundOffsetValid, 1);
            EXPECT_DOUBLE_EQ(BackgroundFiles.BackgroundCrossOffset, 1.5);
            EXPECT_DOUBLE_EQ(BackgroundFiles.BackgroundInlineOffset, -2.0);
        }
        plat::CloseFile(BackgroundFiles.BackgroundSourceFile);
    }
}

// Each position group is followed by a garbled group with other markers and a bare VTG record.
// Only the two whole positions become records; the final GGA, cut before its fields, gives none.
// BackgroundGpsFormat must follow the header's data format, 0 or 8.
TEST_F(BackgroundTest, ADataFileOfThisProgramBecomesItsTrack) {
    // Logged with GGA/GSA and with Pseudo GLL: the header as the program writes it.
    struct Case {
        int format;
        std::vector<std::string> sentences;
    };
    const Case cases[] = {
        {0,
         {"$GPGGA,101530.00,5130.25000,N,00012.50000,W,2,08,1.0,45.0,M,47.0,M,,*5B",
          "$GPGSA,A,3,01,02,03,04,,,,,,,,,1.8,1.0,1.5*33",
          "$GPGGA,101531.00,5130.26000,N,00012.49000,W,2,08,1.0,45.0,M,47.0,M,,*5B"}},
        {8, {"$GPGLL,5130.25000,N,00012.50000,W,101530.00,A*00", "$GPGLL,5130.26000,N,00012.49000,W,101531.00,A*00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        GpsPortSetup.DataFormat = c.format;
        HeaderRecords header;
        FormatHeaderRecords(header, 0);
        std::string file(header.data(), header.size());
        for (const std::string& s : c.sentences) {
            file += Group(s);
            file += Group("GARBLED LINE", '?', '"') + Record("X$GPVTG,,T,,M,0.0,N*00");
        }
        file += Group("$GPGGA,101532.00,5130.2");  // cut off before its fields: no position
        GpsFix.UtmZoneForced = 30;
        const std::string out = Convert(file, false, "SURVEY.OSD");
        // ddmm.mmmm becomes degrees plus minutes/60, so 5130.25 is 51 + 30.25/60. West makes the
        // longitude negative.
        const double lat[] = {51 + 30.25 / 60, 51 + 30.26 / 60}, lon[] = {-(12.5 / 60), -(12.49 / 60)};
        EXPECT_EQ(out, Rec(Utm(lat[0], lon[0], 30, true), Utm(lat[0], lon[0], 30, false)) +
                           Rec(Utm(lat[1], lon[1], 30, true), Utm(lat[1], lon[1], 30, false)));
        EXPECT_EQ(BackgroundFiles.BackgroundGpsFormat, c.format);
    }
}

// A track across the equator converts in the survey's northing frame, without
// a jump: from 10000000 m on in a southern survey, from 0 in a northern one.
TEST_F(BackgroundTest, ADataFileAcrossTheEquatorKeepsTheSurveysNorthingFrame) {
    // The three latitudes are 0.0054 minutes (0.00009°) apart, about 9.95 m: one just south of the
    // equator, one on it, one just north.
    GpsPortSetup.DataFormat = 1;  // GGA
    HeaderRecords header;
    FormatHeaderRecords(header, 0);
    std::string file(header.data(), header.size());
    for (const char* latitude : {"0000.00540,S", "0000.00000,N", "0000.00540,N"}) {  // 9.95 m apart
        file += Group(std::string("$GPGGA,101530.00,") + latitude + ",01730.00000,E,2,08,1.0,45.0,M,47.0,M,,*00");
    }
    for (const int frame : {1, -1}) {
        SCOPED_TRACE(frame);
        GpsFix.UtmZoneForced = 33;
        GpsFix.UtmFrameForced = frame;
        const std::string out = Convert(file, false, "EQUATOR.OSD");
        // Three positions give three 30-byte records.
        ASSERT_EQ(out.size(), 3 * 30u) << out;
        for (int i = 0; i < 3; ++i) {
            double x = 0.0, y = 0.0;
            ParseBackgroundRecord(out.c_str() + 30 * i, &x, &y);
            // The point on the equator sits at the frame's base: 10000000 for the southern frame,
            // 0 for the northern one. In the northern frame, the southern point comes out about
            // 9.95 m below zero instead of jumping.
            EXPECT_NEAR(y, (frame < 0 ? 10000000.0 : 0.0) + (i - 1) * 9.9517, 0.05) << out;
        }
    }
}

// Positions run 1000, 1010, 1010, 1020 east at northing 2000. The repeated one and the first one
// give no record. A positive cross offset moves the point north (left of travel), and a positive
// in-line offset moves it west (behind); negative values move it the other way.
TEST_F(BackgroundTest, AntennaOffsetsMoveTheTrackToTheSensors) {
    // "NAV" file, grid positions (LLK: easting field 4, northing 6) going east,
    // one position repeated; offsets in columns 1-7 (cross) and 8-14 (in-line).
    auto file = [](double cross, double inl) {
        // One blank, then two 7-wide fields, so the offsets sit where the detection test reads
        // them, in the third record.
        char offsets[32];
        std::snprintf(offsets, sizeof offsets, " %7.3f%7.3f", cross, inl);
        std::string f = Record("NAV") + Record("H") + Record(offsets) + Record("G                  3");
        for (double e : {1000.0, 1010.0, 1010.0, 1020.0}) {
            char s[80];
            std::snprintf(s, sizeof s, "$GPLLK,1,1,%.1f,M,2000.0,M,3", e);
            f += Group(s);
        }
        return f;
    };
    struct Case {
        double cross, inl;
        std::string expected;
    };
    const Case cases[] = {
        {1, 0, Rec(1010, 2001) + Rec(1020, 2001)},   // one unit left of travel, from the second position
        {1, 5, Rec(1005, 2001) + Rec(1015, 2001)},   // 5 behind along the track
        {-1, -5, Rec(1015, 1999) + Rec(1025, 1999)}, // 5 ahead, to the right
        {0, 15, Rec(995, 2000) + Rec(1005, 2000)},   // behind the oldest position kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inl);
        EXPECT_EQ(Convert(file(c.cross, c.inl), false, "TRACK.NAV"), c.expected);
    }
}

// Both points are written to the temp file, but only the drawable one moves the extent. DataMaxX
// reaches 600100, not 9e8.
TEST_F(BackgroundTest, TheDataExtentGrowsOnlyByDrawablePoints) {
    MapView.DataMinX = MapView.DataMaxX = 600000.0;
    MapView.DataMinY = MapView.DataMaxY = 5700000.0;
    BackgroundFileOptions.ColumnDelimiter = 1;
    // 600100 is well inside the tiles; 9e8 lies far beyond the last drawable tile.
    EXPECT_EQ(Convert("600100,5700050\n900000000,5700050\n", true), Rec(600100, 5700050) + Rec(9e8, 5700050));
    EXPECT_EQ(MapView.DataMaxX, 600100.0);
    EXPECT_EQ(MapView.DataMaxY, 5700050.0);
}

// The whole load sequence and the removal, through their dialogs and choosers.
class BackgroundSlotsTest : public BackgroundTest {
protected:
    // The map must be shown for loading, as the "map hidden" case shows. FileType 1 selects ASCII
    // loading and delimiter 1 is the comma.
    void SetUp() override {
        BackgroundTest::SetUp();
        ASSERT_TRUE(plat::StartApplication());
        plat::test::ResetWindows();
        LogScreenState.MapShown = 1;
        GpsPortSetup.InputMode = 0;
        BackgroundFileOptions.FileType = 1;
        BackgroundFileOptions.ColumnDelimiter = 1;
    }
    void TearDown() override {
        plat::test::ResetWindows();
        BackgroundTest::TearDown();
    }
    // Queues a scripted reply for the next modal window of `kind`. When `act` is given, it
    // receives the dialog handle and drives its controls.
    static void Answer(plat::ModalKind kind, int result, std::u16string text = u"",
                       std::function<int(int)> act = nullptr) {
        plat::ModalAnswer a;
        a.Kind = kind;
        a.Result = result;
        a.Text = std::move(text);
        a.Act = std::move(act);
        plat::test::ScriptModal(a);
    }
    // `box`: the load ends with one message box, answered OK.
    int Load(const std::string& name, const std::string& text = "600010,5700010\n600020,5700020\n",
             bool box = false) {
        // The answers are queued in the order the load raises them: the options dialog accepted,
        // the file chooser returning the path, then the optional message box.
        WriteWholeFile(SourcePath(name), text);
        Answer(plat::ModalKind::Dialog, 1);
        Answer(plat::ModalKind::OpenFile, 1, Wide(SourcePath(name)));
        if (box) Answer(plat::ModalKind::MessageBox, plat::kIdOk);
        return EnterBackgroundFiles(0);
    }
    // Narrows each loaded slot's temp name, in slot order.
    std::vector<std::string> Slots() const {
        std::vector<std::string> out;
        for (int i = 0; i < BackgroundFiles.BackgroundFileCount; ++i) {
            const char16_t* t = BackgroundFiles.BackgroundTempNames[i];
            out.emplace_back(t, t + std::char_traits<char16_t>::length(t));
        }
        return out;
    }
    // An existing but empty temp file would also count as absent here.
    bool TempExists(const std::string& name) const { return !ReadWholeFile(TempFolder() + name).empty(); }
};

// A temp name is the source name without its dot, then ".$" and a two-digit slot suffix, so
// "A.TXT" in slot 0 becomes "ATXT.$00".
TEST_F(BackgroundSlotsTest, LoadRemoveAndLoadAgainIntoAFreedSlot) {
    EXPECT_EQ(Load("A.TXT"), 1);
    EXPECT_EQ(Load("SURVEY.TXT"), 1);
    EXPECT_EQ(Load("C.XYZ"), 1);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"ATXT.$00", "SURVEYTXT.$01", "CXYZ.$02"}));
    // Remove the second file: the others close up in their order.
    Answer(plat::ModalKind::Dialog, 0, u"", [](int dialog) {
        // The remove check boxes are numbered from kIdBackgroundRemoveCheck by slot index, so +1
        // ticks the second loaded file.
        plat::SetCheckState(plat::GetDialogItem(dialog, res::kIdBackgroundRemoveCheck + 1), plat::kChecked);
        plat::SendMessage(dialog, plat::kMsgCommand, res::kIdBackgroundOk, 0);
        return -1;
    });
    // Returns the number of files removed: 1 here, 3 after Select All below.
    EXPECT_EQ(RemoveBackgroundFiles(0), 1);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"ATXT.$00", "CXYZ.$02"}));
    EXPECT_FALSE(TempExists("SURVEYTXT.$01"));
    // The next file takes the first suffix no loaded file uses, never a kept file's.
    EXPECT_EQ(Load("C.XYZ", "600030,5700030\n"), 1);
    // Suffix $01 is free again after the removal. The new file takes it while the kept CXYZ.$02
    // keeps its own bytes, as the next check shows.
    EXPECT_EQ(Slots(), (std::vector<std::string>{"ATXT.$00", "CXYZ.$02", "CXYZ.$01"}));
    EXPECT_EQ(ReadWholeFile(TempFolder() + "CXYZ.$02"), Rec(600010, 5700010) + Rec(600020, 5700020));
    // Select All removes the rest; leaving removes whatever is loaded.
    Answer(plat::ModalKind::Dialog, 0, u"", [](int dialog) {
        plat::SendMessage(dialog, plat::kMsgCommand, res::kIdBackgroundSelectAll, 0);
        plat::SendMessage(dialog, plat::kMsgCommand, res::kIdBackgroundOk, 0);
        return -1;
    });
    EXPECT_EQ(RemoveBackgroundFiles(0), 3);
    EXPECT_EQ(BackgroundFiles.BackgroundFileCount, 0);
    EXPECT_EQ(Load("A.TXT"), 1);
    RemoveAllBackgroundFiles();
    EXPECT_EQ(BackgroundFiles.BackgroundFileCount, 0);
    // RemoveAllBackgroundFiles deletes every temp file, including $01 and $02 removed earlier
    // through the dialog.
    for (const char* name : {"ATXT.$00", "CXYZ.$01", "CXYZ.$02"}) EXPECT_FALSE(TempExists(name)) << name;
}

// Each case must raise exactly one message box with the given title and text and return its own
// result code: stopped, chooser cancelled, dropped or kept.
TEST_F(BackgroundSlotsTest, TheOperatorIsToldWhyAFileIsNotLoaded) {
    struct Case {
        const char* what;
        std::function<int()> run;
        const char16_t* title;
        const char16_t* text;
        int result;
    };
    // 70 characters plus ".TXT" is a name that cannot be loaded as a background file.
    const std::string longName(70, 'N');
    const std::vector<Case> cases = {
        {"map hidden",
         [this] {
             LogScreenState.MapShown = 0;
             Answer(plat::ModalKind::MessageBox, plat::kIdOk);
             return EnterBackgroundFiles(0);
         },
         u"INFORMATION",
         u"Option avaiable only when map is visible", kBackgroundStopped},
        {"same columns", [this] {
             BackgroundFileOptions.EastingColumn = BackgroundFileOptions.NorthingColumn = 2;
             Answer(plat::ModalKind::Dialog, 1);
             Answer(plat::ModalKind::MessageBox, plat::kIdOk);
             return EnterBackgroundFiles(0);
         },
         u"INFORMATION", u"Same column selected for UTM coordinates. Please correct.", kBackgroundStopped},
        {"a name that does not fit", [&] { return Load(longName + ".TXT", "1,2\n", true); }, u"INFORMATION",
         u"The file name is too long to load as a background file.", kBackgroundChooserCancelled},
        {"no number line", [this] { return Load("EMPTY.TXT", "/ nothing\n", true); }, u"FILE ERROR",
         u"Check background file structure.", kBackgroundDropped},
        {"every point outside the map", [this] { return Load("FAR.TXT", "1000000000,1000000000\n", true); }, u"STOP",
         u"All points in background file are invalid\r\n", kBackgroundDropped},
        {"some points outside the map",
         [this] { return Load("SOME.TXT", "600010,5700010\n1000000000,1000000000\n", true); },
         u"WARNING", u"Number of points in background file: 2\r\nNumber of invalid points: 1\r\n", kBackgroundKept},
        {"an unknown data file", [this] {
             BackgroundFileOptions.FileType = 0;
             return Load("ODD.DAT", "ABCDEFGHIJ\n", true);
         },
         u"INFORMATION", u"Format not supported", kBackgroundStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases change the map flag, the columns and the file type, so all of them are reset
        // before each run.
        LogScreenState.MapShown = 1;
        BackgroundFileOptions.FileType = 1;
        BackgroundFileOptions.EastingColumn = 0;
        BackgroundFileOptions.NorthingColumn = 1;
        plat::test::ClearRecordedMessageBoxes();
        EXPECT_EQ(c.run(), c.result);
        const auto boxes = plat::test::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Title, c.title);
        EXPECT_EQ(boxes[0].Text, c.text);
    }
    // Only the file with some drawable points was kept; nothing dropped stays in the temp folder.
    EXPECT_EQ(Slots(), (std::vector<std::string>{"SOMETXT.$00"}));
    EXPECT_FALSE(TempExists("FARTXT.$00"));
    EXPECT_FALSE(TempExists("EMPTYTXT.$00"));
}

// The survey file, open read-write as for logging, must still load, while a missing file and a
// FIFO are each reported once as a structure error.
TEST_F(BackgroundSlotsTest, TheSurveysOpenDataFileLoadsAndAFileThatCannotBeOpenedIsReported) {
    // The survey being logged: its file open for appending, held as the logger holds it.
    GpsPortSetup.DataFormat = 1;
    HeaderRecords header;
    FormatHeaderRecords(header, 0);
    const std::string gga = "$GPGGA,101530.00,5130.25000,N,00012.50000,W,2,08,1.0,45.0,M,47.0,M,,*5B";
    const std::string survey = std::string(header.data(), header.size()) + Group(gga);
    GpsFix.UtmZoneForced = 30;
    // The origin is placed 10 units below and left of the one position, so that position is
    // drawable and kept.
    const double x = Utm(51 + 30.25 / 60, -(12.5 / 60), 30, true), y = Utm(51 + 30.25 / 60, -(12.5 / 60), 30, false);
    MapView.MapOriginX = x - 10;
    MapView.MapOriginY = y - 10;
    const std::string fifo = SourcePath("PIPE.OSD");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);  // nobody at the other end: opening it would wait for good
    struct Case {
        const char* what;
        int fileType;
        std::string name;
        int result;
        const char16_t* box;  // the one message box, or none
        std::string temp;     // the temp file kept
    };
    const Case cases[] = {
        {"the survey's own data file, open for logging", 0, "SURVEY.OSD", kBackgroundKept, nullptr, Rec(x, y)},
        {"a data file that is gone", 0, "GONE.OSD", kBackgroundDropped, u"Check background file structure.", ""},
        {"an ASCII file that is gone", 1, "GONE.TXT", kBackgroundDropped, u"Check background file structure.", ""},
        {"a FIFO", 0, "PIPE.OSD", kBackgroundDropped, u"Check background file structure.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BackgroundFileOptions.FileType = c.fileType;
        if (c.name == "SURVEY.OSD") {
            WriteWholeFile(SourcePath(c.name), survey);
            const std::u16string path = Wide(SourcePath(c.name));
            // Copies path.size()+1 units so the terminator is stored with the path.
            std::char_traits<char16_t>::copy(DataFileState.DataFilePath, path.c_str(), path.size() + 1);
            DataFileState.DataFileHandle = plat::OpenFile(path.c_str(), plat::FileOpen::ExistingReadWrite, true, true);
            ASSERT_NE(DataFileState.DataFileHandle, plat::kInvalidFile);
        }
        plat::test::ClearRecordedMessageBoxes();
        Answer(plat::ModalKind::Dialog, 1);
        Answer(plat::ModalKind::OpenFile, 1, Wide(SourcePath(c.name)));
        if (c.box != nullptr) Answer(plat::ModalKind::MessageBox, plat::kIdOk);
        EXPECT_EQ(EnterBackgroundFiles(0), c.result);
        const auto boxes = plat::test::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), c.box != nullptr ? 1u : 0u);
        if (c.box != nullptr) {
            EXPECT_EQ(boxes[0].Title, u"FILE ERROR");
            EXPECT_EQ(boxes[0].Text, c.box);
        }
        // Closes the survey handle opened in the first case before the next case runs.
        CloseDataFile();
    }
    // Only the survey file was kept, in slot 00, holding its single position.
    EXPECT_EQ(Slots(), (std::vector<std::string>{"SURVEYOSD.$00"}));
    EXPECT_EQ(ReadWholeFile(TempFolder() + "SURVEYOSD.$00"), cases[0].temp);
}

}  // namespace
