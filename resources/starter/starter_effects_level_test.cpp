// Speech through each starter voice effect, loaded and run as the service runs it (the system's
// host, 20 ms blocks, the stored parameter values, kinds in the service's order), keeps the
// plain voice's level: chat partners must hear a changed voice neither much softer nor much
// louder than the plain one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/base/paths.h"
#include "audio/base/string_cache.h"
#include "audio/codec/audio_file_stream.h"
#include "audio/config/ini_config.h"
#include "audio/vst/vcx_vst_effect.h"
#include "audio/vst/vst_host_settings.h"
#include "plugins/support/testing/system_host_runner.h"

namespace vocilex {
namespace {

constexpr double kAllowedDb = 3.0;

// The staged spoken fun sounds, one after the other, with a second of silence after them so
// that what a plug-in holds back still comes out.
std::vector<int16_t> Speech() {
  std::vector<int16_t> speech;
  for (const char* name : {"Hello.wav", "Bye.wav"}) {
    AudioFileStream sound;
    EXPECT_EQ(sound.OpenMediaFile(GetEmoticSoundPath(name)), AC_OK) << name;
    std::vector<int16_t> block(plugintest::kEngineBlockFrames);
    for (uint32_t got = 1; got > 0;) {
      if (sound.Read(block.data(), static_cast<uint32_t>(block.size() * 2), got) != AC_OK) break;
      speech.insert(speech.end(), block.begin(), block.begin() + got / 2);
    }
  }
  speech.resize(speech.size() + 44100, 0);
  return speech;
}

double RmsDb(const std::vector<float>& signal) {
  double sum = 0;
  for (float x : signal) sum += static_cast<double>(x) * x;
  return 10 * std::log10(sum / static_cast<double>(signal.size()));
}

std::vector<float> AsFloats(const std::vector<int16_t>& samples) {
  std::vector<float> floats(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) floats[i] = samples[i] / 32768.0f;
  return floats;
}

// The voice after every plug-in of the effect, each loaded fresh with the effect's values.
std::vector<float> ThroughEffect(const VoiceEffectInfo& effect, std::vector<int16_t> voice) {
  for (int kind : {kVstEffect, kVstFilter, kVstEqualizer}) {
    const VstSlotInfo* slot = effect.Slot(kind);
    if (slot->vst.empty()) continue;
    VcxVstEffect host;
    EXPECT_EQ(host.Load(GetVstPath(kind, slot->vst)), VST_OK) << slot->vst;
    host.SetParams(slot->params);
    const std::vector<float> heard = plugintest::ProcessThroughSystemHost(host, voice);
    for (size_t i = 0; i < voice.size(); ++i) {
      voice[i] = static_cast<int16_t>(std::lround(std::clamp(heard[i] * 32768.0f, -32768.0f, 32767.0f)));
    }
  }
  return AsFloats(voice);
}

class StarterEffects : public ::testing::Test {
 protected:
  StarterEffects() {
    LoadResStrings();
    InitDataFolders(VOCILEX_STAGE_DIR);
    VstSetBlockSizeHint(plugintest::kEngineBlockFrames);
  }
  ~StarterEffects() override { VstSetBlockSizeHint(0); }
};

TEST_F(StarterEffects, SpeechKeepsThePlainVoicesLevel) {
  IniConfig config;
  config.voiceEffectsPath = std::string(STARTER_DIR) + "/voiceeffects.ini";
  config.configPath = std::string(STARTER_DIR) + "/config.ini";
  config.LoadEffects();
  ASSERT_EQ(config.voiceEffects.size(), 8u);

  const std::vector<int16_t> loud = Speech();
  ASSERT_GT(loud.size(), 2u * 44100);
  // Spoken close to the microphone, and softly.
  for (const double levelDb : {0.0, -12.0}) {
    std::vector<int16_t> voice(loud.size());
    for (size_t i = 0; i < loud.size(); ++i) voice[i] = static_cast<int16_t>(loud[i] * std::pow(10, levelDb / 20));
    const double plainDb = RmsDb(AsFloats(voice));
    for (const VoiceEffectInfo& effect : config.voiceEffects) {
      const double changeDb = RmsDb(ThroughEffect(effect, voice)) - plainDb;
      std::printf("%-12s speech at %+5.1f dB: %+5.1f dB against the plain voice\n", effect.name.c_str(), levelDb,
                  changeDb);
      EXPECT_NEAR(changeDb, 0.0, kAllowedDb) << effect.name << ", speech at " << levelDb << " dB";
    }
  }
}

}  // namespace
}  // namespace vocilex
