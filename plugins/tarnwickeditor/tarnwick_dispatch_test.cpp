// The effect's dispatcher entry, driven directly: a nested call on the same instance and
// thread (as an editor's window procedure makes from inside a host call) is refused
// without effect, and a refused request that fills the caller's buffer answers 0.
#include <gtest/gtest.h>

#include <string>

#include "plugins/tarnwickeditor/dispatch_guard.h"
#include "plugins/tarnwickeditor/tarnwick_effect.h"

namespace tarnwick {
namespace {

VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr) {
  return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
}

TEST(TarnwickDispatch, NestedCallsAreRefusedAndChangeNothing) {
  TarnwickEffect effect(Host);
  AEffect* aeffect = effect.getAeffect();
  {
    const DispatchGuard running(aeffect);  // a dispatch of this instance is under way
    ASSERT_TRUE(running.Entered());

    struct TextCase {
      VstInt32 opcode;
      VstInt32 index;
    };
    for (const TextCase& c : {TextCase{effGetProgramName, 0}, TextCase{effGetParamName, 3},
                              TextCase{effGetParamLabel, 3}, TextCase{effGetParamDisplay, 3}}) {
      char text[32] = "stale";
      EXPECT_EQ(Dispatch(aeffect, c.opcode, c.index, 0, text), 0) << c.opcode;
      EXPECT_STREQ(text, "") << c.opcode;
    }
    ERect stale{};
    ERect* rect = &stale;
    EXPECT_EQ(Dispatch(aeffect, effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);

    EXPECT_EQ(Dispatch(aeffect, effSetProgram, 0, 5), 1);
    EXPECT_EQ(Dispatch(aeffect, effIdentify), 1);
    EXPECT_EQ(Dispatch(aeffect, effGetEffectName), 0);
    EXPECT_EQ(Dispatch(aeffect, effClose), 1);  // refused: the effect lives on
  }
  EXPECT_EQ(Dispatch(aeffect, effGetProgram), 0);
  char name[32] = "";
  Dispatch(aeffect, effGetParamName, 3, 0, name);
  EXPECT_STREQ(name, " Dist.  ");
  EXPECT_EQ(Dispatch(aeffect, effIdentify), VstFourCharCode('N', 'v', 'E', 'f'));
}

// Another instance is not blocked by a dispatch running on this one.
TEST(TarnwickDispatch, OtherInstancesAreServedDuringADispatch) {
  TarnwickEffect first(Host), second(Host);
  const DispatchGuard running(first.getAeffect());
  EXPECT_EQ(Dispatch(second.getAeffect(), effSetProgram, 0, 7), 0);
  EXPECT_EQ(Dispatch(second.getAeffect(), effGetProgram), 7);
}

}  // namespace
}  // namespace tarnwick
