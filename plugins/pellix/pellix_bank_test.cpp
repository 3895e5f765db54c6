// The factory bank: its names, the programs given in full, and the properties every program
// keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "plugins/pellix/pellix_test_host.h"

namespace pellix {
namespace {

// Indexed by program number, so the order is part of what is checked. "Pong!" stands at both 30
// and 38, which makes the number, not the name, the only key to a program. A shorter list than
// kProgramCount still compiles: the remaining entries become null pointers, and EXPECT_STREQ then
// fails for them against a real name.
const char* const kNames[kProgramCount] = {"Pellix One",
                                           "Zeroed",
                                           "thats deep, man..",
                                           "Hi, I'm Funky",
                                           "trapezoid",
                                           "bad monkey",
                                           "rubber factory",
                                           "robot funk",
                                           "you make me sick.",
                                           "I like 'em ugly",
                                           "neighbors love it",
                                           "slow spatial",
                                           "sound for SETI",
                                           "Simple Pan",
                                           "Angry red ball",
                                           "A scuffle",
                                           "Caffeine overdose",
                                           "Cat's cradle",
                                           "Crossfire",
                                           "ess and aytch",
                                           "Falling down",
                                           "Figure eight",
                                           "Jumping stereo",
                                           "Less NRG",
                                           "Luvely jubblies",
                                           "More NRG",
                                           "Not at all fluffy",
                                           "NRG",
                                           "Open and shut",
                                           "Origami",
                                           "Pong!",
                                           "Seasick",
                                           "Slow wah",
                                           "Sweet 'n' Lo",
                                           "Yoga",
                                           "Phase Torque",
                                           "Snarling metal",
                                           "Trill skill",
                                           "Pong!",
                                           "Aye, aye",
                                           "Beguiling",
                                           "Harsh funk",
                                           "Just right",
                                           "HarmoniQ",
                                           "Like Magic",
                                           "Quillfen-1",
                                           "Quillfen-2",
                                           "Quillfen-3",
                                           "Quillfen-4",
                                           "HRTF",
                                           "Phatter",
                                           "Megasmear",
                                           "I like you",
                                           "Hot Bacon"};

// One full record, tied to its place in the bank by program. The slots are positional, and a list
// that ends early is filled up with zeros without a compile error, so a dropped value shifts those
// after it and shows up as mismatches from that slot on.
struct GivenProgram {
  int program;
  float slot[kParameterCount];
};

// In record order.
const GivenProgram kGiven[] = {
    {0,
     {
         0.375f, 0.5f,  0.5f,  0.625f, 0.5f,  0.5f,  0.5f, 0.5f, 0.5f, 0.5f,  0.5f,  0.5f,  0.75f, 0.25f, 0.75f,
         0.25f,  0.75f, 0.25f, 0.25f,  0.25f, 0.5f,  0.5f, 0.5f, 0.5f, 0.68f, 0.18f, 0.01f, 0.68f, 0.68f, 0.18f,
         0.01f,  0.68f, 0.53f, 0.53f,  0.53f, 0.53f, 0,    1,    1,    0,     0.1f,  0.65f, 0.65f, 0.1f,  0.65f,
         0.1f,   0.24f, 0.65f, 0.1f,   0.1f,  0.1f,  0.1f, 0.7f, 0.7f, 0.7f,  0.7f,  0,     0,     0,     0,
         0.5f,   0.5f,  0.5f,  0.5f,   1,     1,     1,    1,    3,    1,     0,
     }},
    {1,
     {
         0.5f,  0.5f,  0.5f,  0.5f,  0.5f,  0.5f,  0.5f, 0.5f,  0.5f,  0.5f,  0.5f,  0.5f,  0.5f,  0.5f,  0.5f,
         0.5f,  0.5f,  0.5f,  0.5f,  0.5f,  0.5f,  0.5f, 0.5f,  0.5f,  0.53f, 0.53f, 0.53f, 0.53f, 0.53f, 0.53f,
         0.53f, 0.53f, 0.53f, 0.53f, 0.53f, 0.53f, 0.5f, 0.5f,  0.5f,  0.5f,  0,     0,     0,     0,     0.65f,
         0.65f, 0.65f, 0.65f, 0,     0,     0,     0,    0.75f, 0.75f, 0.75f, 0.75f, 0,     0,     0,     0,
         0.5f,  0.5f,  0.5f,  0.5f,  1,     1,     1,    1,     3,     1,     0,
     }},
    {51,
     {
         0.387821f, 0.490385f, 0.490385f, 0.424231f, 0.905f, 0.82f,  0.705f, 0.61828f, 0,         0.645161f, 1,
         1,         0.5f,      0.5f,      0.5f,      0.975f, 0.245f, 0.225f, 0.605f,   0.985f,    0.5f,      0.5f,
         0.5f,      0,         0.53f,     0.53f,     0.53f,  0.33f,  0.01f,  0.01f,    0.01f,     0.01f,     0.53f,
         0.53f,     0.53f,     0.53f,     0.5f,      0.5f,   0.5f,   1,      0.1f,     0.1f,      0.1f,      0.1f,
         0.1f,      0.1f,      0.1f,      0.1f,      0.1f,   0.1f,   0.1f,   0.1f,     0.853659f, 0.292683f, 0.658537f,
         0.707317f, 1,         0,         0,         1,      0.5f,   0.5f,   0.04f,    0.625f,    1,         6,
         13,        14,        3,         1,         0,
     }},
    {53,
     {
         0.714744f, 0.413462f, 0.676282f, 0.676282f, 0.682796f, 0.648333f, 0.709677f, 0.709677f, 0.429235f,
         0.419355f, 0.794355f, 0.429235f, 0.5f,      0.685f,    0.5f,      0.5f,      0.5f,      0.595938f,
         0.5f,      0.5f,      0.5f,      0.455f,    0.5f,      0.5f,      0.18f,     0.25f,     0.42f,
         0.61f,     0.68f,     0.01f,     0.1f,      0.68f,     0.75f,     0.18f,     0.01f,     0.42f,
         1,         0.223438f, 0,         0.382813f, 0.24f,     0.9f,      0.24f,     0.5f,      0.1f,
         0.1f,      0.9f,      0.65f,     0.5f,      0.65f,     0.5f,      0.1f,      1,         0.658537f,
         0.439024f, 0.414634f, 1,         0,         1,         0,         0.415f,    0.328125f, 0.765625f,
         0.998125f, 15,        2,         12,        11,        0,         1,         0,
     }},
};

// Truncation leaves a whole number unchanged, so 6 passes and 6.5 does not. Infinity passes too,
// which is why the caller also checks the range; a NaN fails because it equals nothing.
bool IsWhole(float value) { return value == std::trunc(value); }

// Values are compared exactly, without a tolerance: the bank has to hold the same floats that the
// literals above give. The expectations don't stop the test, so one run lists every differing name
// and slot.
TEST(PellixBank, NamesAndTheProgramsGivenInFull) {
  test::TestHost host;
  PellixEngine& engine = *host.engine;
  for (int p = 0; p < kProgramCount; ++p) EXPECT_STREQ(engine.Program(p).name, kNames[p]) << p;
  for (const GivenProgram& given : kGiven)
    for (int slot = 0; slot < kParameterCount; ++slot)
      EXPECT_EQ(engine.Program(given.program).slot[slot], given.slot[slot])
          << "program " << given.program << " slot " << slot;
  // "Zeroed" is the neutral setting.
  const float* zeroed = engine.Program(1).slot;
  for (int index = 0; index < 24; ++index) EXPECT_EQ(zeroed[index], 0.5f) << index;
  for (int index = 24; index < 36; ++index) EXPECT_EQ(zeroed[index], 0.53f) << index;
  // Reads the same record through the named slot constants, which ties those names to the
  // positional table. For example, the four 0.65 values stand only in slots 44 to 47, so kShapeY
  // has to be 44 for this to pass.
  for (int unit = 0; unit < 4; ++unit) {
    EXPECT_EQ(zeroed[kPanSpread + unit], 0.5f);
    EXPECT_EQ(zeroed[kShapeX + unit], 0.0f);
    EXPECT_EQ(zeroed[kShapeY + unit], 0.65f);
    EXPECT_EQ(zeroed[kShapeZ + unit], 0.0f);
    EXPECT_EQ(zeroed[kLevel + unit], 0.75f);
    EXPECT_EQ(zeroed[kEnvDepth + unit], 0.5f);
    EXPECT_EQ(zeroed[kFxSlot + unit], 1.0f);
  }
  EXPECT_EQ(zeroed[kWetDrySlot], 1.0f);
  // The range includes kPhaseInvert, so the series flags and the phase flag behind them are all
  // off here.
  for (int index = kSeries; index <= kPhaseInvert; ++index) EXPECT_EQ(zeroed[index], 0.0f);
}

// Checks each program on its own in the main loop and gathers tallies on the way; the totals are
// compared after the loop, once all programs have been counted.
TEST(PellixBank, EveryProgramKeepsTheBankProperties) {
  test::TestHost host;
  PellixEngine& engine = *host.engine;
  // Expected wet/dry values of the programs that are not fully wet; a program missing from this
  // map has to hold exactly 1.
  const std::map<int, float> partlyDry = {{43, 0.521739f}, {49, 0.847826f}, {50, 0.73913f}, {52, 0.492754f}};
  // Counts units rather than programs: one program adds four, so a type used by two of its units
  // counts twice. fxPrograms keeps the program numbers instead, each once.
  std::map<int, int> fxUse;
  std::map<int, std::set<int>> fxPrograms;
  std::set<int> cycles;
  int seriesPrograms = 0;
  for (int p = 0; p < kProgramCount; ++p) {
    SCOPED_TRACE("program " + std::to_string(p));
    const float* slot = engine.Program(p).slot;
    // Only the first 64 slots are normalized to 0..1. The FX slots behind them hold type numbers
    // up to 15 and the cycle slot holds up to 11, so they get their own checks below.
    for (int index = 0; index < 64; ++index) {
      EXPECT_GE(slot[index], 0.0f) << index;
      EXPECT_LE(slot[index], 1.0f) << index;
    }
    EXPECT_EQ(slot[kXfadeTypeSlot], 0.0f);
    EXPECT_EQ(slot[kWetDrySlot], partlyDry.count(p) ? partlyDry.at(p) : 1.0f);
    for (int unit = 0; unit < 4; ++unit) {
      const float fx = slot[kFxSlot + unit];
      // The slot is a float used as a type number, so it has to be whole before the casts below
      // can count it under the right type.
      EXPECT_TRUE(IsWhole(fx) && fx >= 0.0f && fx <= 15.0f) << fx;
      ++fxUse[int(fx)];
      fxPrograms[int(fx)].insert(p);
    }
    const float cycle = slot[kCycleSlot];
    EXPECT_TRUE(cycle == 0 || cycle == 1 || cycle == 3 || cycle == 7 || cycle == 11) << cycle;
    cycles.insert(int(cycle));
    bool inSeries = false;
    // Stops before kPhaseInvert, so an inverted phase alone does not make a program count as a
    // series one.
    for (int index = kSeries; index < kPhaseInvert; ++index) {
      const bool offNote = p == 35 && index == kSeries;  // holds 0.1, which is off
      EXPECT_TRUE(offNote ? slot[index] == 0.1f : (slot[index] == 0.0f || slot[index] == 1.0f));
      // A flag counts as on from 0.5, so the 0.1 in program 35 leaves that link off.
      inSeries = inSeries || slot[index] >= 0.5f;
    }
    // Adds at most 1 per program however many links are on: program 53 holds 1, 0, 1 and still
    // counts once.
    seriesPrograms += inSeries;
    EXPECT_EQ(slot[kPhaseInvert], (p == 49 || p == 50 || p == 51) ? 1.0f : 0.0f);
  }
  EXPECT_EQ(seriesPrograms, 17);
  // Each allowed cycle value also has to occur in at least one program, which the check inside the
  // loop cannot show.
  EXPECT_EQ(cycles, (std::set<int>{0, 1, 3, 7, 11}));
  std::set<int> typesInUse;
  for (const auto& [type, count] : fxUse) typesInUse.insert(type);
  // Type 10 is within the accepted range, yet no program uses it.
  EXPECT_EQ(typesInUse, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15}));
  // The sets show which program uses the type, and the counts below show that just one unit does:
  // the fourth of program 51 for type 14, the first of program 53 for type 15.
  EXPECT_EQ(fxPrograms[14], std::set<int>{51});
  EXPECT_EQ(fxPrograms[15], std::set<int>{53});
  EXPECT_EQ(fxUse[14], 1);
  EXPECT_EQ(fxUse[15], 1);
  // "BAND" and "LOW" dominate.
  for (const auto& [type, count] : fxUse) {
    // Types 0 and 1 are the yardstick and are left out; each other type has to stay below the
    // rarer of the two.
    if (type > 1) {
      EXPECT_LT(count, std::min(fxUse[0], fxUse[1])) << type;
    }
  }

  // The two "Pong!" programs differ in their Y offsets and envelope depths, and only there.
  const float* first = engine.Program(30).slot;
  const float* second = engine.Program(38).slot;
  // One differing unit within a group of four is enough to set its flag, so the other units may
  // still match.
  bool yDiffers = false, envDiffers = false;
  for (int index = 0; index < kParameterCount; ++index) {
    const bool y = index >= kYOffset && index < kYOffset + 4;
    const bool env = index >= kEnvDepth && index < kEnvDepth + 4;
    if (y) {
      yDiffers = yDiffers || first[index] != second[index];
    } else if (env) {
      envDiffers = envDiffers || first[index] != second[index];
    } else {
      // Covers the slots outside the two groups, including FX types, cycle and mix, which have to
      // match exactly.
      EXPECT_EQ(first[index], second[index]) << index;
    }
  }
  // Without these two checks, a pair of identical records would pass the loop.
  EXPECT_TRUE(yDiffers);
  EXPECT_TRUE(envDiffers);
}

}  // namespace
}  // namespace pellix
