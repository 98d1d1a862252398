// The logging state machine as the operator drives it: File (new, cancelled,
// unusable, foreign, existing), Go, the pause by every pause key, the map's
// overflow, data-file errors, QLine, Exit, the keys with Tab and Enter, and
// the menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "log_screen/log_screen_fixture.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/sound.h"
#include "survey_files/append_check.h"
#include "survey_files/data_file_guard.h"
#include "survey_files/data_file_rescue.h"

namespace {

// Fixture for the state-machine tests: each test starts with the logging screen opened without
// serial ports, two consoles configured and an empty list of run commands. The helpers read that
// list, count ring sounds, start logging and check the state every finished command leaves behind.
class LogStateTest : public LogScreenTest {
protected:
    void SetUp() override {
        LogScreenTest::SetUp();
        // Cleared first, so Commands() holds only the commands this test runs and not those
        // recorded by an earlier test.
        log_test::ClearRunCommands();
        // Set before the screen opens, so the screen is built for two consoles.
        SystemSetup.ConsoleCount = 2;
        OpenWithoutPorts();
    }
    // Copies the recorded command ids in the order they ran. Tests compare the whole vector, so
    // order, duplicates and extra entries all count.
    static std::vector<int> Commands() {
        std::vector<int> out;
        for (int i = 0; i < log_test::RunCommandCount(); ++i) out.push_back(log_test::RunCommandAt(i));
        return out;
    }
    // Counts only the sounds named SOUND_RING; any other recorded sound does not change the
    // result.
    static int Rings() {
        int n = 0;
        for (const auto& s : plat::test::RecordedSounds()) n += s.Name == "SOUND_RING" ? 1 : 0;
        return n;
    }
    // Presses G and requires Logging (state 1). A fatal assertion in a void helper only returns
    // from the helper, so the calling test goes on and reports its own failures after it.
    void Go() {
        Key('G');
        ASSERT_EQ(LogScreenState.LoggingState.load(), 1);
    }
    // The last 27 bytes, which is one record. The file must hold at least one record; on a shorter
    // file the start position wraps and substr throws std::out_of_range.
    std::string LastRecord() const { return FileBytes().substr(FileBytes().size() - 27); }
    // A command ended as every command ends: nothing in progress, the focus back.
    static void ExpectCommandEnded() {
        EXPECT_EQ(LogScreenState.UiIdle, 1);
        EXPECT_EQ(plat::GetFocus(), Screen());
    }
};

// ---------------------------------------------------------------------------
// File and Go

TEST_F(LogStateTest, NewFileLeadsToStandByWithGoTheDefaultAndEnterStartsLogging) {
    // Two Tabs move the default button away from File. This shows that entering Stand By makes Go
    // the default wherever the highlight was.
    Key(plat::kKeyTab);
    Key(plat::kKeyTab);  // the highlight on Exit
    CreateNewFile();
    // A new file begins with the program's signature; the foreign-file test relies on this check.
    EXPECT_EQ(FileBytes().substr(0, 9), "OSTRMA  W");
    // A new file holds exactly its section: 11 records of 27 bytes, 297 bytes in all, and nothing
    // else.
    EXPECT_EQ(FileBytes().size(), 11u * 27);
    // The four Monitoring buttons are hidden and the four Stand By buttons shown in their places.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Visible(ScreenButtons.MonitoringButtons[i]));
        EXPECT_TRUE(Visible(ScreenButtons.StandByButtons[i]));
    }
    EXPECT_TRUE(IsDefault(ScreenButtons.StandByButtons[0]));
    EXPECT_FALSE(IsDefault(ScreenButtons.StandByButtons[2]));
    ExpectCommandEnded();

    Key(plat::kKeyReturn);  // Enter presses the button shown as default: Go
    ASSERT_EQ(LogScreenState.LoggingState.load(), 1);
    // The record start is taken after the 50 ms settling wait.
    EXPECT_EQ(DataFileState.RecordStartTick.load(), SurveyProgress.LoggingStartTick + 51);
    // RecordStarting must drop back to 0 after "$STARTED" is written; otherwise GPS sentences
    // would stay held back.
    EXPECT_EQ(DataFileState.RecordStarting.load(), 0) << "GPS sentences go in again once \"$STARTED\" is written";
    // The start record has 'X' as its first byte, then "$STARTED" padded with spaces.
    EXPECT_EQ(LastRecord().substr(0, 16), "X$STARTED       ");
    EXPECT_TRUE(Visible(ScreenButtons.PauseButton));
    for (plat::Hwnd b : ScreenButtons.StandByButtons) EXPECT_FALSE(Visible(b));
    // The map buttons stay disabled for as long as logging runs.
    for (plat::Hwnd b : ScreenButtons.MapButtons) EXPECT_FALSE(plat::IsWindowEnabled(b));
    EXPECT_EQ(LogScreenState.UiIdle, 1);
}

// Two ways File can fail: the chooser is cancelled, or the chosen path cannot be created. Both
// must end like any other command, with the UI idle and the focus back on the screen.
TEST_F(LogStateTest, CancelledOrUnusableFileEndsLikeEveryCommand) {
    // Modal answers are queued before the action that shows the modal, because the modal blocks
    // until it is answered. The same order is used throughout this file.
    CancelChooser();
    Key('F');
    // Cancelling the chooser is silent: no message box of any kind is shown.
    EXPECT_TRUE(plat::test::RecordedMessageBoxes().empty());
    EXPECT_EQ(LogScreenState.LoggingState.load(), 0);
    ExpectCommandEnded();

    // The folder does not exist. The box names the file by its base name, "lost", with neither
    // folder nor extension.
    ChooseFile(root_ + "/no/such/folder/lost.osd");
    AnswerBox(plat::kIdOk);
    Key('F');
    ASSERT_EQ(plat::test::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(plat::test::RecordedMessageBoxes()[0].Title, u"FILE ERROR");
    EXPECT_EQ(LastBoxText(), u"The data file lost cannot be created or opened.");
    EXPECT_EQ(LogScreenState.LoggingState.load(), 0);
    // The screen stays in Monitoring with File still shown, so the operator can try again.
    EXPECT_TRUE(Visible(ScreenButtons.MonitoringButtons[0]));
    ExpectCommandEnded();
}

// A file whose bytes do not start with the program's signature. It must be refused, and its
// contents must not be touched.
TEST_F(LogStateTest, ForeignFileIsRefusedAndLeftUnchanged) {
    path_ = root_ + "/foreign.osd";
    const std::string foreign = "EM31 survey, not ours\n0123456789\n";
    WriteWholeFile(path_, foreign);
    ChooseFile(path_);
    AnswerBox(plat::kIdOk);
    // A click on File takes the same path as the F key.
    plat::test::ClickControl(ScreenButtons.MonitoringButtons[0]);
    const auto boxes = plat::test::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Title, u"INFORMATION");
    EXPECT_EQ(boxes[0].Text, u"File not from Ostrima program");
    EXPECT_EQ(boxes[0].Icon, plat::MessageIcon::Information);
    // The file is compared byte for byte after File, so nothing was appended to it and nothing was
    // cut from it.
    EXPECT_EQ(FileBytes(), foreign);
    // The refused file's handle is not kept open.
    EXPECT_EQ(DataFileState.DataFileHandle, plat::kInvalidFile);
    EXPECT_EQ(LogScreenState.LoggingState.load(), 0);
    ExpectCommandEnded();
}

// Choosing a file this program made earlier appends a second 11-record section after the first one
// instead of starting over.
TEST_F(LogStateTest, ExistingFileOfThisProgramGetsAnAppendedSection) {
    CreateNewFile("again.osd");
    const std::string first = FileBytes();
    AnswerBox(plat::kIdYes);
    Key('X');  // leave, then open again and choose the same file
    ASSERT_EQ(ScreenWindows.ScreenMode, 0);
    OpenWithoutPorts();
    ChooseFile(path_);
    Key('F');
    // State -1 is Stand By, the same state that a new file leads to.
    EXPECT_EQ(LogScreenState.LoggingState.load(), -1);
    const std::string bytes = FileBytes();
    // The size exactly doubles: 297 bytes become 594 bytes, and the first section is left
    // unchanged.
    ASSERT_EQ(bytes.size(), 2 * first.size());
    EXPECT_EQ(bytes.substr(0, first.size()), first);
    // The appended section differs from a new file only in its first byte: 'r' here, where a new
    // file has 'O'.
    EXPECT_EQ(bytes.substr(first.size(), 9), "rSTRMA  W");
    EXPECT_NE(DataFileState.DataFileHandle, plat::kInvalidFile);
}

// Each new or appended file stores its folder on the second line of the settings file, so the last
// file chosen decides what that line holds.
TEST_F(LogStateTest, SettingsAreSavedWithTheFolderOfANewOrAppendedFile) {
    // Creates the folders the settings file is written into, below root_.
    ASSERT_TRUE(plat::PrepareProgramFolders());
    ASSERT_EQ(mkdir((root_ + "/first").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root_ + "/second").c_str(), 0755), 0);
    // The second choice of first/a.osd appends a section to it.
    for (const char* name : {"first/a.osd", "second/b.osd", "first/a.osd"}) {
        SCOPED_TRACE(name);
        OpenWithoutPorts();
        CreateNewFile(name);
        // The settings file is read back from disk after each File, not from memory.
        const std::string settings = ReadWholeFile(root_ + "/config/Brevant/Ostrima/OSTRMAWIN.INI");
        // Lines are separated by CRLF, so the second line starts 2 bytes after the first "\r\n".
        const size_t line2 = settings.find("\r\n") + 2;
        const std::string folder = path_.substr(0, path_.rfind('/') + 1);
        // For first/a.osd the expected line is root_ + "/first/", which keeps the trailing slash.
        EXPECT_EQ(settings.substr(line2, settings.find("\r\n", line2) - line2), folder);
        AnswerBox(plat::kIdYes);
        Key('X');
    }
    // After the third pass path_ points at first/a.osd again. Its appended section begins at
    // offset 297.
    EXPECT_EQ(FileBytes().substr(11 * 27, 9), "rSTRMA  W");
}

// With GPS input File stays disabled until the first fix. Neither its key nor Enter on the
// highlighted button starts anything.
TEST_F(LogStateTest, FileWaitsForTheFirstFixWithGpsInput) {
    GpsPortSetup.InputMode = 1;
    OpenWithoutPorts();
    EXPECT_FALSE(plat::IsWindowEnabled(ScreenButtons.MonitoringButtons[0]));
    Key('F');
    Key(plat::kKeyReturn);  // the highlight is on the disabled File
    // No modal answer was queued, so a count of 0 shows that nothing is waiting to be answered.
    EXPECT_EQ(plat::test::PendingModalAnswers(), 0u);
    EXPECT_EQ(LogScreenState.LoggingState.load(), 0);
}

// ---------------------------------------------------------------------------
// Pause and overflow

struct PauseKeyCase {
    // The value written to SystemSetup.PauseKey for this case.
    int PauseKey;
    // The message kind sent straight to the screen window.
    uint32_t Message;
    // The key code or command id carried by that message.
    plat::WParam Code;
    // Whether this message must pause logging under that setting.
    bool Pauses;
};

// Setting 0 pauses on any message at all; setting 1 only on Enter; setting 2 only on Space;
// setting 3 on P, F1, or 0x70 sent as a dead char. Each setting also has a key that must not
// pause.
constexpr PauseKeyCase kPauseKeys[] = {
    {0, plat::kMsgKeyDown, 'A', true},            // any key
    {0, plat::kMsgKeyDown, 'X', true},            // even a command letter
    {0, plat::kMsgCommand, 999, true},            // any message that reaches the screen
    {1, plat::kMsgKeyDown, plat::kKeyReturn, true},
    {1, plat::kMsgKeyDown, plat::kKeySpace, false},
    {1, plat::kMsgKeyDown, 'G', false},
    {2, plat::kMsgKeyDown, plat::kKeySpace, true},
    {2, plat::kMsgKeyDown, plat::kKeyReturn, false},
    {3, plat::kMsgKeyDown, 'P', true},
    {3, plat::kMsgDeadChar, 'p', true},           // 0x70: F1 as a key code
    {3, plat::kMsgKeyDown, plat::kKeyF1, true},
    {3, plat::kMsgKeyDown, 'Q', false},
};

// Every case uses one file. Each case starts logging from Stand By, so every case that pauses must
// leave the screen in Stand By for the next Go.
TEST_F(LogStateTest, PauseKeysPerSetting) {
    CreateNewFile();
    for (const PauseKeyCase& c : kPauseKeys) {
        SCOPED_TRACE(testing::Message() << "pause key " << c.PauseKey << " code " << c.Code);
        SystemSetup.PauseKey = c.PauseKey;
        Go();
        const size_t before = FileBytes().size();
        // The message is sent synchronously, so the state can be checked as soon as the call
        // returns.
        plat::SendMessage(Screen(), c.Message, c.Code, 0);
        EXPECT_EQ(LogScreenState.LoggingState.load(), c.Pauses ? -1 : 1);
        if (c.Pauses) {
            // A pause appends exactly one 27-byte record, and that record starts with "XPAUSED".
            EXPECT_EQ(FileBytes().size(), before + 27);
            EXPECT_EQ(LastRecord().substr(0, 12), "XPAUSED     ");
            EXPECT_TRUE(Visible(ScreenButtons.StandByButtons[0]));
            // After a pause Go becomes the default again, so Enter resumes logging.
            EXPECT_TRUE(IsDefault(ScreenButtons.StandByButtons[0]));
            EXPECT_FALSE(Visible(ScreenButtons.PauseButton));
        } else {
            EXPECT_EQ(FileBytes().size(), before);
            plat::test::ClickControl(ScreenButtons.PauseButton);  // the button pauses whatever the key
            EXPECT_EQ(LogScreenState.LoggingState.load(), -1);
        }
    }
    // No key sent while logging was treated as a command, including 'X' under setting 0.
    EXPECT_TRUE(Commands().empty()) << "keys while logging are no commands";
}

// The line and total time bases come from the pause tick and add up over several logging periods.
TEST_F(LogStateTest, PauseCarriesTheTimesFromThePauseTick) {
    CreateNewFile();
    SystemSetup.PauseKey = 1;
    Go();  // the start tick is taken before the 50 ms wait (51 ms of frozen clock)
    // 51 ms of frozen clock plus 4949 ms puts the pause exactly 5000 ms after the start tick.
    plat::test::AdvanceTick(5000 - 51);
    Key(plat::kKeyReturn);
    // The first period adds 5000 ms to both bases, which shows as 5 seconds.
    EXPECT_EQ(SurveyProgress.LineTimeBaseMs, 5000u);
    EXPECT_EQ(SurveyProgress.TotalTimeBaseMs, 5000u);
    EXPECT_EQ(SurveyProgress.TotalTimeSeconds, 5);
    Go();
    // The second period adds another 62000 ms, so the line base becomes 67000 ms.
    plat::test::AdvanceTick(62000 - 51);
    Key(plat::kKeyReturn);
    EXPECT_EQ(SurveyProgress.LineTimeBaseMs, 67000u);
    // 67000 ms of total time is 1 minute 7 seconds.
    EXPECT_EQ(SurveyProgress.TotalTimeMinutes, 1);
    EXPECT_EQ(SurveyProgress.TotalTimeSeconds, 7);
}

// The refusal text Go shows while the map's overflow is still unresolved.
constexpr char16_t kCannotStart[] = u"Cannot start logging.\r\nPlease increase the map size\r\nby 20-25%.";

TEST_F(LogStateTest, OverflowWhileLoggingPausesAndRefusesGo) {
    CreateNewFile();
    Go();
    // Set by hand, as if the map had reported an overflow; handling the message moves it to 2.
    LogScreenState.MapOverflowState = 1;
    AnswerBox(plat::kIdOk);
    plat::SendMessage(Screen(), kMsgMapOverflow, 0, 0);
    EXPECT_EQ(LogScreenState.LoggingState.load(), -1);
    EXPECT_EQ(LogScreenState.MapOverflowState, 2);
    // An overflow pause writes its own record, "XPAUSED BMP ", instead of a plain "XPAUSED".
    EXPECT_EQ(LastRecord().substr(0, 12), "XPAUSED BMP ");
    EXPECT_EQ(LastBoxText(), u"Please select Map Size option\r\nand increase the map size\r\nby 20-25%.");
    // The overflow rings exactly once.
    EXPECT_EQ(Rings(), 1);

    // Go is refused while the overflow stays at 2. It shows a WARNING box and writes no record.
    const size_t before = FileBytes().size();
    AnswerBox(plat::kIdOk);
    Key('G');
    EXPECT_EQ(LogScreenState.LoggingState.load(), -1);
    EXPECT_EQ(LastBoxText(), kCannotStart);
    EXPECT_EQ(plat::test::RecordedMessageBoxes().back().Title, u"WARNING");
    EXPECT_EQ(FileBytes().size(), before);
    EXPECT_EQ(LogScreenState.UiIdle, 1);
}

// An overflow that arrives outside Logging neither shows a box nor writes anything. It only leaves
// Go refused later.
TEST_F(LogStateTest, OverflowOutsideLoggingOnlyKeepsGoRefused) {
    LogScreenState.MapOverflowState = 1;
    plat::SendMessage(Screen(), kMsgMapOverflow, 0, 0);  // Monitoring: no chooser, no box
    EXPECT_EQ(LogScreenState.LoggingState.load(), 0);
    CreateNewFile();
    const size_t before = FileBytes().size();
    plat::SendMessage(Screen(), kMsgMapOverflow, 0, 0);  // Stand By: no Go, no box
    EXPECT_EQ(LogScreenState.LoggingState.load(), -1);
    // Neither the Monitoring overflow nor the Stand By overflow showed a box.
    EXPECT_TRUE(plat::test::RecordedMessageBoxes().empty());
    // The Stand By overflow writes no "XPAUSED BMP" record, since no logging was running to pause.
    EXPECT_EQ(FileBytes().size(), before);
    AnswerBox(plat::kIdOk);
    Key('G');
    EXPECT_EQ(LogScreenState.LoggingState.load(), -1);
    EXPECT_EQ(LastBoxText(), kCannotStart);
}

// ---------------------------------------------------------------------------
// Data file errors

TEST_F(LogStateTest, EveryWriteFailureOnAFullDiskIsToldAndPausesLogging) {
    CreateNewFile();
    Go();
    const std::string written = FileBytes();
    const std::u16string told = u"Writing to the data file survey failed: the disk is full.\r\nLogging is paused.";
    plat::test::FailFileWritesAfter(13);  // the disk fills in the middle of the next record
    // The write reports failure as -1. The 13 bytes that did go out are removed again.
    EXPECT_EQ(WriteEventRecord(u"LOST", 'X'), -1);
    EXPECT_EQ(FileBytes(), written) << "the part of the record that went out is taken back";
    for (auto& tick : ConsoleLines.ConsoleLineTick) tick = plat::GetTickCount();  // no console is silent
    // The long period means the timer never fires by itself; only FireTimer runs the supervision
    // look.
    plat::SetTimer(Screen(), kSupervisionTimerId, 1000000);
    AnswerBox(plat::kIdOk);
    // The look finds the failure that was recorded, tells it in a FILE ERROR box and pauses.
    plat::test::FireTimer(Screen(), kSupervisionTimerId);
    EXPECT_EQ(LogScreenState.LoggingState.load(), -1) << "paused";
    EXPECT_NE(DataFileState.DataFileHandle, plat::kInvalidFile) << "opened again by the pause";
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{told});
    EXPECT_EQ(plat::test::RecordedMessageBoxes()[0].Title, u"FILE ERROR");
    // A second look while the disk is still full shows no new box, because no new write has
    // failed.
    plat::test::FireTimer(Screen(), kSupervisionTimerId);
    EXPECT_EQ(plat::test::RecordedMessageBoxes().size(), 1u) << "no new failure, nothing new to tell";

    // Go on the disk that is still full: its "$STARTED" fails, and it is told
    // and paused like the first failure; the screen does not stay in Logging.
    AnswerBox(plat::kIdOk);
    // Go on the still-full disk: writing "$STARTED" fails, the same box is shown a second time,
    // and the screen stays in Stand By.
    Key('G');
    EXPECT_EQ(LogScreenState.LoggingState.load(), -1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{told, told}));
    EXPECT_FALSE(Visible(ScreenButtons.PauseButton));
    EXPECT_TRUE(Visible(ScreenButtons.StandByButtons[0]));
    EXPECT_EQ(FileBytes(), written) << "only whole records, none of them half-written";

    // -1 lifts the limit, so writes succeed again.
    plat::test::FailFileWritesAfter(-1);  // room again: the reopened file takes records
    Go();
    EXPECT_EQ(LastRecord().substr(0, 9), "X$STARTED");
    // The Go that succeeds adds no box: still 2, both from the failures above.
    EXPECT_EQ(plat::test::RecordedMessageBoxes().size(), 2u);
}

// A stick or share that fails in write-back says so only at the flush or the
// close: told like a failed write, with the reason, whichever step met it.
TEST_F(LogStateTest, FailedFlushOrCloseIsToldLikeAFailedWrite) {
    // The text expected in both cases. It does not depend on which step ran the flush.
    const std::u16string failed = u"Putting the data file survey on the disk failed: the disk reported an error.";
    const struct {
        const char* What;
        // The next flush is made to fail while in Logging; each case then pauses or leaves, and
        // the boxes it shows are answered.
        std::function<void()> Act;  // from Logging, the next flush failing
        // 0 means leaving went ahead despite the failure; -1 means the pause stayed in Stand By.
        int StateAfter;
    } cases[] = {
        {"the pause's reopening", [] {
             // Only the next flush fails. The reopening done by the pause is the step that meets
             // it.
             plat::test::FailFileFlushes(1);
             AnswerBox(plat::kIdOk);
             plat::test::ClickControl(ScreenButtons.PauseButton);
         }, -1},
        {"the close on leaving", [] {
             // Here the pause comes first and its flush succeeds. The failing flush is the one at
             // the close on Exit, after Yes to the exit question.
             plat::test::ClickControl(ScreenButtons.PauseButton);
             plat::test::FailFileFlushes(1);
             AnswerBox(plat::kIdYes);
             AnswerBox(plat::kIdOk);
             Key('X');
         }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Cleared per case so LastBoxText and the count of boxes reflect only this case.
        plat::test::ClearRecordedMessageBoxes();
        OpenWithoutPorts();
        CreateNewFile();
        Go();
        c.Act();
        EXPECT_EQ(LogScreenState.LoggingState.load(), c.StateAfter);
        EXPECT_EQ(LastBoxText(), failed);
        EXPECT_EQ(plat::test::RecordedMessageBoxes().back().Title, u"FILE ERROR");
        // A case that stayed in Stand By leaves the screen, so the next case opens it fresh.
        if (c.StateAfter != 0) {
            AnswerBox(plat::kIdYes);
            Key('X');
        }
    }
}

// The name lost and no folder to save the records into: Go would log on
// into a file no name reaches, so it is refused, saying why and where room
// is needed; leaving says in its question that those records are lost;
// once a folder can take the file, Go saves it first and tells where.
TEST_F(LogStateTest, WhileARescueIsPendingGoIsRefusedAndLeavingWarns) {
    // The data file's folder is deleted while logging, so no name reaches the file any more.
    const std::string data = root_ + "/data";
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    CreateNewFile("data/survey.osd");
    Go();
    ASSERT_EQ(chdir(root_.c_str()), 0);
    ASSERT_EQ(std::system(("rm -rf '" + data + "'").c_str()), 0);
    // HOME and XDG_CACHE_HOME point at folders that do not exist. The rescue then has nowhere to
    // make its copy and stays Waiting; the box names the home folder first and then Temp under the
    // cache folder.
    setenv("HOME", (root_ + "/nohome").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ + "/nocache").c_str(), 1);
    // Every console counts as heard just now, so the look reports no silence and only the file's
    // loss.
    for (auto& tick : ConsoleLines.ConsoleLineTick) tick = plat::GetTickCount();
    plat::SetTimer(Screen(), kSupervisionTimerId, 1000000);
    AnswerBox(plat::kIdOk);
    plat::test::FireTimer(Screen(), kSupervisionTimerId);
    ASSERT_EQ(LogScreenState.LoggingState.load(), -1);
    ASSERT_EQ(DataFileState.Rescue.Stage, RescueStage::Waiting);
    const std::u16string nohome = plat::Utf8ToUtf16(root_) + u"/nohome/";
    // The size is read through /proc/self/fd on the handle that is still open, because the file's
    // name no longer leads to it.
    const std::u16string bytes =
        plat::Utf8ToUtf16(std::to_string(ReadWholeFile("/proc/self/fd/" + std::to_string(DataFileState.DataFileHandle)).size()));
    const std::u16string atRisk = u"No new file could be made for its records yet:\r\nthey are copied once\r\n" + nohome +
                                  u" or\r\n" + plat::Utf8ToUtf16(root_) + u"/nocache/Brevant/Temp/\r\nhas room for their " +
                                  bytes + u" bytes.\r\n";
    const std::u16string lost = u"The data file " + plat::Utf8ToUtf16(path_) + u" was deleted with its folder.\r\n";
    const std::u16string rescued = lost + u"Everything written to it is saved in the new data file\r\n" +
                                   plat::Utf8ToUtf16(root_) + u"/nohome/survey_rescue1.osd";
    // The box that first tells of the loss says leaving loses the records and that logging is
    // paused.
    EXPECT_EQ(LastBoxText(), lost + atRisk + u"Leaving logging before then loses them.\r\nLogging is paused.");
    const struct {
        const char* What;
        std::function<void()> Act;
        int StateAfter;
        std::u16string Told;
    } cases[] = {
        {"Go", [] { AnswerBox(plat::kIdOk); Key('G'); }, -1,
         u"Cannot start logging.\r\n" + lost + atRisk + u"Logging would go on into a file no name reaches."},
        {"Exit, No", [] { AnswerBox(plat::kIdNo); Key('X'); }, -1, lost + atRisk + u"Leaving logging now loses them.\r\nExit Logging?"},
        {"Exit, No: lost from the default data folder, named once", [&] {
             // Changes the rescue record for this case only, to a deleted file in the home folder.
             // The record is put back after Exit has been tried.
             DataFileRescueRecord& r = DataFileState.Rescue;
             const DataFileRescueRecord was = r;
             r.Loss = NameLoss::Deleted;
             const std::u16string there = nohome + u"survey.osd";
             std::copy(there.begin(), there.end() + 1, r.LostPath);
             AnswerBox(plat::kIdNo);
             Key('X');
             // Restoring the record keeps the later cases working on the real loss.
             r = was;
         }, -1, u"The data file " + nohome + u"survey.osd was deleted.\r\nNo new file could be made for its records yet:\r\n"
                u"they are copied once\r\n" + nohome + u" or\r\n" + plat::Utf8ToUtf16(root_) +
                u"/nocache/Brevant/Temp/\r\nhas room for their " + bytes + u" bytes.\r\nLeaving logging now loses them.\r\n"
                u"Exit Logging?"},
        {"Go once a folder can take the file: saved first", [&] {
             // Once the home folder exists the copy can be made. Go then saves it first, tells
             // where, and still stays in Stand By.
             ASSERT_EQ(mkdir((root_ + "/nohome").c_str(), 0755), 0);
             AnswerBox(plat::kIdOk);
             Key('G');
         }, -1, rescued},
        {"Go again goes on", [] { Key('G'); }, 1, rescued},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Act();
        EXPECT_EQ(LogScreenState.LoggingState.load(), c.StateAfter);
        EXPECT_EQ(LastBoxText(), c.Told);
    }
    // Resets the environment to the folders the other tests use: root_ as home, root_/cache as the
    // cache folder.
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
}

// No disk has room for one record of a file no name reaches: no file is
// made, and it is told once. Once a disk has room for some, what fits is
// copied in whole records, silently; the looks after write nothing while
// nothing changes, until room is made and the kept file holds everything
// (told once), or leaving keeps it where it is, saying what it holds, and
// names it only while it still holds that.
TEST_F(LogStateTest, ARescueWithNoRoomIsToldOnceAndKeepsWhatFits) {
    // How each pass ends: room is made, Exit with Yes, or Exit with Yes after the kept copy has
    // been deleted.
    enum class End { RoomMade, ExitYes, KeptDeletedExitYes };
    for (const End end : {End::RoomMade, End::ExitYes, End::KeptDeletedExitYes}) {
        SCOPED_TRACE(static_cast<int>(end));
        OpenWithoutPorts();
        plat::test::ClearRecordedMessageBoxes();
        // Names r0, r1 and r2 keep each pass's data file and rescue file apart. The rescue file
        // goes into root_, the home folder.
        const std::string name = "r" + std::to_string(static_cast<int>(end));
        const std::string rescue = root_ + "/" + name + "_rescue1.osd";
        CreateNewFile(name + ".osd");
        Go();
        // The pause comes before the replacement, so logged holds everything that was written.
        plat::test::ClickControl(ScreenButtons.PauseButton);
        const std::string logged = FileBytes();
        WriteWholeFile(path_ + ".sync", "someone's");
        ASSERT_EQ(rename((path_ + ".sync").c_str(), path_.c_str()), 0);
        // 0 means no write succeeds, so even one record has no room.
        plat::test::FailFileWritesAfter(0);
        for (auto& tick : ConsoleLines.ConsoleLineTick) tick = plat::GetTickCount();
        plat::SetTimer(Screen(), kSupervisionTimerId, 1000000);
        // Each look first waits until no copy is running, or until the copy has caught up, and
        // then fires the supervision timer.
        const auto looks = [](int n) {
            for (int look = 0; look < n; ++look) {
                RunUntil([] { return DataFileState.Rescue.Stage != RescueStage::Copying || RescueCopyCaughtUp(); });
                plat::test::FireTimer(Screen(), kSupervisionTimerId);
            }
        };
        const std::u16string lost = u"The data file " + plat::Utf8ToUtf16(path_) + u" was replaced by another file.\r\n";
        const std::u16string size = plat::Utf8ToUtf16(std::to_string(logged.size()));
        const std::u16string temp = plat::Utf8ToUtf16(root_) + u"/cache/Brevant/Temp/\r\n";
        AnswerBox(plat::kIdOk);
        // Four looks with no room produce only one box.
        looks(4);
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{lost + u"No new file could be made for its records yet:\r\n"
                                                          u"they are copied once\r\n" + plat::Utf8ToUtf16(root_) +
                                                          u"/ or\r\n" + temp + u"has room for their " + size +
                                                          u" bytes.\r\nLeaving logging before then loses them."})
            << "told once";
        // Nothing fits, so no rescue file is created at all.
        EXPECT_NE(access(rescue.c_str(), F_OK), 0) << "no file made";

        // Room for three records and a half: what fits, in whole records, silently.
        plat::test::FailFileWritesAfter(3 * 27 + 13);
        looks(4);
        // 94 bytes of room keeps three whole records, 81 bytes. The half record that went out is
        // taken back.
        EXPECT_EQ(ReadWholeFile(rescue), logged.substr(0, 81)) << "what fitted, in whole records";
        EXPECT_EQ(plat::test::RecordedMessageBoxes().size(), 1u) << "nothing new to tell";
        char share[96];
        // The number of records is logged.size() divided by 27, since the section and the records
        // are all 27 bytes.
        std::snprintf(share, sizeof share, "holds the first 3 of its %zu records (81 of %zu bytes)", logged.size() / 27,
                      logged.size());
        const std::u16string holds = plat::Utf8ToUtf16(rescue) + u"\r\n" + plat::Utf8ToUtf16(share);
        // With No, the question lists what the kept copy holds and how much room is still needed:
        // the remaining logged.size() - 81 bytes in root_/, or all the bytes in Temp.
        AnswerBox(plat::kIdNo);
        Key('X');
        EXPECT_EQ(LastBoxText(), lost + u"No folder has room for all its records:\r\n" + holds +
                                     u";\r\nthe rest are copied once\r\n" + plat::Utf8ToUtf16(root_) + u"/\r\nhas room for " +
                                     plat::Utf8ToUtf16(std::to_string(logged.size() - 81)) +
                                     u" more bytes,\r\nor all of them once\r\n" + temp + u"has room for " + size +
                                     u" bytes.\r\nLeaving logging now loses the rest.\r\nExit Logging?");
        AnswerBox(plat::kIdOk);
        // Go stays refused while part of the file exists only in the still-open handle.
        Key('G');
        EXPECT_TRUE(LastBoxText().starts_with(u"Cannot start logging.\r\n"));
        EXPECT_EQ(LogScreenState.LoggingState.load(), -1);

        // With room again, two looks copy the rest onto the end of the partial file and tell it
        // once.
        if (end == End::RoomMade) {
            plat::test::FailFileWritesAfter(-1);
            AnswerBox(plat::kIdOk);
            looks(2);
            EXPECT_EQ(LastBoxText(), lost + u"Everything written to it is saved in the new data file\r\n" +
                                         plat::Utf8ToUtf16(rescue));
            EXPECT_EQ(ReadWholeFile(rescue), logged) << "copied on from where it stopped";
            Go();
            plat::test::ClickControl(ScreenButtons.PauseButton);
            AnswerBox(plat::kIdYes);
            Key('X');
            EXPECT_EQ(ScreenWindows.ScreenMode, 0);
            continue;
        }
        if (end == End::KeptDeletedExitYes) {
            ASSERT_EQ(unlink(rescue.c_str()), 0);  // the operator making room
        }
        // Yes answers the exit question; OK answers the closing box that follows it.
        AnswerBox(plat::kIdYes);
        AnswerBox(plat::kIdOk);
        Key('X');
        // Writes are allowed again only after leaving, so the next pass starts with no limit.
        plat::test::FailFileWritesAfter(-1);
        EXPECT_EQ(ScreenWindows.ScreenMode, 0);
        const std::u16string replaced = u"\r\n(the file that took its name holds only what was copied from it).";
        // A kept copy that still exists is named together with what it holds.
        if (end == End::ExitYes) {
            EXPECT_EQ(LastBoxText(), lost + u"No folder had room for all its records:\r\n" + holds +
                                         u";\r\nthe rest are gone" + replaced);
            EXPECT_EQ(ReadWholeFile(rescue), logged.substr(0, 81)) << "what fitted stays";
        } else {
            EXPECT_EQ(LastBoxText(), lost + u"No new file could be made for its records:\r\n"
                                            u"every record written to it since File is gone" + replaced)
                << "a file no longer there is not named";
        }
    }
}

// If the pause cannot open the file again, logging falls back to Monitoring with no file open.
TEST_F(LogStateTest, FileHeldByAnotherAtThePauseFallsBackToMonitoring) {
    CreateNewFile();
    Go();
    // Another program takes the file's lock (the program's own given up first).
    ASSERT_EQ(flock(DataFileState.DataFileHandle, LOCK_UN), 0);
    // A second descriptor takes the exclusive lock without blocking. This only succeeds because
    // the program's own lock was released above.
    const int other = open(path_.c_str(), O_RDONLY);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    AnswerBox(plat::kIdOk);
    // The pause has to reopen the file, and the lock held elsewhere makes that fail.
    plat::test::ClickControl(ScreenButtons.PauseButton);
    EXPECT_EQ(LogScreenState.LoggingState.load(), 0);
    EXPECT_EQ(DataFileState.DataFileHandle, plat::kInvalidFile);
    EXPECT_TRUE(Visible(ScreenButtons.MonitoringButtons[0]));
    EXPECT_TRUE(IsDefault(ScreenButtons.MonitoringButtons[0]));
    EXPECT_FALSE(Visible(ScreenButtons.StandByButtons[0]));
    EXPECT_FALSE(Visible(ScreenButtons.PauseButton));
    EXPECT_EQ(LastBoxText(), u"The data file survey cannot be opened again.\r\nNo data file is open: choose File to go on.");
    Key('X');  // Monitoring: leaves without a question
    EXPECT_EQ(ScreenWindows.ScreenMode, 0);
    // Closing the other descriptor releases its lock.
    close(other);
}

// Another program changes the data file (cuts it, writes a longer copy over
// it, is still writing it at the close): it is never written again, neither
// cut nor waited for. Logging goes on in a new data file beside it with its
// own section, which File takes as a file of this program; at the close
// nothing new is begun.
TEST_F(LogStateTest, AFileAnotherProgramChangedIsLeftAndLoggingGoesOnInANewFile) {
    // A 27-byte section line (signature, 17 spaces, newline) followed by five 'G' records: a
    // 162-byte file with this program's layout.
    const std::string older = "OSTRMA  W" + std::string(17, ' ') + "\n" + std::string(5 * 27, 'G');
    const struct {
        const char* What;
        // True: the change is found by the look while logging. False: it is found by Go in Stand
        // By.
        bool Logging;  // seen by the look while logging, else by Go or the close in Stand By
        std::function<void(const std::string& path, const std::string& logged)> Act;
        bool AtTheClose = false;  // Exit, Yes, right after the change
    } cases[] = {
        {"13 bytes into a record, while logging", true, [](const std::string& path, const std::string& logged) {
             // Cutting logged.size() - 14 bytes leaves the last record 13 bytes long (27 - 14).
             ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(logged.size() - 14)), 0);
         }},
        {"cut to nothing, while logging", true, [](const std::string& path, const std::string&) {
             ASSERT_EQ(truncate(path.c_str(), 0), 0);
         }},
        {"a longer copy written over it in one go, in Stand By: Go", false,
         [&](const std::string& path, const std::string& logged) { WriteWholeFile(path, older + logged); }},
        {"a writer still writing at the close", false, [&](const std::string& path, const std::string&) {
             // 40 bytes is one full record plus 13 bytes of the next, as if another writer were
             // still busy with it.
             WriteWholeFile(path, older.substr(0, 40));
         }, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        OpenWithoutPorts();
        plat::test::ClearRecordedMessageBoxes();
        CreateNewFile("c" + std::to_string(n++) + ".osd");
        const std::string path = path_;
        // The new file is the old name without ".osd", with "_rescue1.osd" added.
        const std::string next = path.substr(0, path.size() - 4) + "_rescue1.osd";
        Go();
        // Three event records, each reported as written (1), so logged ends with whole records.
        for (int i = 0; i < 3; ++i) ASSERT_EQ(WriteEventRecord(u"1CONN BRK 1", 'X'), 1);
        // The cases found outside Logging pause first, so the change happens in Stand By.
        if (!c.Logging) plat::test::ClickControl(ScreenButtons.PauseButton);
        const std::string logged = FileBytes();
        c.Act(path, logged);
        const std::string changed = FileBytes();
        // A change found at the close begins nothing new: the closing box ends by saying nothing
        // more is written, and no rescue file exists.
        if (c.AtTheClose) {
            AnswerBox(plat::kIdYes);
            AnswerBox(plat::kIdOk);
            Key('X');
            EXPECT_EQ(ScreenWindows.ScreenMode, 0);
            EXPECT_TRUE(LastBoxText().ends_with(u" bytes.\r\nNothing more is written into it.")) << plat::Utf16ToUtf8(LastBoxText());
            EXPECT_NE(access(next.c_str(), F_OK), 0) << "no new file at the close";
            WriteWholeFile(path, older);  // the writer goes on: nothing of ours is in its way
            continue;
        }
        // The timer is set so the Logging cases can fire it. It is set for all cases because the
        // later look in this loop fires it in every case.
        plat::SetTimer(Screen(), kSupervisionTimerId, 1000000);
        for (auto& tick : ConsoleLines.ConsoleLineTick) tick = plat::GetTickCount();
        AnswerBox(plat::kIdOk);
        if (c.Logging) {
            plat::test::FireTimer(Screen(), kSupervisionTimerId);
        } else {
            Key('G');
        }
        EXPECT_EQ(LogScreenState.LoggingState.load(), -1) << "paused, or Go ended with the box";
        EXPECT_TRUE(LastBoxText().ends_with(u"logging goes on in the new data file\r\n" + plat::Utf8ToUtf16(next) +
                                            (c.Logging ? u"\r\nLogging is paused." : u"")))
            << plat::Utf16ToUtf8(LastBoxText());
        EXPECT_EQ(plat::test::RecordedMessageBoxes().size(), 1u);
        // The changed file is left exactly as the other program left it.
        EXPECT_EQ(FileBytes(), changed) << "left as the other program left it";
        // From here on FileBytes() reads the new file.
        path_ = next;
        EXPECT_EQ(FileBytes().substr(0, 9), "OSTRMA  W") << "a file of its own";
        // The new file holds its own 11-record section, plus a "XPAUSED" record when the change
        // was found while logging.
        EXPECT_EQ(FileBytes().size(), (11 + (c.Logging ? 1 : 0)) * 27u) << "its section (and the pause)";
        Go();
        EXPECT_EQ(LastRecord().substr(0, 9), "X$STARTED");
        plat::test::ClickControl(ScreenButtons.PauseButton);
        // A further look finds nothing new to report about the file that was left behind.
        plat::test::FireTimer(Screen(), kSupervisionTimerId);
        EXPECT_EQ(plat::test::RecordedMessageBoxes().size(), 1u) << "told once";
        AnswerBox(plat::kIdYes);
        Key('X');
        OpenWithoutPorts();
        // The new file is chosen through File again and accepted for appending; state -1 shows it
        // was not refused.
        ChooseFile(next);
        Key('F');
        EXPECT_EQ(LogScreenState.LoggingState.load(), -1) << "File takes it to append to";
        AnswerBox(plat::kIdYes);
        Key('X');
    }
}

// ---------------------------------------------------------------------------
// QLine

TEST_F(LogStateTest, QuickLineAlternateTurnsTheLineAroundOneWayStartsAgain) {
    SurveyParameters.LineSequence = 0;  // Alternate
    SurveyParameters.LineDirection = 2;
    SurveyParameters.StationIncrement = 0.5;
    CreateNewFile();
    const std::u16string twelve = u"12";
    // The line name is copied together with its terminating zero into the fixed-size buffer.
    std::copy(twelve.begin(), twelve.end() + 1, SurveyParameters.LineName);
    SurveyParameters.CurrentStation = 40.0;
    SurveyProgress.StationStarted = 1;
    SurveyProgress.StationCount = 7;
    size_t before = FileBytes().size();
    AnswerBox(plat::kIdYes);
    Key('Q');
    // The next line name is the current one plus 1, shown with two decimals: 12 becomes "13.00".
    EXPECT_EQ(LastBoxText(), u"New Line: 13.00");
    EXPECT_EQ(plat::test::RecordedMessageBoxes().back().Title, u"Quick Line");
    EXPECT_EQ(plat::test::RecordedMessageBoxes().back().Buttons, plat::MessageButtons::YesNo);
    EXPECT_EQ(plat::test::RecordedMessageBoxes().back().Icon, plat::MessageIcon::None);
    EXPECT_EQ(std::u16string(SurveyParameters.LineName), u"13.00");
    // Alternate turns the line around: direction 2 becomes 1, the increment 0.5 becomes -0.5, and
    // the new line starts at 40, the station reached.
    EXPECT_EQ(SurveyParameters.LineDirection, 1);
    EXPECT_DOUBLE_EQ(SurveyParameters.StationIncrement, -0.5);
    EXPECT_DOUBLE_EQ(SurveyParameters.StartStation, 40.0);
    EXPECT_EQ(SurveyProgress.LineCount, 1);
    EXPECT_EQ(SurveyProgress.StationCount, 0);
    EXPECT_EQ(SurveyProgress.StationStarted, 0) << "the new line's first reading is its start station";
    std::string added = FileBytes().substr(before);
    ASSERT_EQ(added.size(), 5u * 27) << "line records and a time mark";
    EXPECT_EQ(added.substr(0, 9), "L13.00   ");
    // The fifth added record, the time mark, starts with '*'.
    EXPECT_EQ(added[4 * 27], '*');

    // One Way keeps the direction and starts the next line again at StartStation, 2.0.
    SurveyParameters.LineSequence = 1;  // One Way
    SurveyParameters.StartStation = 2.0;
    before = FileBytes().size();
    AnswerBox(plat::kIdNo);
    Key('q');
    // No at the Quick Line question changes neither the file nor the line name.
    EXPECT_EQ(FileBytes().size(), before) << "No changes nothing";
    EXPECT_EQ(std::u16string(SurveyParameters.LineName), u"13.00");
    AnswerBox(plat::kIdYes);
    // The second Stand By button runs Quick Line, the same as the Q key.
    plat::test::ClickControl(ScreenButtons.StandByButtons[1]);
    EXPECT_EQ(std::u16string(SurveyParameters.LineName), u"14.00");
    EXPECT_DOUBLE_EQ(SurveyParameters.CurrentStation, 2.0);
    EXPECT_EQ(SurveyParameters.LineDirection, 1) << "one way keeps the direction";

    SystemSetup.ConsoleCount = 0;  // without consoles the button does nothing
    Key('Q');
    EXPECT_EQ(plat::test::PendingModalAnswers(), 0u);
}

// ---------------------------------------------------------------------------
// Exit

TEST_F(LogStateTest, ExitFromMonitoringAsksNothingNoFromStandByChangesNothing) {
    CreateNewFile();
    // Set by hand so the test can check that No keeps the record count.
    SurveyProgress.RecordCount = 12;
    const std::string before = FileBytes();
    AnswerBox(plat::kIdNo);
    // The third Stand By button is Exit. In Stand By it asks before leaving.
    plat::test::ClickControl(ScreenButtons.StandByButtons[2]);
    const auto boxes = plat::test::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Title, u"Confirm Exit");
    EXPECT_EQ(boxes[0].Text, u"Exit Logging?");
    EXPECT_EQ(boxes[0].Buttons, plat::MessageButtons::YesNo);
    EXPECT_EQ(LogScreenState.LoggingState.load(), -1);
    EXPECT_EQ(ScreenWindows.ScreenMode, 1);
    EXPECT_NE(DataFileState.DataFileHandle, plat::kInvalidFile);
    EXPECT_EQ(SurveyProgress.RecordCount, 12);
    EXPECT_EQ(FileBytes(), before);
    ExpectCommandEnded();

    FallBackToMonitoring(Screen());  // the file closed, Monitoring again
    // A running supervision timer, so the test can check that leaving stops it.
    plat::SetTimer(Screen(), kSupervisionTimerId, 1000);
    Key('X');
    EXPECT_EQ(plat::test::RecordedMessageBoxes().size(), 1u) << "no question in Monitoring";
    EXPECT_EQ(ScreenWindows.ScreenMode, 0);
    EXPECT_FALSE(Visible(Screen()));
    EXPECT_FALSE(plat::test::TimerIsSet(Screen(), kSupervisionTimerId));
    EXPECT_EQ(LogScreenState.UiIdle, 1);
}

TEST_F(LogStateTest, YesToExitLoggingClosesAndReturnsToTheStartScreen) {
    // A start-screen button is created so the test can check that leaving logging shows it again.
    ScreenButtons.StartButtons[0] =
        plat::CreateWindow(u"BUTTON", u"&Logging", plat::kStyleChild, 0, 0, 10, 10, ScreenWindows.MainWindow, 420);
    CreateNewFile();
    Go();
    Key(plat::kKeySpace);  // any key pauses
    SurveyProgress.RecordCount = 12;
    // Review mode and a saved map size are set so the test can check that leaving ends the review
    // and restores the map size.
    LogScreenState.ReviewMode = 1;
    MapDisplayOptions.SavedMapSize = 55;
    AnswerBox(plat::kIdYes);
    Key('x');
    EXPECT_EQ(ScreenWindows.ScreenMode, 0);
    EXPECT_EQ(DataFileState.DataFileHandle, plat::kInvalidFile);
    EXPECT_EQ(LogScreenState.LoggingState.load(), 0);
    EXPECT_EQ(SurveyProgress.RecordCount, 0);
    // The data file's base name is emptied as well.
    EXPECT_STREQ(DataFileState.DataFileBaseName, "");
    EXPECT_EQ(LogScreenState.ReviewMode, 0);
    EXPECT_EQ(MapDisplayOptions.MapSize, 55) << "the scale before the review";
    EXPECT_TRUE(plat::GetWindowStyle(ScreenButtons.MonitoringButtons[0]) & plat::kStyleVisible);
    EXPECT_TRUE(IsDefault(ScreenButtons.MonitoringButtons[0]));
    EXPECT_FALSE(plat::GetWindowStyle(ScreenButtons.StandByButtons[0]) & plat::kStyleVisible);
    EXPECT_TRUE(Visible(ScreenButtons.StartButtons[0]));
}

// ---------------------------------------------------------------------------
// Keys, Tab, Enter, menus

struct KeyCase {
    int State;          // 0 Monitoring, -1 Stand By
    uint32_t Code;
    int Command;        // command run, 0 none
    int MenuId;         // popup shown (dismissed), 0 none
    int StateAfter;
};

// In Monitoring the letters run their commands and 0x70 acts like P; G, Q, L, N, C, Z and 1 do
// nothing; M and m show popup 499. In Stand By, L, N, C and R run commands; F does nothing; M
// shows popup 500; G and g start logging. Each lowercase letter acts like its uppercase one.
constexpr KeyCase kKeys[] = {
    {0, 'A', 113, 0, 0},  {0, 'a', 113, 0, 0},  {0, 'B', 106, 0, 0},  {0, 'D', 111, 0, 0},
    {0, 'H', 108, 0, 0},  {0, 'P', 107, 0, 0},  {0, 0x70, 107, 0, 0}, {0, 'R', 105, 0, 0},
    {0, 's', 110, 0, 0},  {0, 'T', 109, 0, 0},  {0, 'U', 104, 0, 0},  {0, 'w', 112, 0, 0},
    {0, 'G', 0, 0, 0},    {0, 'Q', 0, 0, 0},    {0, 'L', 0, 0, 0},    {0, 'n', 0, 0, 0},
    {0, 'C', 0, 0, 0},    {0, 'M', 0, 499, 0},  {0, 'm', 0, 499, 0},  {0, 'Z', 0, 0, 0},
    {0, '1', 0, 0, 0},    {-1, 'L', 101, 0, -1}, {-1, 'l', 101, 0, -1}, {-1, 'N', 102, 0, -1},
    {-1, 'C', 103, 0, -1}, {-1, 'c', 103, 0, -1}, {-1, 'R', 105, 0, -1}, {-1, 'F', 0, 0, -1},
    {-1, 'f', 0, 0, -1},  {-1, 'M', 0, 500, -1}, {-1, 'G', 0, 0, 1},   {-1, 'g', 0, 0, 1},
};

TEST_F(LogStateTest, KeysActOnlyInTheirStatesInEitherCase) {
    CreateNewFile();
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(testing::Message() << "state " << c.State << " code " << c.Code);
        // The state is set directly and the matching buttons shown, so each case starts in its
        // state without any file operation.
        LogScreenState.LoggingState = c.State;
        ShowLogButtonSet(c.State == 0 ? LogButtonSet::Monitoring : LogButtonSet::StandBy);
        log_test::ClearRunCommands();
        plat::test::ClearRecordedPopupMenus();
        // Queues a dismissal so the popup returns without a choice.
        if (c.MenuId != 0) AnswerMenu(0);
        if (c.Command >= 101 && c.Command <= 103) CancelDialog();  // New Line, New Station, Comment
        AnswerOptionCommandWithoutGps(c.Command);
        Key(c.Code);
        EXPECT_EQ(Commands(), c.Command == 0 ? std::vector<int>{} : std::vector<int>{c.Command});
        const auto menus = plat::test::RecordedPopupMenus();
        ASSERT_EQ(menus.size(), c.MenuId == 0 ? 0u : 1u);
        if (!menus.empty()) {
            EXPECT_EQ(menus[0].MenuId, c.MenuId);
        }
        EXPECT_EQ(LogScreenState.LoggingState.load(), c.StateAfter);
        EXPECT_EQ(LogScreenState.UiIdle, 1);
        if (c.StateAfter == 1) Key(plat::kKeySpace);  // pause again
    }
}

// Tab moves the default over the four Monitoring buttons in order and wraps around; Enter presses
// whichever button is default.
TEST_F(LogStateTest, TabMovesTheDefaultOverTheFourButtonsAndEnterPressesIt) {
    auto defaults = [] {
        std::vector<int> out;
        for (int i = 0; i < 4; ++i) out.push_back(IsDefault(ScreenButtons.MonitoringButtons[i]) ? 1 : 0);
        return out;
    };
    // Before any Tab, File is the default.
    EXPECT_EQ(defaults(), (std::vector<int>{1, 0, 0, 0}));
    plat::SetFocus(Screen());
    ASSERT_TRUE(plat::test::InjectKey(Screen(), plat::kKeyTab));  // a real key press
    EXPECT_EQ(defaults(), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(plat::GetFocus(), Screen()) << "Tab does not move the focus";
    // Readings Scale opens a dialog, so a cancel is queued before Enter presses it.
    CancelDialog();
    Key(plat::kKeyReturn);  // Readings Scale
    EXPECT_EQ(Commands(), std::vector<int>{105});
    Key(plat::kKeyTab);
    Key(plat::kKeyTab);
    // Two more Tabs move the default from the second button to the fourth, Menu.
    EXPECT_EQ(defaults(), (std::vector<int>{0, 0, 0, 1}));
    AnswerMenu(0);
    Key(plat::kKeyReturn);  // Menu
    EXPECT_EQ(plat::test::RecordedPopupMenus().size(), 1u);
    Key(plat::kKeyTab);
    EXPECT_EQ(defaults(), (std::vector<int>{1, 0, 0, 0})) << "wraps to File";
}

// A dismissed Monitoring menu runs no command. Map buttons and Stand By menu items each run their
// own command.
TEST_F(LogStateTest, MenuChoicesAndMapButtonsRunTheirCommandsADismissedMenuEndsTheCommand) {
    // The main window's position is set before the menu opens; the popup's expected coordinates
    // are for this position.
    ScreenLayout.MainWindowX = 30;
    ScreenLayout.MainWindowY = 40;
    AnswerMenu(0);
    plat::test::ClickControl(ScreenButtons.MonitoringButtons[3]);
    const auto menus = plat::test::RecordedPopupMenus();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].MenuId, 499);
    EXPECT_EQ(menus[0].X, 220);
    EXPECT_EQ(menus[0].Y, 160);
    EXPECT_EQ(menus[0].Owner, Screen());
    // A dismissed popup still ends the command like any other command.
    ExpectCommandEnded();
    EXPECT_TRUE(Commands().empty());

    // The nine map button ids 470 to 478 run commands 121 to 129, one to one and in the same
    // order.
    for (int id = 470; id <= 478; ++id) Command(id);
    EXPECT_EQ(Commands(), (std::vector<int>{121, 122, 123, 124, 125, 126, 127, 128, 129}));
    log_test::ClearRunCommands();

    CreateNewFile();
    // Parallel lists: choosing items[i] from the Stand By menu must run commands[i], so the
    // recorded commands must equal this list.
    const std::vector<int> commands{101, 102, 103, 110, 105, 106, 111, 107, 113, 109, 112, 119, 120, 108};
    const std::vector<int> items{501, 502, 503, 510, 505, 506, 511, 507, 508, 512, 513, 515, 516, 509};
    for (size_t i = 0; i < items.size(); ++i) {
        AnswerMenu(items[i]);
        // Items 501 to 503 open dialogs, so a cancel is queued for each of them.
        if (items[i] <= 503) CancelDialog();  // New Line, New Station, Comment
        AnswerOptionCommandWithoutGps(commands[i]);
        Key('M');
    }
    EXPECT_EQ(Commands(), commands);
    EXPECT_EQ(LogScreenState.UiIdle, 1);
}

}  // namespace
