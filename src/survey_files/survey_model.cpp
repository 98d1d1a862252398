/*
 * Defines the one global instance of each shared survey record declared in survey_model.h, and
 * ResetSurveyModel, which puts them all back to their built-in values. Records made only of plain
 * fields are reset by assigning a fresh default record. Records holding a mutex or atomics cannot
 * be assigned, so they are reset field by field. The reset stops the rescue copy thread before the
 * data file is closed, then closes any open serial ports.
 */
#include "survey_files/survey_model.h"

#include "survey_files/data_file_rescue.h"
#include "survey_files/data_file_guard.h"

ProgramSettingsRecord ProgramSettings;
SystemSetupRecord SystemSetup;
ArrayGeometryRecord ArrayGeometry;
GpsPortSetupRecord GpsPortSetup;
GpsWarningMaskRecord GpsWarningMask;
SurveyParametersRecord SurveyParameters;
MapDisplayOptionsRecord MapDisplayOptions;
ProfileDisplayOptionsRecord ProfileDisplayOptions;
ReadingsScaleRecord ReadingsScale;
SpeedBarRecord SpeedBar;
AudioOptionsRecord AudioOptions;
BackgroundFileOptionsRecord BackgroundFileOptions;
DataFileStateRecord DataFileState;
GpsFixRecord GpsFix;
GpsSentenceBufferRecord GpsSentenceBuffer;
GpsSentenceFormatRecord GpsSentenceFormat;
ConsoleLinesRecord ConsoleLines;
LogScreenStateRecord LogScreenState;
ScreenWindowsRecord ScreenWindows;
ScreenLayoutRecord ScreenLayout;
MapTilesRecord MapTiles;
ScreenButtonsRecord ScreenButtons;
MapViewRecord MapView;
BackgroundFilesRecord BackgroundFiles;
ProfileTraceRecord ProfileTrace;

// Console road records.
SurveyProgressRecord SurveyProgress;
SensorLayoutRecord SensorLayout;
ReadingSamplesRecord ReadingSamples;
SerialPortsRecord SerialPorts;
ReaderThreadsRecord ReaderThreads;
GdiObjectsRecord GdiObjects;
ColourScaleRecord ColourScale;

void ResetSurveyModel() {
    ProgramSettings = ProgramSettingsRecord{};
    SystemSetup = SystemSetupRecord{};
    ArrayGeometry = ArrayGeometryRecord{};
    GpsPortSetup = GpsPortSetupRecord{};
    GpsWarningMask = GpsWarningMaskRecord{};
    SurveyParameters = SurveyParametersRecord{};
    MapDisplayOptions = MapDisplayOptionsRecord{};
    ProfileDisplayOptions = ProfileDisplayOptionsRecord{};
    ReadingsScale = ReadingsScaleRecord{};
    SpeedBar = SpeedBarRecord{};
    AudioOptions = AudioOptionsRecord{};
    BackgroundFileOptions = BackgroundFileOptionsRecord{};
    EndRescueCopyThread();  // it reads and writes the files closed below
    {
        // The data file is closed and its handle invalidated under DataFileLock, which every
        // write, open, close and reopen holds. A writer therefore never meets a closed handle that
        // still looks valid.
        std::lock_guard<std::mutex> guard(DataFileState.DataFileLock);
        if (DataFileState.DataFileHandle != plat::kInvalidFile) plat::CloseFile(DataFileState.DataFileHandle);
        DataFileState.DataFileHandle = plat::kInvalidFile;
        DataFileState.DataFilePath[0] = 0;
        DataFileState.DataFileBaseName[0] = 0;
        DataFileState.ConsoleRecordTag = {};
        DataFileState.RecordStartTick = 0;
        DataFileState.RecordStarting = 0;
        DataFileState.WriteError = 0;
        DataFileState.WriteErrorShown = 0;
        DataFileState.WrittenSize = 0;
        DataFileState.LastRecord = {};
        DataFileState.FlushError = 0;
        DataFileState.WriteFailError = 0;
        DataFileState.OpenedExisting = 0;
        ForgetDataFileGuard();
    }
    GpsFix = GpsFixRecord{};
    // GPS road.
    GpsSentenceBuffer.GpsLastSentence[0] = 0;
    GpsSentenceBuffer.GpsWholeSentence[0] = 0;
    GpsSentenceBuffer.GpsSentenceTick = 0;
    GpsSentenceBuffer.GpsLineReady = 0;
    GpsSentenceBuffer.GpsMonitorText[0] = 0;
    GpsSentenceBuffer.GpsCommandText[0] = 0;
    GpsSentenceBuffer.GpsConnectionBroken = 0;
    GpsSentenceFormat = GpsSentenceFormatRecord{};
    // ConsoleLinesRecord is made of atomic arrays and cannot be assigned. Every console slot 0..8
    // is cleared here, including each line text through its first byte.
    for (int i = 0; i < kMaxConsoles; ++i) {
        ConsoleLines.ConsoleConnBreak[i] = 0;
        ConsoleLines.ConsoleBreakLogged[i] = 0;
        ConsoleLines.ConsoleLine[i][0] = 0;
        ConsoleLines.ConsoleLineTick[i] = 0;
        ConsoleLines.ConsoleLineWaitMs[i] = 0;
        ConsoleLines.ConsoleMinLineLength[i] = 0;
        ConsoleLines.ReadingValid[i] = 0;
    }
    // The supervision period and break silence go back to the 1000 ms built-in value.
    ConsoleLines.ConsoleTimeoutMs = 1000;
    SurveyProgress = SurveyProgressRecord{};
    SensorLayout = SensorLayoutRecord{};
    ReadingSamples = ReadingSamplesRecord{};
    // exchange stores kInvalidSerial and returns the previous handle in one step, so only a port
    // that was really open is closed. The invalid handle is also what ends that port's reader.
    for (auto& h : SerialPorts.ConsolePortHandle) {
        const plat::SerialHandle open = h.exchange(plat::kInvalidSerial);
        if (open != plat::kInvalidSerial) plat::CloseSerialPort(open);
    }
    const plat::SerialHandle gps = SerialPorts.GpsPortHandle.exchange(plat::kInvalidSerial);
    if (gps != plat::kInvalidSerial) plat::CloseSerialPort(gps);
    ReaderThreads.ConsoleThreadHandle = {};
    ReaderThreads.GpsThreadHandle = 0;
    // State 0 means "port not opened". Readers move between states by compare-exchange only, so
    // they leave this 0 in place.
    for (auto& state : ReaderThreads.ConsoleReaderState) state = 0;
    ReaderThreads.GpsReaderState = 0;
    ReaderThreads.GpsReaderRun = 0;
    ReaderThreads.GpsSimulatorRun = 0;
    ReaderThreads.ConsoleSimulatorRun = 0;
    ReaderThreads.SimulateConsoles = 0;
    ReaderThreads.SimulateGps = 0;
    ReaderThreads.SimulatePositions = 0;
    ReaderThreads.GpsMonitorHold = 0;
    GdiObjects = GdiObjectsRecord{};
    ColourScale = ColourScaleRecord{};
    // LogScreenState holds the atomic LoggingState, so its fields are set one by one: Monitoring,
    // UI idle, no map overflow, map hidden and no review.
    LogScreenState.LoggingState = kStateMonitoring;
    LogScreenState.UiIdle = 1;
    LogScreenState.MapOverflowState = 0;
    LogScreenState.MapShown = 0;
    LogScreenState.ReviewMode = 0;
    ScreenWindows = ScreenWindowsRecord{};
    ScreenLayout = ScreenLayoutRecord{};
    MapTiles = MapTilesRecord{};
    ScreenButtons = ScreenButtonsRecord{};
    MapView = MapViewRecord{};
    BackgroundFiles = BackgroundFilesRecord{};
    ProfileTrace = ProfileTraceRecord{};
}
