// Loading config.ini from arbitrary bytes: every section the programs read.
#include <cstddef>
#include <cstdint>

#include "audio/config/fuzz/fuzz_ini_file.h"
#include "audio/config/ini_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  // Both statics are set up once and reused for later inputs, while the config object is new on
  // each call, so no loaded settings carry over between inputs.
  static vocilex::fuzz::InputFile input("config.ini");
  static const std::string missing = vocilex::fuzz::MissingFile("voiceeffects.ini");
  vocilex::IniConfig config;
  config.voiceEffectsPath = missing;
  config.configPath = input.Write(data, size);
  config.LoadAll();
  (void)config.IsCrashFlagSet();
  return 0;
}
