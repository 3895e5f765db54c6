/*
 * Tests of the effect base classes, driven the way a host drives them: opcodes go through the
 * function pointers of the AEffect record, and recordingHost takes the place of the host callback.
 * That callback has no context of its own, so the fixture publishes its log through hostLog, and
 * tests read back what was sent or preset the answer. Each test gets a fresh heap-allocated
 * effect. Sending effClose deletes that effect, so a test that does so also sets closed to keep
 * TearDown from deleting it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/vst/aeff_editor.h"
#include "platform/vst/audio_effect_x.h"

namespace {

struct HostLog {
  struct Call {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
    // Parameter 0 as read from inside the callback, which lets a test prove that a value was
    // stored before the host heard of it.
    float parameterWhenCalled;
  };
  std::vector<Call> calls;
  // Returned for each opcode until a test changes it; pointers are passed as integers.
  VstIntPtr answer = 0;
};

HostLog* hostLog = nullptr;

// Four programs and two parameters, of which only parameter 0 keeps its value; parameter 1 always
// reads 0.
class TestEffect : public AudioEffectX {
 public:
  explicit TestEffect(audioMasterCallback host) : AudioEffectX(host, 4, 2) {}
  // The flag normally points at the object's own ignored_, so tests that do not watch destruction
  // need no setup.
  ~TestEffect() override { *destroyed = true; }
  void setParameter(VstInt32 index, float value) override {
    if (index == 0) value_ = value;
  }
  float getParameter(VstInt32 index) override { return index == 0 ? value_ : 0.0f; }
  void getParameterName(VstInt32, char* text) override { std::strcpy(text, "Value"); }
  void resume() override { ++resumes; }
  void suspend() override { ++suspends; }
  // Stores the number without a range check, so whatever the bank test sees refused was refused by
  // the dispatcher.
  void setProgram(VstInt32 program) override { curProgram = program; }

  bool* destroyed = &ignored_;
  int resumes = 0;
  int suspends = 0;

 private:
  bool ignored_ = false;
  float value_ = 0.0f;
};

VstIntPtr recordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*, float opt) {
  // Reads through the record, as a real host would; -1 marks a call that came without an effect.
  const float parameter = effect != nullptr ? effect->getParameter(effect, 0) : -1.0f;
  hostLog->calls.push_back({opcode, index, value, opt, parameter});
  return hostLog->answer;
}

class AudioEffectTest : public ::testing::Test {
 protected:
  // The effect is a member initialiser and is built before this body runs, so its constructor must
  // not call the host: hostLog is still null then.
  AudioEffectTest() { hostLog = &log; }
  ~AudioEffectTest() override { hostLog = nullptr; }

  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) {
    AEffect* e = effect->getAeffect();
    // Goes through the record's pointer instead of the virtual function, so the static entry point
    // is tested too.
    return e->dispatcher(e, opcode, index, value, ptr, opt);
  }

  HostLog log;
  TestEffect* effect = new TestEffect(recordingHost);
  bool closed = false;

  void TearDown() override {
    // Runs before the fixture's destructor clears hostLog, so host calls made while the effect is
    // destroyed still find the log.
    if (!closed) delete effect;
  }
};

TEST_F(AudioEffectTest, RecordDescribesTheEffect) {
  effect->setNumInputs(2);
  effect->setNumOutputs(1);
  effect->setUniqueID(VstFourCharCode('A', 'b', 'c', 'd'));
  effect->setUniqueID(VstFourCharCode('W', 'x', 'y', 'z'));
  effect->canProcessReplacing();
  effect->canMono();
  effect->hasVu();
  effect->programsAreChunks();
  effect->setInitialDelay(9);
  // Points at the live record, not a copy, so the later canMono(false) shows up through the same
  // pointer.
  const AEffect* e = effect->getAeffect();
  EXPECT_EQ(e->magic, kEffectMagic);
  EXPECT_EQ(e->object, effect);
  EXPECT_EQ(e->numPrograms, 4);
  EXPECT_EQ(e->numParams, 2);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 1);
  EXPECT_EQ(e->uniqueID, 0x5778797A);  // last call wins, first character most significant
  // Compares the whole word, so a stray editor or synth flag would fail here as well.
  EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsCanMono | effFlagsHasVu | effFlagsProgramChunks);
  EXPECT_EQ(e->initialDelay, 9);
  effect->canMono(false);
  EXPECT_EQ(e->flags & effFlagsCanMono, 0);

  EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategUnknown);
  effect->isSynth();
  EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategSynth);
  EXPECT_EQ(dispatch(effGetVstVersion), 2400);
  // Every parameter, and only those, can be automated.
  EXPECT_EQ(dispatch(effCanBeAutomated, 0), 1);
  EXPECT_EQ(dispatch(effCanBeAutomated, 1), 1);
  // With two parameters, index 2 is the first one past the end.
  EXPECT_EQ(dispatch(effCanBeAutomated, 2), 0);
  EXPECT_EQ(dispatch(effCanBeAutomated, -1), 0);
}

TEST_F(AudioEffectTest, ProgramChangesOnlyWithinTheBank) {
  // The rows run in order on one effect, and expected is the program left after the request: 4 is
  // one past the bank and leaves 2 in place. The last request needs more than 32 bits and must
  // leave 3.
  const struct {
    VstIntPtr requested;
    VstIntPtr expected;
  } cases[] = {{2, 2}, {4, 2}, {-1, 2}, {0, 0}, {3, 3}, {1000000000000LL, 3}};
  for (const auto& c : cases) {
    dispatch(effSetProgram, 0, c.requested);
    EXPECT_EQ(dispatch(effGetProgram), c.expected) << c.requested;
  }
}

TEST_F(AudioEffectTest, HostSettingsReachTheEffect) {
  EXPECT_EQ(effect->getSampleRate(), 44100.0f);
  dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  dispatch(effSetBlockSize, 0, 2205);
  EXPECT_EQ(effect->getSampleRate(), 48000.0f);
  EXPECT_EQ(effect->getBlockSize(), 2205);
  dispatch(effMainsChanged, 0, 1);
  dispatch(effMainsChanged, 0, 0);
  dispatch(effMainsChanged, 0, 1);
  // On, off, on: two resumes and one suspend.
  EXPECT_EQ(effect->resumes, 2);
  EXPECT_EQ(effect->suspends, 1);
  EXPECT_EQ(dispatch(effIdentify), VstFourCharCode('N', 'v', 'E', 'f'));
}

TEST_F(AudioEffectTest, EntryPointsReachTheObject) {
  AEffect* e = effect->getAeffect();
  e->setParameter(e, 0, 0.75f);
  // 0.75 has an exact binary form, so the comparison needs no tolerance.
  EXPECT_EQ(e->getParameter(e, 0), 0.75f);
  char name[64] = {};
  dispatch(effGetParamName, 0, 0, name);
  EXPECT_STREQ(name, "Value");
}

TEST_F(AudioEffectTest, TextOpcodesWithoutABufferAreIgnored) {
  // TestEffect's getParameterName copies into its buffer unchecked, so the dispatcher has to stop
  // the null before the virtual call.
  for (VstInt32 opcode : {effGetParamName, effGetParamDisplay, effGetParamLabel, effGetProgramName, effSetProgramName,
                          effGetEffectName, effCanDo, effProcessEvents, effGetInputProperties,
                          effGetParameterProperties, effGetProgramNameIndexed, effGetChunk})
    EXPECT_EQ(dispatch(opcode, 0, 0, nullptr), 0) << opcode;
}

TEST_F(AudioEffectTest, CloseDeletesTheEffect) {
  bool destroyed = false;
  // Redirected to a local, because the effect's own flag is gone once effClose has deleted the
  // object.
  effect->destroyed = &destroyed;
  EXPECT_EQ(dispatch(effClose), 1);
  closed = true;
  EXPECT_TRUE(destroyed);
}

TEST_F(AudioEffectTest, AutomationSetsTheParameterBeforeTellingTheHost) {
  effect->setParameterAutomated(0, 0.25f);
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].opcode, audioMasterAutomate);
  EXPECT_EQ(log.calls[0].index, 0);
  EXPECT_EQ(log.calls[0].opt, 0.25f);
  // Would read 0 if the host were told before the parameter was set.
  EXPECT_EQ(log.calls[0].parameterWhenCalled, 0.25f);
}

TEST_F(AudioEffectTest, HostQueriesSendTheirOpcodes) {
  VstTimeInfo time{};
  log.answer = reinterpret_cast<VstIntPtr>(&time);
  EXPECT_EQ(effect->getTimeInfo(kVstPpqPosValid | kVstBarsValid), &time);
  // 120 beats per minute times 10000.
  log.answer = 1200000;
  EXPECT_EQ(effect->tempoAt(512), 1200000);
  effect->wantEvents();
  log.answer = 1;
  EXPECT_TRUE(effect->beginEdit(3));
  EXPECT_TRUE(effect->endEdit(3));
  log.answer = 48000;
  EXPECT_EQ(effect->updateSampleRate(), 48000.0f);
  log.answer = 0;
  EXPECT_EQ(effect->updateSampleRate(), 48000.0f);  // no answer keeps the rate

  // One row per host call above, in order. The two time-info bits combine to 2560, and
  // updateSampleRate asks the host each time, hence two equal rows at the end.
  const struct {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
  } expected[] = {{audioMasterGetTime, 0, 2560},   {audioMasterTempoAt, 0, 512}, {audioMasterWantMidi, 0, 1},
                  {audioMasterBeginEdit, 3, 0},    {audioMasterEndEdit, 3, 0},   {audioMasterGetSampleRate, 0, 0},
                  {audioMasterGetSampleRate, 0, 0}};
  // Stops the test on a mismatch, since the loop indexes log.calls by the length of expected.
  ASSERT_EQ(log.calls.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(log.calls[i].opcode, expected[i].opcode) << i;
    EXPECT_EQ(log.calls[i].index, expected[i].index) << i;
    EXPECT_EQ(log.calls[i].value, expected[i].value) << i;
  }
}

TEST(AudioEffectWithoutHost, HostQueriesAnswerNothing) {
  // Lives on the stack, so effClose must not be sent to it.
  AudioEffectX effect(nullptr, 1, 1);
  EXPECT_EQ(effect.getTimeInfo(kVstTempoValid), nullptr);
  EXPECT_EQ(effect.tempoAt(0), 0);
  effect.setParameterAutomated(0, 1.0f);  // must not call through a null callback
}

// Registers itself with the effect through the AEffEditor constructor. The return values 42, 5 and
// 6 differ so that each can be recognised after its trip through the dispatcher.
class RecordingEditor : public AEffEditor {
 public:
  RecordingEditor(AudioEffect* effect, bool* destroyed) : AEffEditor(effect), destroyed_(destroyed) {}
  ~RecordingEditor() override { *destroyed_ = true; }
  bool getRect(ERect** rect) override {
    *rect = &rect_;
    return true;
  }
  VstIntPtr open(void* parent) override {
    // The base class keeps the parent window that getSystemWindow returns later.
    AEffEditor::open(parent);
    return 42;
  }
  void update() override { ++updates; }
  VstInt32 mouse(VstInt32 x, VstIntPtr y) override {
    mouseX = x;
    mouseY = y;
    return 5;
  }
  VstInt32 key(VstIntPtr code) override {
    keyCode = code;
    return 6;
  }
  void draw(ERect* area) override { drawn = area; }
  void top() override { ++tops; }
  void sleep() override { ++sleeps; }

  int updates = 0, tops = 0, sleeps = 0;
  VstInt32 mouseX = 0;
  VstIntPtr mouseY = 0, keyCode = 0;
  ERect* drawn = nullptr;
  ERect rect_{0, 0, 330, 500};

 private:
  bool* destroyed_;
};

TEST_F(AudioEffectTest, EditorOpcodesWithoutAnEditorAnswerZero) {
  // A non-null value that is no real address; it is never dereferenced.
  ERect* rect = reinterpret_cast<ERect*>(1);
  EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 0);
  EXPECT_EQ(dispatch(effEditOpen), 0);
  EXPECT_EQ(effect->getAeffect()->flags & effFlagsHasEditor, 0);
}

TEST_F(AudioEffectTest, EditorOpcodesReachTheEditor) {
  bool editorDestroyed = false;
  // Has to come from new, because the effect deletes its editor.
  auto* editor = new RecordingEditor(effect, &editorDestroyed);
  EXPECT_NE(effect->getAeffect()->flags & effFlagsHasEditor, 0);

  ERect* rect = nullptr;
  EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_EQ(rect, &editor->rect_);
  // Any distinct address serves as a window handle here, as it is only stored and compared.
  int parentWindow = 0;
  EXPECT_EQ(dispatch(effEditOpen, 0, 0, &parentWindow), 42);
  EXPECT_EQ(editor->getSystemWindow(), &parentWindow);

  // An idle with nothing posted leaves the editor alone. After postUpdate the first idle uses up
  // the request, so the second adds nothing and the count stays at 1.
  dispatch(effEditIdle);
  EXPECT_EQ(editor->updates, 0);
  editor->postUpdate();
  dispatch(effEditIdle);
  dispatch(effEditIdle);
  EXPECT_EQ(editor->updates, 1);  // one update per postUpdate

  // The x position travels in index and y in value.
  EXPECT_EQ(dispatch(effEditMouse, 12, 34), 5);
  EXPECT_EQ(editor->mouseX, 12);
  EXPECT_EQ(editor->mouseY, 34);
  // The key code travels in value; a code wider than one byte shows that it arrives whole.
  EXPECT_EQ(dispatch(effEditKey, 0, 0x7B1C), 6);
  EXPECT_EQ(editor->keyCode, 0x7B1C);
  ERect area{};
  dispatch(effEditDraw, 0, 0, &area);
  EXPECT_EQ(editor->drawn, &area);
  dispatch(effEditTop);
  dispatch(effEditSleep);
  EXPECT_EQ(editor->tops, 1);
  EXPECT_EQ(editor->sleeps, 1);

  dispatch(effEditClose);
  EXPECT_EQ(editor->getSystemWindow(), nullptr);
  EXPECT_EQ(dispatch(effClose), 1);
  closed = true;
  EXPECT_TRUE(editorDestroyed);  // the effect owns its editor
}

}  // namespace
