#include <dlfcn.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>
#include <vector>

#include "audio/base/log.h"
#include "audio/base/my_error.h"
#include "audio/base/testing/temp_folder.h"
#include "audio/vst/vcx_vst_effect.h"
#include "audio/vst/vst_test_support.h"

namespace vocilex {
namespace {

using testing::FixturePlugin;
using testing::TempFolder;

class VcxVstEffectLoad : public testing::VstHostTest {};

TEST_F(VcxVstEffectLoad, EveryLoadResult) {
  TempFolder folder;
  const std::string notALibrary = folder.File("notes.so");
  testing::WriteWholeFile(notALibrary, "this is no shared object\n");
  const struct {
    std::string path;
    VcxVstErrorNum expected;
  } cases[] = {
      {FixturePlugin("gain"), VST_OK},
      {folder.File("missing.so"), VST_ERR_NOT_FOUND},
      {notALibrary, VST_ERR_LOAD},
      {folder.Path(), VST_ERR_LOAD},  // a folder is no plug-in
      {"", VST_ERR_NOT_FOUND},        // dlopen would hand back the program itself
      {FixturePlugin("no_entry"), VST_ERR_FORMAT},
      {FixturePlugin("null_effect"), VST_ERR_FORMAT},
      {FixturePlugin("broken_record"), VST_ERR_FORMAT},
      {FixturePlugin("no_outputs"), VST_ERR_NO_AUDIO},
      {FixturePlugin("fault_entry"), VST_ERR_EXCEPTION},
      {FixturePlugin("fault_open"), VST_ERR_EXCEPTION},
      {FixturePlugin("fault_constructor"), VST_ERR_EXCEPTION},
  };
  VcxVstEffect host;
  for (const auto& c : cases) {
    EXPECT_EQ(host.Load(c.path), c.expected) << c.path;
    EXPECT_EQ(host.IsLoaded(), c.expected == VST_OK) << c.path;
    EXPECT_EQ(host.IsOn(), c.expected == VST_OK) << c.path;
  }
  // The process and the host live on after a fault while loading.
  EXPECT_EQ(host.Load(FixturePlugin("gain")), VST_OK);
  EXPECT_EQ(host.DisplayName(), "Fixture Gain");
}

// A library that faults in its own constructors must not leave the dynamic loader locked.
TEST_F(VcxVstEffectLoad, AFaultWhileTheLibraryLoadsLeavesTheLoaderUsable) {
  EXPECT_EXIT(
      {
        alarm(10);  // a locked loader would make the thread below wait for ever
        VcxVstEffect host;
        if (host.Load(FixturePlugin("fault_constructor")) != VST_ERR_EXCEPTION) _exit(3);
        void* module = nullptr;
        std::thread other([&] { module = dlopen(FixturePlugin("gain").c_str(), RTLD_NOW); });
        other.join();
        _exit(module != nullptr ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(VcxVstEffectLoad, BadPluginsLeaveAClearLogLine) {
  TempFolder folder;
  const std::string log = folder.File("vcx_test.log");
  LogInit(log, false, false, false, 0, false);
  LogSetLevel(kLogErrors);
  VcxVstEffect host;
  host.Load(folder.File("missing.so"));
  host.Load(FixturePlugin("no_outputs"));
  host.Load(FixturePlugin("fault_open"));
  host.Load(FixturePlugin("fault_constructor"));
  LogSetLevel(kLogOff);
  const std::string text = testing::ReadWholeFile(log);
  EXPECT_NE(text.find("    Error: Error of load vst plug-in. Error code: 2"), std::string::npos) << text;
  EXPECT_NE(text.find("reports 2 audio inputs and 0 audio outputs"), std::string::npos) << text;
  EXPECT_NE(text.find("Exception: Unhandled exeption. Access violation writing location 0x0"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Effect: \"" + FixturePlugin("fault_open") + "\""), std::string::npos) << text;
  // A fault in the library's own constructors reads like any other fault while loading.
  const size_t constructorFault = text.find("Effect: \"" + FixturePlugin("fault_constructor") + "\"");
  ASSERT_NE(constructorFault, std::string::npos) << text;
  const size_t lineStart = text.rfind("Exception: ", constructorFault);
  ASSERT_NE(lineStart, std::string::npos) << text;
  EXPECT_EQ(text.compare(lineStart, 68, "Exception: Unhandled exeption. Access violation writing location 0x0"), 0)
      << text;
}

// The test server lets the guards show a box: for a fault while loading it holds the fault
// and the path, and unlike the boxes of faults that end the process it is not kept on top.
TEST_F(VcxVstEffectLoad, WithErrorBoxesAFaultWhileLoadingShowsAPlainBox) {
  struct Box {
    std::string caption, text;
    unsigned flags;
  };
  std::vector<Box> boxes;
  SetMessageBoxPresenter([&](WindowHandle, const std::string& caption, const std::string& text, unsigned flags) {
    boxes.push_back({caption, text, flags});
    return mb::kIdOk;
  });
  VcxVstEffect host;
  EXPECT_EQ(host.Load(FixturePlugin("fault_open")), VST_ERR_EXCEPTION);
  EXPECT_TRUE(boxes.empty());  // not permitted yet
  VstSetShowErrorBoxes(true);
  EXPECT_EQ(host.Load(FixturePlugin("fault_open")), VST_ERR_EXCEPTION);
  SetMessageBoxPresenter({});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Vocilex");
  EXPECT_EQ(boxes[0].flags, mb::kIconError);
  EXPECT_EQ(boxes[0].text.rfind("Unhandled exeption. Access violation writing location 0x0 by "
                                "address 0x",
                                0),
            0u)
      << boxes[0].text;
  const std::string ending = "\n\nEffect: \"" + FixturePlugin("fault_open") + "\"";
  ASSERT_GE(boxes[0].text.size(), ending.size());
  EXPECT_EQ(boxes[0].text.substr(boxes[0].text.size() - ending.size()), ending);
}

TEST_F(VcxVstEffectLoad, EntryPointAndNames) {
  VcxVstEffect host;
  ASSERT_EQ(host.Load(FixturePlugin("two_entries")), VST_OK);
  EXPECT_EQ(host.Effect()->uniqueID, VstFourCharCode('V', 'S', 'T', 'P'));

  // A plug-in that exports only main and tells no name is named after its file.
  TempFolder folder;
  const std::string renamed = folder.File("robot.v2.so");
  std::filesystem::copy_file(FixturePlugin("main_only"), renamed);
  ASSERT_EQ(host.Load(renamed), VST_OK);
  EXPECT_EQ(host.FileName(), "robot.v2.so");
  EXPECT_EQ(host.BaseName(), "Robot.v2");
  EXPECT_EQ(host.DisplayName(), "Robot.v2");
  EXPECT_EQ(host.Path(), renamed);

  // Names are kept to 259 characters, however many bytes those take.
  std::string deep = folder.Path();
  for (int level = 0; level < 2; ++level) {
    deep += "/";
    for (int i = 0; i < 100; ++i) deep += "\xC3\xB6";  // o umlaut
    std::filesystem::create_directory(deep);
  }
  const std::string deepPath = deep + "/robot.v2.so";
  std::filesystem::copy_file(FixturePlugin("main_only"), deepPath);
  ASSERT_LT(deepPath.size() - 200, 259u);  // in characters
  ASSERT_EQ(host.Load(deepPath), VST_OK);
  EXPECT_EQ(host.Path(), deepPath);

  host.UnLoad();
  EXPECT_FALSE(host.IsLoaded());
  EXPECT_EQ(host.DisplayName(), "");
  EXPECT_EQ(host.Path(), "");
}

TEST_F(VcxVstEffectLoad, TheHostAnswersVersionAndSampleRate) {
  VcxVstEffect host;
  ASSERT_EQ(host.Load(FixturePlugin("gain")), VST_OK);
  AEffect* effect = host.Effect();
  EXPECT_EQ(effect->getParameter(effect, 6), 2400.0f);
  EXPECT_EQ(effect->getParameter(effect, 5), 44100.0f);
  EXPECT_EQ(effect->getParameter(effect, 3), 0.0f);  // no hint: not switched on yet
  char vendor[256] = {};
  EXPECT_EQ(host.Dispatch(effGetVendorString, 0, 0, vendor, 0.0f), 1);
  EXPECT_STREQ(vendor, "Vocilex tests");
}

struct AutomationSeen {
  int calls = 0;
  int index = -1;
  float value = 0.0f;
};

TEST_F(VcxVstEffectLoad, ParametersStopAtThePluginsCountAndAutomationReachesTheOwner) {
  VcxVstEffect host;
  ASSERT_EQ(host.Load(FixturePlugin("gain")), VST_OK);
  AutomationSeen seen;
  host.userData = &seen;
  host.onAutomate = [](void* userData, int index, const VstParam& param) {
    auto* s = static_cast<AutomationSeen*>(userData);
    ++s->calls;
    s->index = index;
    s->value = param.value;
    EXPECT_TRUE(param.name.empty());
  };
  std::vector<VstParam> params(20);
  params[0].value = 0.25f;
  params[1].value = 0.75f;
  host.SetParams(params);
  AEffect* effect = host.Effect();
  EXPECT_EQ(effect->getParameter(effect, 0), 0.25f);
  EXPECT_EQ(effect->getParameter(effect, 8), 8.0f);  // the highest index set: the last one
  EXPECT_TRUE(host.automated);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.index, 1);
  EXPECT_EQ(seen.value, 0.75f);
}

// Values outside 0..1 are a plug-in's own business (type numbers, table indices); only what no
// plug-in stores is replaced, by the value the plug-in loaded with: bounded to the nearest
// bound, a damaged value would reach a gain or a depth at a huge setting.
TEST_F(VcxVstEffectLoad, StoredValuesAreSetAsTheyStandUnlessNoNumberOrBeyondAnyRange) {
  VcxVstEffect host;
  ASSERT_EQ(host.Load(FixturePlugin("gain")), VST_OK);
  AEffect* effect = host.Effect();
  const float loaded = effect->getParameter(effect, 0);
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float stored;
    float set;  // what the plug-in is given
  };
  const Case cases[] = {
      {0.25f, 0.25f},          {0.0f, 0.0f},        {1.0f, 1.0f},         {2.0f, 2.0f},
      {17.0f, 17.0f},          {-5.0f, -5.0f},      {65536.0f, 65536.0f}, {-65536.0f, -65536.0f},
      {65537.0f, loaded},      {-65537.0f, loaded}, {1e30f, loaded},      {-1e30f, loaded},
      {inf, loaded},           {-inf, loaded},      {std::nanf(""), loaded},
  };
  for (const Case& c : cases) {
    host.SetParams({VstParam{0.9f, {}}});  // the plug-in's value is not what it loaded with
    const size_t replaced = host.SetParams({VstParam{c.stored, {}}});
    EXPECT_EQ(effect->getParameter(effect, 0), c.set) << c.stored;
    EXPECT_EQ(replaced, c.set == c.stored ? 0u : 1u) << c.stored;
  }
}

TEST_F(VcxVstEffectLoad, EditorSupportNamesValuesAndTheChangedFlag) {
  VcxVstEffect host;
  EXPECT_EQ(host.GetNumParams(), 0);
  EXPECT_TRUE(host.GetParams().empty());
  EXPECT_EQ(host.GetConfigHwnd(), 0u);
  ASSERT_EQ(host.Load(FixturePlugin("gain")), VST_OK);
  EXPECT_EQ(host.GetNumParams(), 9);
  // The fixture names no parameter: the panel's title says which one it is.
  EXPECT_EQ(host.GetParamTitle(3), "Undefined parameter 3");
  const std::vector<VstParam> params = host.GetParams();
  ASSERT_EQ(params.size(), 9u);
  EXPECT_TRUE(params[3].name.empty());
  host.SetParameter(0, 0.5f);
  EXPECT_EQ(host.GetParameter(0), 0.5f);
  EXPECT_EQ(host.EditIdle(), 0);  // no editor open: not passed on

  // An automation mark becomes the changed flag at the dialog's next tick; a new load clears it.
  EXPECT_FALSE(host.IsChanged());
  host.SetParameter(1, 0.75f);  // the fixture reports this as automation
  EXPECT_TRUE(host.automated);
  host.TakeAutomation();
  EXPECT_TRUE(host.IsChanged());
  EXPECT_FALSE(host.automated);
  ASSERT_EQ(host.Load(FixturePlugin("gain")), VST_OK);
  EXPECT_FALSE(host.IsChanged());

  const struct {
    const char* text;
    const char* trimmed;
  } blanks[] = {{"  Gain  ", "Gain"}, {"   ", ""}, {"", ""}, {"\tTab ", "\tTab"}, {"a b", "a b"}};
  for (const auto& b : blanks) {
    std::string text = b.text;
    TrimBlanks(text);
    EXPECT_EQ(text, b.trimmed) << b.text;
  }
}

TEST_F(VcxVstEffectLoad, ChainKinds) {
  VstEffectChain chain;
  EXPECT_EQ(chain.Get(3), nullptr);
  EXPECT_EQ(chain.Get(-1), nullptr);
  ASSERT_NE(chain.Get(0), chain.Get(1));
  ASSERT_NE(chain.Get(1), chain.Get(2));
  for (int kind = 0; kind < 3; ++kind) ASSERT_EQ(chain.Get(kind)->Load(FixturePlugin("gain")), VST_OK);
  chain.UnLoadAll();
  for (int kind = 0; kind < 3; ++kind) EXPECT_FALSE(chain.Get(kind)->IsLoaded());
}

}  // namespace
}  // namespace vocilex
