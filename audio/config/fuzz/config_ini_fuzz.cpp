// Loading config.ini from arbitrary bytes: every section the programs read.
#include <cstddef>
#include <cstdint>

#include "audio/config/fuzz/fuzz_ini_file.h"
#include "audio/config/ini_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  vocilex::IniConfig config;
  config.voiceEffectsPath = vocilex::fuzz::MissingFile("voiceeffects.ini");
  config.configPath = vocilex::fuzz::WriteInputFile("config.ini", data, size);
  config.LoadAll();
  (void)config.IsCrashFlagSet();
  return 0;
}
