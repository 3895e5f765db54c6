// The VST 2 binary interface between a host and an effect plug-in: the records, opcodes and
// flags that cross a shared-object boundary. Written for 64-bit Linux: natural alignment,
// pointer-sized dispatcher value and result, calling convention of the platform C ABI.
// Third-party Linux VST 2 hosts and plug-ins expect exactly this layout, so every record is
// checked below against its size and field offsets.
//
// These types stay at global scope: plug-in code and hosts alike name them unqualified.
#pragma once

#include <cstddef>
#include <cstdint>

using VstInt16 = std::int16_t;
using VstInt32 = std::int32_t;
using VstInt64 = std::int64_t;
using VstIntPtr = std::intptr_t;  // dispatcher value and result: 64 bits on x86-64

// Declared ahead because the function types below take an AEffect pointer while the record itself
// stores pointers of those types.
struct AEffect;

// Host callback ("audioMaster"): the plug-in's way to ask the host.
using audioMasterCallback = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                          float opt);
using AEffectDispatcherProc = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, VstInt32 sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, VstInt32 index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, VstInt32 index);

// Four-character codes are stored with the first character in the most significant byte.
constexpr VstInt32 VstFourCharCode(char a, char b, char c, char d) {
  // Each character passes through unsigned char first, so one above 127 is not sign-extended over
  // its neighbours, and the shifts are done unsigned so that the top byte cannot overflow a signed
  // int. 'V', 's', 't', 'P' gives 0x56737450.
  return static_cast<VstInt32>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                               (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                               (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                               static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

// Compared as a number, not as text: on little-endian x86-64 the bytes lie in memory as P, t, s,
// V.
constexpr VstInt32 kEffectMagic = VstFourCharCode('V', 's', 't', 'P');

// The record a plug-in's entry point returns.
struct AEffect {
  // Four bytes of padding follow, because the dispatcher pointer needs 8-byte alignment and so
  // starts at offset 8.
  VstInt32 magic;                    // kEffectMagic
  AEffectDispatcherProc dispatcher;  // every opcode below goes through here
  AEffectProcessProc process;        // accumulating process (outputs += result)
  AEffectSetParameterProc setParameter;
  AEffectGetParameterProc getParameter;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 numInputs;
  VstInt32 numOutputs;
  // Ends at offset 60; the next field is pointer-sized and starts at 64, again after four bytes of
  // padding.
  VstInt32 flags;  // effFlags*
  VstIntPtr resvd1;
  VstIntPtr resvd2;
  VstInt32 initialDelay;  // latency in samples
  VstInt32 realQualities;
  VstInt32 offQualities;
  float ioRatio;
  // Lets the plain C function pointers above find their C++ object again: AudioEffect stores its
  // this pointer here and its static entry functions cast it back.
  void* object;  // the plug-in's own object
  void* user;    // free for the host
  VstInt32 uniqueID;
  VstInt32 version;
  AEffectProcessProc processReplacing;  // replacing process (outputs = result)
  // May be called only when effFlagsCanDoubleReplacing is set; a plug-in without 64-bit processing
  // leaves it null.
  AEffectProcessDoubleProc processDoubleReplacing;
  // Fills the record from offset 136 up to its fixed size of 192. A field added in front of it has
  // to be taken out of these bytes.
  char future[56];
};

// AEffect::flags
enum VstAEffectFlags : VstInt32 {
  // Each flag is a single bit, so they combine with | and are tested with &. An effect with an
  // editor and replacing output carries 1 + 16 = 17.
  effFlagsHasEditor = 1 << 0,
  effFlagsHasClip = 1 << 1,
  effFlagsHasVu = 1 << 2,
  effFlagsCanMono = 1 << 3,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  // Bits 6 and 7 have no name here; the explicit shift keeps this flag at 256 whatever stands
  // above it.
  effFlagsIsSynth = 1 << 8,
  effFlagsNoSoundInStop = 1 << 9,
  effFlagsExtIsAsync = 1 << 10,
  effFlagsExtHasBuffer = 1 << 11,
  effFlagsCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes (host -> plug-in).
enum AEffectOpcodes : VstInt32 {
  // Only the first value is written out and the rest count up from it, so the order is part of the
  // binary interface. Inserting or removing a line would renumber every opcode after it, and the
  // two sides would then mean different calls by the same number. The numbers in the margin help
  // to check the count.
  effOpen = 0,
  effClose,
  effSetProgram,
  effGetProgram,
  effSetProgramName,
  effGetProgramName,
  effGetParamLabel,
  effGetParamDisplay,
  effGetParamName,
  effGetVu,
  effSetSampleRate,  // 10
  effSetBlockSize,
  effMainsChanged,
  effEditGetRect,
  effEditOpen,
  effEditClose,
  effEditDraw,
  effEditMouse,
  effEditKey,
  effEditIdle,
  effEditTop,  // 20
  effEditSleep,
  effIdentify,
  effGetChunk,
  effSetChunk,
  effProcessEvents,
  effCanBeAutomated,
  effString2Parameter,
  effGetNumProgramCategories,
  effGetProgramNameIndexed,
  effCopyProgram,  // 30
  effConnectInput,
  effConnectOutput,
  effGetInputProperties,
  effGetOutputProperties,
  effGetPlugCategory,
  effGetCurrentPosition,
  effGetDestinationBuffer,
  effOfflineNotify,
  effOfflinePrepare,
  effOfflineRun,  // 40
  effProcessVarIo,
  effSetSpeakerArrangement,
  effSetBlockSizeAndSampleRate,
  effSetBypass,
  effGetEffectName,
  effGetErrorText,
  effGetVendorString,
  effGetProductString,
  effGetVendorVersion,
  effVendorSpecific,  // 50
  effCanDo,
  effGetTailSize,
  effIdle,
  effGetIcon,
  effSetViewPosition,
  effGetParameterProperties,
  effKeysRequired,
  effGetVstVersion,
  effEditKeyDown,
  effEditKeyUp,  // 60
  effSetEditKnobMode,
  effGetMidiProgramName,
  effGetCurrentMidiProgram,
  effGetMidiProgramCategory,
  effHasMidiProgramsChanged,
  effGetMidiKeyName,
  effBeginSetProgram,
  effEndSetProgram,
  effGetSpeakerArrangement,
  effShellGetNextPlugin,  // 70
  effStartProcess,
  effStopProcess,
  effSetTotalSampleToProcess,
  effSetPanLaw,
  effBeginLoadBank,
  effBeginLoadProgram,
  effSetProcessPrecision,
  effGetNumMidiInputChannels,
  effGetNumMidiOutputChannels,  // 79
};

// Host callback opcodes (plug-in -> host).
enum AudioMasterOpcodes : VstInt32 {
  // A separate number space from the dispatcher opcodes: 0 means effOpen towards the plug-in but
  // audioMasterAutomate towards the host. Here too the position in the list fixes the value.
  audioMasterAutomate = 0,  // index: parameter, opt: value
  audioMasterVersion,       // answer: host's VST version, e.g. 2400
  audioMasterCurrentId,
  audioMasterIdle,
  audioMasterPinConnected,
  // The explicit 6 skips 5, which has no name here. Without it this opcode and every later one
  // would slide down by one.
  audioMasterWantMidi = 6,  // value: filter
  audioMasterGetTime,       // value: kVst* request mask; answer: VstTimeInfo* or 0
  audioMasterProcessEvents,
  audioMasterSetTime,
  // The answer is an integer, so the tempo is scaled to keep four decimals: 120.5 beats per minute
  // travels as 1205000.
  audioMasterTempoAt,  // 10; value: sample position; answer: tempo x 10000
  audioMasterGetNumAutomatableParameters,
  audioMasterGetParameterQuantization,
  audioMasterIOChanged,
  audioMasterNeedIdle,
  audioMasterSizeWindow,
  audioMasterGetSampleRate,
  audioMasterGetBlockSize,
  audioMasterGetInputLatency,
  audioMasterGetOutputLatency,
  audioMasterGetPreviousPlug,  // 20
  audioMasterGetNextPlug,
  audioMasterWillReplaceOrAccumulate,
  audioMasterGetCurrentProcessLevel,
  audioMasterGetAutomationState,
  audioMasterOfflineStart,
  audioMasterOfflineRead,
  audioMasterOfflineWrite,
  audioMasterOfflineGetCurrentPass,
  audioMasterOfflineGetCurrentMetaPass,
  audioMasterSetOutputSampleRate,  // 30
  audioMasterGetOutputSpeakerArrangement,
  audioMasterGetVendorString,
  audioMasterGetProductString,
  audioMasterGetVendorVersion,
  audioMasterVendorSpecific,
  audioMasterSetIcon,
  audioMasterCanDo,
  audioMasterGetLanguage,
  audioMasterOpenWindow,
  audioMasterCloseWindow,  // 40
  audioMasterGetDirectory,
  audioMasterUpdateDisplay,
  audioMasterBeginEdit,
  audioMasterEndEdit,
  audioMasterOpenFileSelector,
  audioMasterCloseFileSelector,
  audioMasterEditFile,
  audioMasterGetChunkFile,
  audioMasterGetInputSpeakerArrangement,  // 49
};

// Text lengths, terminating zero included.
enum VstStringConstants : VstInt32 {
  // Since the terminator counts, a buffer of 24 holds at most 23 characters of text.
  kVstMaxProgNameLen = 24,
  kVstMaxParamStrLen = 8,
  kVstMaxVendorStrLen = 64,
  kVstMaxProductStrLen = 64,
  kVstMaxEffectNameLen = 32,
  kVstMaxNameLen = 64,
  kVstMaxLabelLen = 64,
  kVstMaxShortLabelLen = 8,
  kVstMaxCategLabelLen = 24,
  kVstMaxFileNameLen = 100,
};

// Editor rectangle (effEditGetRect hands out a pointer to one).
struct ERect {
  // The order is top, left, bottom, right, not x, y, width, height. The size comes from
  // differences: {0, 0, 300, 400} is 400 wide and 300 high. With 16-bit fields no edge can lie
  // beyond 32767.
  VstInt16 top;
  VstInt16 left;
  VstInt16 bottom;
  VstInt16 right;
};

// Events (effProcessEvents, audioMasterProcessEvents).
enum VstEventTypes : VstInt32 {
  // The value goes into the type field of an event and tells the receiver which record the pointer
  // really addresses.
  kVstMidiType = 1,
  kVstAudioType,
  kVstVideoType,
  kVstParameterType,
  kVstTriggerType,
  kVstSysExType,
};

// The general form of an event. Its first four fields are shared by the MIDI and sysex records, so
// a receiver reads type through this record and only then casts to the specific one.
struct VstEvent {
  VstInt32 type;
  VstInt32 byteSize;  // size of the record after these first two fields
  // Offset in sample frames from the start of the current block, which lets events fall inside a
  // block rather than on its edge.
  VstInt32 deltaFrames;
  VstInt32 flags;
  char data[16];
};

// A header followed by an array of pointers, whose real length is numEvents and not the declared
// 2. For n events the record takes 16 + 8 * n bytes, so five need 56, while sizeof always says 32.
// Copying it by sizeof would lose every pointer after the second.
struct VstEvents {
  VstInt32 numEvents;
  // Starts at offset 8, after four bytes of padding, and so puts the pointer array at 16.
  VstIntPtr reserved;
  VstEvent* events[2];  // really numEvents entries; hosts allocate the record larger
};

enum VstMidiEventFlags : VstInt32 { kVstMidiEventIsRealtime = 1 << 0 };

// Has the same 32 bytes as VstEvent: the fields from noteLength to reserved2 lie where the general
// record has its 16 data bytes.
struct VstMidiEvent {
  VstInt32 type;      // kVstMidiType
  VstInt32 byteSize;  // sizeof(VstMidiEvent)
  VstInt32 deltaFrames;
  VstInt32 flags;
  VstInt32 noteLength;
  VstInt32 noteOffset;
  // Plain char is signed on x86-64, so a status byte of 0x90 reads as -112. Mask with 0xFF before
  // comparing or shifting.
  char midiData[4];  // status, data1, data2, 0
  char detune;
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};

// Larger than VstEvent, 48 bytes against 32, because the message itself is not stored inside but
// reached through a pointer. Copying such an event as a VstEvent would cut that pointer off.
struct VstMidiSysexEvent {
  VstInt32 type;  // kVstSysExType
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  // Length in bytes of the data at sysexDump. The data may contain zeros, so its end cannot be
  // found by searching for one.
  VstInt32 dumpBytes;
  VstIntPtr resvd1;
  char* sysexDump;
  VstIntPtr resvd2;
};

// Transport and tempo (audioMasterGetTime).
enum VstTimeInfoFlags : VstInt32 {
  // Bits 0 to 3 report the transport, bits 6 and 7 automation, and bits 8 to 15 say which fields
  // of VstTimeInfo are filled in.
  kVstTransportChanged = 1,
  kVstTransportPlaying = 1 << 1,
  kVstTransportCycleActive = 1 << 2,
  kVstTransportRecording = 1 << 3,
  kVstAutomationWriting = 1 << 6,
  kVstAutomationReading = 1 << 7,
  // From here on, a cleared bit means that the matching field holds nothing usable. The same bits
  // form the request mask of audioMasterGetTime: asking for position and tempo is 512 + 1024 =
  // 1536.
  kVstNanosValid = 1 << 8,
  kVstPpqPosValid = 1 << 9,
  kVstTempoValid = 1 << 10,
  kVstBarsValid = 1 << 11,
  kVstCyclePosValid = 1 << 12,
  kVstTimeSigValid = 1 << 13,
  kVstSmpteValid = 1 << 14,
  kVstClockValid = 1 << 15,
};

// Eight doubles come first and six 32-bit integers after them, 64 + 24 = 88 bytes, so no padding
// is needed anywhere. samplePos and sampleRate have no validity bit; the other positions and the
// tempo must be checked against flags before use.
struct VstTimeInfo {
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  // A double, since positions fall between beats: at 120 beats per minute, half a second is 1.0
  // and a quarter of a second is 0.5.
  double ppqPos;  // position in quarter notes
  double tempo;   // beats per minute
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  VstInt32 timeSigNumerator;
  VstInt32 timeSigDenominator;
  VstInt32 smpteOffset;
  VstInt32 smpteFrameRate;
  VstInt32 samplesToNextClock;
  VstInt32 flags;  // VstTimeInfoFlags
};

// Plug-in categories (effGetPlugCategory).
enum VstPlugCategory : VstInt32 {
  // The numbers are exchanged as the answer to effGetPlugCategory, so a new category can only be
  // appended. An unhandled opcode answered with 0 reads as unknown.
  kPlugCategUnknown = 0,
  kPlugCategEffect,
  kPlugCategSynth,
  kPlugCategAnalysis,
  kPlugCategMastering,
  kPlugCategSpacializer,
  kPlugCategRoomFx,
  kPlugSurroundFx,
  kPlugCategRestoration,
  kPlugCategOfflineProcess,
  kPlugCategShell,
  kPlugCategGenerator,
};

// Input and output pins (effGetInputProperties, effGetOutputProperties).
enum VstPinPropertiesFlags : VstInt32 {
  kVstPinIsActive = 1 << 0,
  kVstPinIsStereo = 1 << 1,
  kVstPinUseSpeaker = 1 << 2,
};

// The text sizes are part of the layout: 64 + 4 + 4 + 8 + 48 gives 128 bytes. Changing one of the
// length constants would therefore move the fields behind it.
struct VstPinProperties {
  char label[kVstMaxLabelLen];
  VstInt32 flags;
  VstInt32 arrangementType;
  char shortLabel[kVstMaxShortLabelLen];
  char future[48];
};

// Parameter details (effGetParameterProperties).
enum VstParameterFlags : VstInt32 {
  // The step flags tell which of the step and range fields in VstParameterProperties carry a
  // value; the two display flags do the same for the index and the category fields.
  kVstParameterIsSwitch = 1 << 0,
  kVstParameterUsesIntegerMinMax = 1 << 1,
  kVstParameterUsesFloatStep = 1 << 2,
  kVstParameterUsesIntStep = 1 << 3,
  kVstParameterSupportsDisplayIndex = 1 << 4,
  kVstParameterSupportsDisplayCategory = 1 << 5,
  kVstParameterCanRamp = 1 << 6,
};

// Mixed field sizes still leave no gaps: three floats end at 12, the label at 76, five integers at
// 96, the short label at 104, four 16-bit fields at 112, the category label at 136 and the spare
// bytes at 152.
struct VstParameterProperties {
  float stepFloat;
  float smallStepFloat;
  float largeStepFloat;
  char label[kVstMaxLabelLen];
  VstInt32 flags;
  VstInt32 minInteger;
  VstInt32 maxInteger;
  VstInt32 stepInteger;
  VstInt32 largeStepInteger;
  char shortLabel[kVstMaxShortLabelLen];
  VstInt16 displayIndex;
  VstInt16 category;
  VstInt16 numParametersInCategory;
  VstInt16 reserved;
  char categoryLabel[kVstMaxCategLabelLen];
  char future[16];
};

// File selection through the host (audioMasterOpenFileSelector).
struct VstFileType {
  // Only character arrays, so the record has alignment 1 and its size is the plain sum: 128 + 3 *
  // 8 + 2 * 128 = 408.
  char name[128];
  char macType[8];
  char dosType[8];
  char unixType[8];
  char mimeType1[128];
  char mimeType2[128];
};

enum VstFileSelectCommand : VstInt32 {
  kVstFileLoad = 0,
  kVstFileSave,
  kVstMultipleFilesLoad,
  kVstDirectorySelect,
};

enum VstFileSelectType : VstInt32 { kVstFileType = 0 };

// Passed by pointer in both directions: the plug-in fills in the request and the host writes its
// answer into the return fields. Pointers and 32-bit counts alternate near the end, which makes
// padding appear there.
struct VstFileSelect {
  VstInt32 command;  // VstFileSelectCommand
  VstInt32 type;     // VstFileSelectType
  VstInt32 macCreator;
  VstInt32 nbFileTypes;
  // Points to an array of nbFileTypes records.
  VstFileType* fileTypes;
  char title[1024];
  char* initialPath;
  char* returnPath;  // caller's buffer, or 0 to let the host allocate
  // Followed by four bytes of padding, as is nbReturnPath below, since a pointer-sized field comes
  // next each time.
  VstInt32 sizeReturnPath;
  char** returnMultiplePaths;
  VstInt32 nbReturnPath;
  VstIntPtr reserved;
  char future[116];
};

// The layout contract, checked wherever this header is used.
static_assert(sizeof(void*) == 8, "this interface is laid out for 64-bit hosts and plug-ins");
// Pointers travel through the integer result, as in the answer to audioMasterGetTime, so it must
// be wide enough to hold one.
static_assert(sizeof(VstIntPtr) == sizeof(void*));

// Offsets are checked as well as the size, because two swapped fields of equal size would leave
// the size unchanged and still break the other side.
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(AEffect) == 192);

static_assert(sizeof(ERect) == 8 && offsetof(ERect, left) == 2 && offsetof(ERect, right) == 6);

static_assert(sizeof(VstEvent) == 32 && offsetof(VstEvent, data) == 16);
static_assert(offsetof(VstEvents, reserved) == 8 && offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstEvents) == 32);
// Equality with the size of VstEvent is what allows both kinds to be stored in slots of 32 bytes.
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, noteLength) == 16 && offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28 && offsetof(VstMidiEvent, reserved2) == 31);
static_assert(sizeof(VstMidiSysexEvent) == 48 && offsetof(VstMidiSysexEvent, sysexDump) == 32);

static_assert(offsetof(VstTimeInfo, ppqPos) == 24 && offsetof(VstTimeInfo, tempo) == 32);
static_assert(offsetof(VstTimeInfo, cycleEndPos) == 56);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80);
static_assert(offsetof(VstTimeInfo, flags) == 84 && sizeof(VstTimeInfo) == 88);

static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, shortLabel) == 72 && sizeof(VstPinProperties) == 128);

static_assert(offsetof(VstParameterProperties, label) == 12);
static_assert(offsetof(VstParameterProperties, flags) == 76);
static_assert(offsetof(VstParameterProperties, shortLabel) == 96);
static_assert(offsetof(VstParameterProperties, displayIndex) == 104);
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112);
static_assert(sizeof(VstParameterProperties) == 152);

static_assert(sizeof(VstFileType) == 408 && offsetof(VstFileType, mimeType1) == 152);
static_assert(offsetof(VstFileSelect, fileTypes) == 16 && offsetof(VstFileSelect, title) == 24);
static_assert(offsetof(VstFileSelect, initialPath) == 1048);
static_assert(offsetof(VstFileSelect, returnPath) == 1056);
static_assert(offsetof(VstFileSelect, sizeReturnPath) == 1064);
static_assert(offsetof(VstFileSelect, returnMultiplePaths) == 1072);
static_assert(offsetof(VstFileSelect, nbReturnPath) == 1080);
static_assert(offsetof(VstFileSelect, reserved) == 1088);
// 1096 + 116 is 1212; the last four bytes are tail padding that rounds the record up to a multiple
// of 8.
static_assert(offsetof(VstFileSelect, future) == 1096 && sizeof(VstFileSelect) == 1216);
