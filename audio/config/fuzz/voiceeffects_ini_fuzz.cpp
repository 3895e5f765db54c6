// Loading voiceeffects.ini from arbitrary bytes: the whole list, and one effect and one slot
// on their own the way the GUI reloads them.
#include <cstddef>
#include <cstdint>

#include "audio/config/fuzz/fuzz_ini_file.h"
#include "audio/config/ini_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static vocilex::fuzz::InputFile input("voiceeffects.ini");
  static const std::string missing = vocilex::fuzz::MissingFile("config.ini");
  vocilex::IniConfig config;
  config.configPath = missing;
  config.voiceEffectsPath = input.Write(data, size);
  config.LoadEffects();
  vocilex::VoiceEffectInfo effect;
  if (config.LoadVoiceEffect(effect, 0)) config.LoadVstSlot(effect.effect, 0, 0);
  (void)config.FindVoiceEffect(effect.name);
  return 0;
}
