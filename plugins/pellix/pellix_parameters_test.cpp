// Host parameters, display texts, programs and the editor channel of the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "plugins/pellix/pellix_test_host.h"

namespace pellix {
namespace {

using test::TestHost;

std::string Display(PellixEngine& engine, int index) {
  char text[64] = "junk";
  engine.GetParameterDisplay(index, text);
  return text;
}

TEST(PellixParameters, NamesAndDisplayTexts) {
  TestHost host;
  PellixEngine& engine = *host.engine;
  char text[64];
  struct Name {
    int index;
    const char* name;
  };
  for (const Name n : {Name{0, "X-offset 1"},
                       {7, "Y-offset 4"},
                       {26, "X-rate 3"},
                       {39, "PanSpread 4"},
                       {41, "shape X2"},
                       {55, "LEVEL 4"},
                       {58, "series 3"},
                       {59, "phase invert"},
                       {63, "EnvDepth 4"},
                       {64, "xfade type"},
                       {65, "wet/dry"},
                       {69, "FX 4"},
                       {70, "cycle"},
                       {71, "Id error!"},
                       {-1, "Id error!"}}) {
    engine.GetParameterName(n.index, text);
    EXPECT_STREQ(text, n.name) << n.index;
  }
  engine.GetParameterLabel(3, text);
  EXPECT_STREQ(text, " ");
  engine.GetParameterLabel(80, text);
  EXPECT_STREQ(text, "Id error");

  struct Shown {
    int index;
    float value;
    const char* text;
  };
  const Shown cases[] = {
      {0, 0.5f, "0.000"},    {0, 0.0f, "-1.000"},   {0, 1.0f, "1.000"},         {13, 0.75f, "0.500"},
      {37, 0.25f, "-0.500"}, {62, 0.0f, "-1.000"},  {24, 0.0f, "1x "},          {24, 1.0f, "128 dot"},
      {30, 0.076f, "1x "},   {30, 0.077f, "2 dot"}, {33, 0.5f, "8x"},           {40, 0.0f, "sine"},
      {40, 0.8f, "rand1"},   {44, 0.999f, "rand1"}, {48, 1.0f, "rand2"},        {45, 0.2f, "tri"},
      {46, 0.6f, "cosine"},  {52, 0.7f, "0.700"},   {65, 0.25f, "0.250"},       {56, 0.3f, "on"},
      {57, 0.01f, "off"},    {59, 0.011f, "on"},    {64, 0.01f, "Equal Power"}, {64, 0.02f, "Overlap"},
      {66, 3.0f, " "},       {70, 5.0f, " "},       {71, 0.0f, "Id error!"},    {-3, 0.0f, "Id error!"},
  };
  for (const Shown& c : cases) {
    engine.SetParameter(c.index, c.value);
    EXPECT_EQ(Display(engine, c.index), c.text) << c.index << " at " << c.value;
  }
  // Null texts are left alone rather than written through.
  engine.GetParameterName(0, nullptr);
  engine.GetParameterDisplay(0, nullptr);
}

TEST(PellixParameters, RecordSlotsFollowTheRecordOrder) {
  TestHost host;
  PellixEngine& engine = *host.engine;
  for (int index = 0; index < 66; ++index) engine.SetParameter(index, (index + 1) / 100.0f);
  for (int index = 66; index < 70; ++index) engine.SetParameter(index, float(index - 60));
  engine.SetParameter(70, 11.0f);
  const PellixProgram& record = engine.Program(engine.CurrentProgram());
  for (int index = 0; index < 64; ++index) EXPECT_FLOAT_EQ(record.slot[index], (index + 1) / 100.0f);
  EXPECT_FLOAT_EQ(record.slot[64], 6.0f);   // FX 1
  EXPECT_FLOAT_EQ(record.slot[67], 9.0f);   // FX 4
  EXPECT_FLOAT_EQ(record.slot[68], 11.0f);  // cycle
  EXPECT_FLOAT_EQ(record.slot[69], 0.66f);  // wet/dry
  EXPECT_FLOAT_EQ(record.slot[70], 0.65f);  // xfade type
  EXPECT_FLOAT_EQ(engine.GetParameter(64), 0.65f);
  EXPECT_FLOAT_EQ(engine.GetParameter(70), 11.0f);
  EXPECT_EQ(engine.CycleBars(), 16);
  EXPECT_EQ(engine.GetParameter(71), 0.0f);
  EXPECT_EQ(engine.GetParameter(-1), 0.0f);
}

TEST(PellixParameters, FxTypeKeepsItsValueAndUsesTheWholeType) {
  TestHost host;
  PellixEngine& engine = *host.engine;
  engine.SetParameter(66, 3.7f);
  EXPECT_EQ(engine.FxType(0), 3);
  EXPECT_FLOAT_EQ(engine.GetParameter(66), 3.7f);
  EXPECT_FLOAT_EQ(engine.GetParameter(100), 3.0f);  // the editor sees the type
  // Reloading the program stores the truncated type back for unit 1.
  engine.SetProgram(engine.CurrentProgram());
  EXPECT_FLOAT_EQ(engine.GetParameter(66), 3.0f);
}

// Values outside the ranges that index tables are clamped where they are stored.
TEST(PellixParameters, OutOfRangeValuesAndIndicesAreClamped) {
  TestHost host;
  PellixEngine& engine = *host.engine;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    int index;
    float value;
    float stored;
  };
  const Case cases[] = {
      {66, -5.0f, 0.0f},  {67, nan, 0.0f},   {68, 40.0f, 16.0f}, {69, 16.5f, 16.0f},
      {70, 99.0f, 17.0f}, {70, -1.0f, 0.0f}, {70, nan, 0.0f},    {24, 7.0f, 1.0f},
      {40, -2.0f, 0.0f},  {52, nan, 0.0f},   {65, 1.5f, 1.0f},
  };
  for (const Case& c : cases) {
    engine.SetParameter(c.index, c.value);
    EXPECT_EQ(engine.GetParameter(c.index), c.stored) << c.index << " " << c.value;
  }
  engine.SetParameter(70, 99.0f);
  EXPECT_EQ(engine.CycleBars(), 256);
  EXPECT_EQ(engine.FxType(2), 16);

  // Negative and unknown indices store nothing.
  const PellixProgram before = engine.Program(0);
  for (const int index : {-1, -1000, 71, 122, 139, 153, 100000}) engine.SetParameter(index, 0.25f);
  EXPECT_EQ(std::memcmp(&before, &engine.Program(0), sizeof before), 0);

  // Unit selection lands on one of the four units whatever the value.
  struct Select {
    float value;
    int unit;
  };
  for (const Select s : {Select{1.0f, 3}, {5.0f, 3}, {-1.0f, 0}, {nan, 0}, {1.0f / 3.0f, 1}, {2.0f / 3.0f, 2}}) {
    engine.SetParameter(77, s.value);
    EXPECT_EQ(engine.SelectedUnit(), s.unit) << s.value;
  }
  engine.SetParameter(77, 1.0f);
  EXPECT_FLOAT_EQ(engine.GetParameter(77), 0.9999f);
}

TEST(PellixPrograms, ConstructionLoadsProgramZero) {
  TestHost host;
  PellixEngine& engine = *host.engine;
  char name[32];
  engine.GetProgramName(name);
  EXPECT_STREQ(name, "Pellix One");
  EXPECT_EQ(engine.CurrentProgram(), 0);
  EXPECT_EQ(engine.CycleBars(), 4);
  for (int unit = 0; unit < 4; ++unit) EXPECT_EQ(engine.FxType(unit), 1);
  EXPECT_FLOAT_EQ(engine.GetParameter(0), 0.375f);
  EXPECT_FLOAT_EQ(engine.GetParameter(37), 1.0f);
}

TEST(PellixPrograms, SwitchingKeepsEditsAndSelectsUnitOne) {
  TestHost host;
  PellixEngine& engine = *host.engine;
  engine.SetParameter(5, 0.9f);
  engine.SetProgram(53);
  EXPECT_EQ(engine.FxType(0), 15);
  EXPECT_EQ(engine.FxType(3), 11);
  EXPECT_EQ(engine.CycleBars(), 1);
  EXPECT_FLOAT_EQ(engine.GetParameter(64), 0.0f);
  engine.SetProgram(0);
  EXPECT_FLOAT_EQ(engine.GetParameter(5), 0.9f);  // edits live until unload

  // Out of range: nothing changes but unit 1 is selected and its view re-sent.
  engine.SetParameter(77, 1.0f);
  host.editorNotices.clear();
  for (const int program : {54, -1}) {
    engine.SetProgram(program);
    EXPECT_EQ(engine.CurrentProgram(), 0);
    EXPECT_EQ(engine.SelectedUnit(), 0);
  }
  ASSERT_FALSE(host.editorNotices.empty());
  EXPECT_EQ(host.editorNotices.front().first, 78);
}

TEST(PellixPrograms, NamesAreBounded) {
  TestHost host;
  PellixEngine& engine = *host.engine;
  engine.SetProgramName("a name far longer than the twenty-three characters a record holds");
  char name[64];
  engine.GetProgramName(name);
  EXPECT_STREQ(name, "a name far longer than ");
  EXPECT_TRUE(engine.GetProgramNameIndexed(53, name));
  EXPECT_STREQ(name, "Hot Bacon");
  EXPECT_FALSE(engine.GetProgramNameIndexed(54, name));
  EXPECT_FALSE(engine.GetProgramNameIndexed(-1, name));
  EXPECT_FALSE(engine.GetProgramNameIndexed(0, nullptr));
}

TEST(PellixChannel, HostChangesReachTheEditorThroughTheUnitViewAndMirrors) {
  TestHost host;
  host.editor = true;
  PellixEngine& engine = *host.engine;
  engine.SetParameter(77, 0.0f);  // unit 1
  host.editorNotices.clear();
  host.postUpdates = 0;
  engine.SetParameter(26, 0.4f);  // X-rate 3: not the selected unit
  EXPECT_TRUE(host.editorNotices.empty());
  EXPECT_EQ(host.postUpdates, 1);
  engine.SetParameter(24, 0.4f);  // X-rate 1
  engine.SetParameter(54, 0.3f);  // LEVEL 3, always mirrored
  engine.SetParameter(66, 2.5f);  // FX 1, sent untruncated
  engine.SetParameter(65, 0.2f);  // wet/dry
  engine.SetParameter(-4, 0.2f);  // nothing stored, the editor still refreshes
  const std::vector<std::pair<int, float>> expected = {{78, 0.4f}, {86, 0.3f}, {100, 2.5f}, {73, 0.2f}};
  EXPECT_EQ(host.editorNotices, expected);
  EXPECT_EQ(host.postUpdates, 6);
  // The channel index writes the same slot as the host index.
  engine.SetParameter(88, 0.8f);
  EXPECT_FLOAT_EQ(engine.GetParameter(0), 0.8f);
  EXPECT_TRUE(host.automation.empty());
  engine.SetParameter(116, 0.6f);
  const std::vector<std::pair<int, float>> automated = {{0, 0.6f}};
  EXPECT_EQ(host.automation, automated);
}

TEST(PellixChannel, SelectSendsTheUnitViewAndCopyUsesThePreviousUnit) {
  TestHost host;
  PellixEngine& engine = *host.engine;
  engine.SetParameter(77, 1.0f / 3.0f);
  host.editorNotices.clear();
  engine.SetParameter(77, 2.0f / 3.0f);
  std::vector<int> order;
  for (const auto& notice : host.editorNotices) order.push_back(notice.first);
  EXPECT_EQ(order, (std::vector<int>{78, 79, 80, 81, 82, 94, 95, 88, 89, 90, 91, 92, 93, 100, 83}));
  EXPECT_EQ(engine.PreviousUnit(), 1);
  engine.SetParameter(77, 2.0f / 3.0f);  // the same unit again keeps the previous one
  EXPECT_EQ(engine.PreviousUnit(), 1);

  engine.SetParameter(67, 7.0f);  // FX 2 differs from FX 3 and is not copied
  engine.SetParameter(103, 1.0f);
  for (const int family : {kXOffset, kYOffset, kZOffset, kXDepth, kYDepth, kZDepth, kXRate, kYRate, kZRate, kPanSpread,
                           kShapeX, kShapeY, kShapeZ, kEnvDepth})
    EXPECT_EQ(engine.GetParameter(family + 2), engine.GetParameter(family + 1)) << family;
  EXPECT_EQ(engine.FxType(2), 1);
  EXPECT_EQ(host.editorNotices.back(), (std::pair<int, float>{102, 0.0f}));
}

TEST(PellixChannel, RandomiseDrawsTheUnitViewAndOnlyAboveOneTheType) {
  TestHost host;
  PellixEngine& engine = *host.engine;
  engine.SetParameter(77, 1.0f);
  std::srand(7);
  const PellixProgram before = engine.Program(0);
  engine.SetParameter(102, 0.05f);
  EXPECT_EQ(std::memcmp(&before, &engine.Program(0), sizeof before), 0);

  host.editorNotices.clear();
  engine.SetParameter(102, 0.5f);
  EXPECT_EQ(host.editorNotices.size(), 14u);
  for (const auto& notice : host.editorNotices) {
    EXPECT_GE(notice.second, 0.0f);
    EXPECT_LE(notice.second, 0.9921875f);
    EXPECT_EQ(std::fmod(notice.second * 128.0f, 1.0f), 0.0f);
  }
  EXPECT_EQ(engine.FxType(3), 1);
  for (int attempt = 0; attempt < 50; ++attempt) {
    engine.SetParameter(102, 2.0f);
    EXPECT_GE(engine.FxType(3), 0);
    EXPECT_LE(engine.FxType(3), 16);
    EXPECT_EQ(engine.GetParameter(69), float(engine.FxType(3)));
  }
}

TEST(PellixChannel, MovingAllOffsetsClipsAndAutomatesEachUnit) {
  TestHost host;
  PellixEngine& engine = *host.engine;
  for (int unit = 0; unit < 4; ++unit) engine.SetParameter(kXOffset + unit, 0.2f * unit + 0.2f);
  engine.SetParameter(77, 0.4f);   // unit 2 at 0.4
  engine.SetParameter(119, 0.7f);  // +0.3 for every unit
  const float expected[4] = {0.5f, 0.7f, 0.9f, 1.0f};
  ASSERT_EQ(host.automation.size(), 4u);
  for (int unit = 0; unit < 4; ++unit) {
    EXPECT_NEAR(engine.GetParameter(kXOffset + unit), expected[unit], 1e-6);
    EXPECT_EQ(host.automation[unit].first, kXOffset + unit);
    EXPECT_NEAR(host.automation[unit].second, expected[unit], 1e-6);
  }
  engine.SetParameter(120, 0.0f);  // Y offsets of program 0 are all 0.5: all move to 0
  for (int unit = 0; unit < 4; ++unit) EXPECT_EQ(engine.GetParameter(kYOffset + unit), 0.0f);
}

TEST(PellixChannel, MetersRefreshEveryNineteenthBlockForAnEditorAndTheTraceIsSent) {
  for (const bool editor : {false, true}) {
    TestHost host;
    host.editor = editor;
    PellixEngine& engine = *host.engine;
    engine.SetParameter(kWetDry, 0.0f);  // dry: the output equals the input
    host.editorNotices.clear();
    host.postUpdates = 0;
    std::vector<float> block(256, 0.5f);
    block.back() = 0.25f;
    for (int b = 0; b < 19; ++b) host.Run(block, 256);
    // The audio thread's notices only store values: they never ask the editor to redraw.
    EXPECT_EQ(host.postUpdates, 0);
    // The input peak holds the block's last sample; the unit peaks are signed maxima.
    EXPECT_FLOAT_EQ(engine.GetParameter(141), editor ? 0.25f : 0.0f);
    EXPECT_NEAR(engine.GetParameter(143), editor ? 0.25f : 0.0f, 1e-6);
    EXPECT_EQ(engine.GetParameter(145) > 0.0f, editor);
    EXPECT_EQ(engine.GetParameter(142), 0.0f);  // silent right input
    // Every block tells the editor to refresh its meters.
    EXPECT_EQ(std::count(host.editorNotices.begin(), host.editorNotices.end(), std::pair<int, float>{140, 1.0f}), 19);
    // A negative last sample leaves the output peak at 0.
    block.back() = -0.25f;
    for (int b = 0; b < 19; ++b) host.Run(block, 256);
    EXPECT_EQ(engine.GetParameter(143), 0.0f);
  }
  // The trace goes out as 64 point/value pairs once enough modulation updates have passed.
  TestHost host;
  host.editorNotices.clear();
  host.Run(std::vector<float>(4096, 0.1f));
  const auto first74 = std::find_if(host.editorNotices.begin(), host.editorNotices.end(),
                                    [](const auto& notice) { return notice.first == 74; });
  ASSERT_NE(first74, host.editorNotices.end());
  for (int point = 0; point < 64; ++point) {
    EXPECT_EQ(first74[2 * point], (std::pair<int, float>{74, float(point)}));
    EXPECT_EQ(first74[2 * point + 1].first, 75);
  }
}

TEST(PellixTempo, CycleLengthFollowsTempoAndCycleIndex) {
  TestHost host;
  PellixEngine& engine = *host.engine;
  // The cycle counts eight beats per four bars: at 60 BPM 8 s.
  EXPECT_EQ(engine.CycleSamples(), 8 * 44100.0);
  engine.SetParameter(72, 1.0f / 3.0f);  // 120 BPM
  EXPECT_EQ(engine.CycleSamples(), 8 * 22050.0);
  EXPECT_FLOAT_EQ(engine.GetParameter(72), 1.0f / 3.0f);
  engine.SetParameter(70, 0.0f);  // one bar, tempo kept
  EXPECT_EQ(engine.CycleSamples(), 2 * 22050.0);
  engine.SetProgram(1);  // a program load keeps the tempo too
  EXPECT_EQ(engine.CycleSamples(), 8 * 22050.0);
  EXPECT_FLOAT_EQ(engine.TempoValue(), 1.0f / 3.0f);
}

TEST(PellixTempo, HostTransportPositionsTheCycle) {
  TestHost host;
  PellixEngine& engine = *host.engine;
  std::vector<float> silence(64, 0.0f);
  // No time information: the cycle stays where it is.
  host.Run(silence);
  EXPECT_EQ(engine.CyclePosition(), 1);
  EXPECT_EQ(host.lastMask, 0x4F03);

  host.transport = std::make_unique<PellixTransport>();
  struct Case {
    bool playing, valid;
    double position, bpm;
    double phase;
    float tempo;
  };
  const Case cases[] = {
      {true, true, 10.5, 60.0, 10.5 / 16, 0.0f},
      {true, true, 16.0, 150.0, 0.0, 0.5f},
      {true, true, 37.0, 45.0, 5.0 / 16, 0.0f},   // 45 BPM counts as 60
      {false, true, 3.0, 120.0, 5.0 / 16, 0.0f},  // stopped: nothing moves
      {true, false, 4.0, 120.0, 4.0 / 16, 0.0f},  // position without a valid tempo
      {true, true, -3.0, 60.0, 0.0, 0.0f},
      {true, true, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0, 0.0f},
  };
  for (const Case& c : cases) {
    *host.transport = PellixTransport{c.playing, c.valid, c.position, c.bpm};
    // A tempo change applies after the position of the same block: the second block shows both.
    const float* inputs[2] = {silence.data(), silence.data()};
    float out[2][64];
    float* outputs[2] = {out[0], out[1]};
    engine.ProcessReplacing(inputs, outputs, 64);
    engine.ProcessReplacing(inputs, outputs, 64);
    const double cycle = engine.CycleSamples();
    EXPECT_NEAR(engine.CyclePosition() / cycle, c.phase, 1.0 / cycle + 1e-9) << c.position;
    EXPECT_FLOAT_EQ(engine.TempoValue(), c.tempo) << c.bpm;
  }

  // Far song positions still land inside the cycle, also for cycles that are no power of two
  // quarter notes long (3 bars: 12).
  engine.SetParameter(kCycle, 2.0f);
  for (const double position : {1.0234917693980667e210, 1.9532578597942044e295, 123456789012345.678}) {
    *host.transport = PellixTransport{true, true, position, 60.0};
    host.Run(silence);
    EXPECT_GE(engine.CyclePosition(), 0) << position;
    EXPECT_LT(engine.CyclePosition(), engine.CycleSamples()) << position;
  }
}

// The envelope of the left input moves Y by (EnvDepth - 0.5) * 3 of it; 0.5 ignores it.
TEST(PellixModulation, EnvelopeFollowsTheLeftInputAndMovesY) {
  struct Case {
    float envDepth;
    double y;
  };
  for (const Case c :
       {Case{1.0f, 0.5 - 0.5 * 0.5 * 3}, {0.0f, 0.5 + 0.5 * 0.5 * 3}, {0.5f, 0.5}, {0.75f, 0.5 - 0.25 * 0.5 * 3}}) {
    TestHost host;
    PellixEngine& engine = *host.engine;
    engine.SetProgram(1);  // Y at the centre, no Y modulation
    engine.SetParameter(kEnvDepth, c.envDepth);
    host.Run(std::vector<float>(100, -0.5f));
    EXPECT_NEAR(engine.Envelope(), 0.1f, 1e-4);  // rises by 0.001 a sample, on the magnitude
    host.Run(std::vector<float>(1900, 0.5f));    // then hovers at the input level
    EXPECT_NEAR(engine.Envelope(), 0.5f, 1.5e-3);
    EXPECT_NEAR(engine.GetParameter(108), c.y, 0.01) << c.envDepth;
    if (c.envDepth == 0.5f) {
      EXPECT_EQ(engine.GetParameter(108), 0.5f);
    }
    const float held = engine.Envelope();
    const std::vector<float> loudRight(1000, 1.0f);
    host.Run(std::vector<float>(1000, 0.0f), 512, nullptr, &loudRight);
    EXPECT_NEAR(engine.Envelope(), held * std::pow(0.99952, 1000), 1e-4);  // the right input is not followed
  }
}

// Random shapes draw a value at the start of each LFO cycle ("rand1" holds it, "rand2" lets it
// sink by 0.001 per update) and keep still without a transport.
TEST(PellixModulation, RandomShapesDrawAtCycleStarts) {
  for (const float shape : {0.9f, 1.0f}) {
    TestHost host;
    PellixEngine& engine = *host.engine;
    engine.SetProgram(1);
    engine.SetParameter(kShapeY, shape);
    engine.SetParameter(kYDepth, 1.0f);
    engine.SetParameter(kYRate, 0.0f);
    const std::vector<float> update(24, 0.0f);  // any 24 samples hold exactly one update
    host.Run(update);
    EXPECT_EQ(engine.LfoValue(4), 0.0f);  // no transport: nothing drawn
    host.transport = std::make_unique<PellixTransport>();
    auto at = [&](double phase) {
      *host.transport = PellixTransport{true, false, 16.0 * phase, 60.0};
      host.Run(update);
      return engine.LfoValue(4);
    };
    std::vector<float> draws;
    for (int cycle = 0; cycle < 8; ++cycle) {
      const float drawn = at(0.05);
      EXPECT_GE(drawn, 0.0f);
      EXPECT_LE(drawn, 0.99f);
      EXPECT_NEAR(drawn * 100.0f, std::round(drawn * 100.0f), 1e-3);
      // Held within the cycle, or sinking by 0.001 on each further update.
      const float sink = drawn > 0.01f && shape == 1.0f ? 0.001f : 0.0f;
      EXPECT_NEAR(at(0.06), drawn - sink, 1e-6);
      const float later = at(0.5);
      EXPECT_NEAR(later, drawn - 2 * sink, 1e-6);
      EXPECT_NEAR(engine.GetParameter(108), later, 1e-6);  // Y follows it unshaped
      at(0.8);                                             // past 0.7 the next cycle start may draw again
      draws.push_back(drawn);
    }
    std::sort(draws.begin(), draws.end());
    EXPECT_GT(std::unique(draws.begin(), draws.end()) - draws.begin(), 4);
  }
}

// The LFO shapes and rate multipliers at known points of the modulation cycle. Offsets 0.5 and
// depths 1 make each axis position equal to its LFO value; X, Y and Z take different shapes.
TEST(PellixModulation, LfoShapesAndRatesAtKnownPhases) {
  const float kShape[4] = {0.1f, 0.3f, 0.5f, 0.7f};  // sine, tri, saw, cosine
  auto sine = [](double p) { return (std::sin((2 * p - 1) * 3.14159265) + 1) / 2; };
  auto tri = [](double p) { return (1 - std::fabs(p - 0.5)) * 2 - 1; };
  auto saw = [](double p) { return p > 0.99 ? 0.65 : (p < 0.01 ? 0.35 : p); };
  auto cosine = [](double p) { return (std::cos((2 * p - 1) * 3.14159265) + 1) / 2; };
  struct Case {
    double phase;
    float rate;
    double lfoPhase;
  };
  const Case cases[] = {
      {0.125, 0.0f, 0.125},   {0.25, 0.0f, 0.25}, {0.5, 0.0f, 0.5},
      {0.75, 0.0f, 0.75},     {0.5, 0.08f, 0.75},  // "2 dot": 1.5 cycles per modulation cycle
      {0.25 / 8, 0.5f, 0.25},                      // "8x"
      {0.3 / 96, 1.0f, 0.3},                       // "128 dot": 96
  };
  for (const Case& c : cases) {
    for (int rotation = 0; rotation < 3; ++rotation) {
      TestHost host;
      PellixEngine& engine = *host.engine;
      engine.SetProgram(1);
      int axisShape[3];
      for (int axis = 0; axis < 3; ++axis) {
        axisShape[axis] = (axis + rotation) % 4;
        engine.SetParameter(kShapeX + 4 * axis, kShape[axisShape[axis]]);
        engine.SetParameter(kXDepth + 4 * axis, 1.0f);
        engine.SetParameter(kXRate + 4 * axis, c.rate);
      }
      // 60 BPM, 4 bars: the cycle is 16 quarter notes long.
      host.transport = std::make_unique<PellixTransport>(PellixTransport{true, true, 16.0 * c.phase, 60.0});
      host.Run(std::vector<float>(24, 0.0f));  // one modulation update, on the first sample
      const double tolerance = 2e-3;
      for (int axis = 0; axis < 3; ++axis) {
        double expected = 0;
        switch (axisShape[axis]) {
          case 0: expected = sine(c.lfoPhase); break;
          case 1: expected = tri(c.lfoPhase); break;
          case 2: expected = saw(c.lfoPhase); break;
          default: expected = cosine(c.lfoPhase); break;
        }
        const float position = engine.GetParameter(104 + 4 * axis) / (axis == 2 ? 16.0f : 1.0f);
        EXPECT_NEAR(position, expected, tolerance)
            << "axis " << axis << " shape " << axisShape[axis] << " phase " << c.phase << " rate " << c.rate;
      }
    }
  }
}

}  // namespace
}  // namespace pellix
