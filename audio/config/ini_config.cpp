/*
 * Turns the text of config.ini into the typed fields of a record. A public loader gets a document
 * from ReadConfig, which also refreshes configAsRead_, the base that saves compare against, and
 * hands it to a parsing method whose name ends in From. LoadAll makes one reading of config.ini
 * and passes the same document to each of these methods, so their fields come from one state of
 * the file. The crash flag bypasses the fields: it is asked of the file and changed through
 * EditConfig.
 */
#include "audio/config/ini_config.h"

#include <unistd.h>

#include <climits>

#include "audio/base/paths.h"
#include "audio/config/config_file_problems.h"
#include "audio/config/ini_value_readers.h"
#include "audio/config/settings_store.h"
#include "audio/config/whole_settings_files.h"
#include "platform/ini/ini_file.h"
#include "platform/ini/ini_number.h"

namespace vocilex {

// The position is the action number: LoadShortcutFrom uses one index both for the key name here
// and for the place in hotKeys, so "Stop" is action 16. Reordering would attach stored shortcuts
// to other actions, and a list shorter than kHotKeyActions would end in null pointers.
const std::array<const char*, kHotKeyActions> kShortcutKeyNames = {"VoiceEffect1",
                                                                   "VoiceEffect2",
                                                                   "VoiceEffect3",
                                                                   "Listen",
                                                                   "FunSound1",
                                                                   "FunSound2",
                                                                   "FunSound3",
                                                                   "BackSound1",
                                                                   "BackSound1_VolAdd",
                                                                   "BackSound1_VolSub",
                                                                   "BackSound2",
                                                                   "BackSound2_VolAdd",
                                                                   "BackSound2_VolSub",
                                                                   "BackSound3",
                                                                   "BackSound3_VolAdd",
                                                                   "BackSound3_VolSub",
                                                                   "Stop"};

namespace {

// Empty when the directory cannot be told, for example because it was removed or its path does not
// fit the buffer; recFolder then defaults to an empty text.
std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return {};
  return buffer;
}

// Lets -1 to 2 through and turns the rest into -1, so 3 and -5 both mean no slot. The 2 is the
// last index of three slots and has to follow kEffectSlots and kBackSoundSlots.
int32_t SlotOrNone(int32_t slot) { return slot < -1 || slot > 2 ? -1 : slot; }

// "%ux%u": both numbers, or nothing.
bool ParsePictureSize(const std::string& text, uint32_t& width, uint32_t& height) {
  // Reads the leading number and accepts text after it, so "64x32" gives 64 here. It does not tell
  // where the number ended, which is why the next steps walk over blanks, sign and digits again.
  auto first = ini::ParseUnsigned(text);
  if (!first) return false;
  size_t at = text.find_first_not_of(" \t");
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  at = text.find_first_not_of("0123456789", at);
  // The x must follow the digits directly: "64" runs to the end of the text and "64 x 32" stops at
  // a blank, and both are refused.
  if (at == std::string::npos || text[at] != 'x') return false;
  auto second = ini::ParseUnsigned(std::string_view(text).substr(at + 1));
  if (!second) return false;
  // Assigned only once both numbers are known, so a refused text leaves the caller's values
  // untouched.
  width = static_cast<uint32_t>(*first);
  height = static_cast<uint32_t>(*second);
  return true;
}

}  // namespace

// The paths are taken once, at construction, and no file is read. The virtual device's name stays
// empty until the sound cards are loaded.
IniConfig::IniConfig() : configPath(GetConfigIniPath()), voiceEffectsPath(GetVoiceEffectsIniPath()) {}

// An empty list replaces the whole base; otherwise only the named sections are replaced. The other
// sections must keep their old base: with fresh values there, a save would take this record's
// older fields for its own changes and write them over another program's.
ini::IniDocument IniConfig::ReadConfig(std::initializer_list<const char*> sections) {
  StoreReading reading = SettingsStore::Instance().Load(configPath, ConfigEntriesWhole);
  if (sections.size() == 0) {
    // The base gets its copy before the document is moved out to the caller.
    configAsRead_ = reading.document;
    configBaseCut_ = !reading.whole;
    return std::move(reading.document);
  }
  // Reading some sections can turn this flag on but not off, because the sections left alone may
  // still stem from a cut reading.
  configBaseCut_ = configBaseCut_ || !reading.whole;
  for (const char* section : sections) {
    // Deleted first, so that a key which has gone from the file also goes from the base.
    configAsRead_.DeleteSection(section);
    for (const std::string& key : reading.document.Keys(section)) {
      configAsRead_.Set(section, key, *reading.document.Get(section, key));
    }
  }
  return std::move(reading.document);
}

void IniConfig::LoadAll() {
  ini::IniDocument config = ReadConfig({});
  LoadEffectsFrom(config);
  for (unsigned slot = 0; slot < kBackSoundSlots; ++slot) LoadBackSoundFrom(config, slot);
  LoadEmoticsFrom(config);
  LoadSoundCardsFrom(config);
  LoadSysFrom(config);
  LoadStreamFrom(config);
  LoadMonitorsFrom(config);
  for (int action = 0; action < kHotKeyActions; ++action) LoadShortcutFrom(config, action);
}

void IniConfig::LoadSys() { LoadSysFrom(ReadConfig({"sys"})); }
void IniConfig::LoadStream() { LoadStreamFrom(ReadConfig({"stream"})); }
void IniConfig::LoadMonitors() { LoadMonitorsFrom(ReadConfig({"monitors"})); }
void IniConfig::LoadSoundCards() { LoadSoundCardsFrom(ReadConfig({"soundcards"})); }
void IniConfig::LoadBackSound(unsigned slot) {
  if (slot >= kBackSoundSlots) return;
  // The list passed on holds only a pointer into this text, so it needs a variable that lives
  // through the call.
  const std::string section = "sound_" + ini::FormatUnsigned(slot);
  LoadBackSoundFrom(ReadConfig({section.c_str()}), slot);
}
void IniConfig::LoadEmotics() { LoadEmoticsFrom(ReadConfig({"emotics"})); }
void IniConfig::LoadShortcut(int index) { LoadShortcutFrom(ReadConfig({"Shortcuts"}), index); }

void IniConfig::LoadShortcuts() {
  ini::IniDocument config = ReadConfig({"Shortcuts"});
  for (int action = 0; action < kHotKeyActions; ++action) LoadShortcutFrom(config, action);
}

void IniConfig::LoadSysFrom(const ini::IniDocument& config) {
  activeEffect = SlotOrNone(IniReadInt(config, "sys", "activeEffect", -1));
  activeBackSound = SlotOrNone(IniReadInt(config, "sys", "activeBackSound", -1));
  // Compared as a whole, so "1 yes" is off, whereas the two log switches below look at the first
  // character only and take "10" as on.
  wizard = IniReadString(config, "sys", "wizard", "0") == "1";
  lang = IniReadString(config, "sys", "lang", "en");
  helpFile = IniReadString(config, "sys", "helpFile", "vocilex_en.chm");
  skinFile = IniReadString(config, "sys", "skinFile", kDefaultSkinFile);
  // The default is worked out at each load, from the directory the process is in at that moment.
  recFolder = IniReadString(config, "sys", "recFolder", CurrentDirectory());
  if (!ParsePictureSize(IniReadString(config, "sys", "picSize", "48x48"), picWidth, picHeight)) {
    // Both sides fall back together: "64" gives 48x48, not 64x48.
    picWidth = picHeight = 48;
  }
  logLevelCli = IniReadInt(config, "sys", "logLevelCli", 0);
  logLevelTst = IniReadInt(config, "sys", "logLevelTst", 0);
  logLevelSrv = IniReadInt(config, "sys", "logLevelSrv", kDefaultServiceLogLevel);
  logRings = IniReadString(config, "sys", "logRings", "0", 11).starts_with('1');
  logStretch = IniReadString(config, "sys", "logStretch", "0", 11).starts_with('1');
}

void IniConfig::LoadStreamFrom(const ini::IniDocument& config) {
  // Without this, loading again would list the same bad texts twice.
  streamNotNumbers.clear();
  buffSizeMs = ReadStreamValue(config, "buffSizeMs", 20);
  buffsN = ReadStreamValue(config, "buffsN", 10);
  ringMinMs = ReadStreamValue(config, "ringMinMs", 40);
  ringMaxMs = ReadStreamValue(config, "ringMaxMs", 60);
  recMinVol = IniReadU8(config, "stream", "recMinVol", 10);
}

uint16_t IniConfig::ReadStreamValue(const ini::IniDocument& config, const char* key, uint16_t defaultValue) {
  // An empty text is "not set" and gives the default without a word, as a missing key does.
  const std::string text = IniReadString(config, "stream", key, "");
  // Only the form of the text is checked, not its range: 70000 passes and is then cut to its low
  // 16 bits, 4464, without being listed.
  if (text.find_first_not_of(" \t") != std::string::npos && !ini::IsWholeUnsigned(text)) {
    streamNotNumbers.emplace_back(key, text);
    return defaultValue;
  }
  return IniReadU16(config, "stream", key, defaultValue);
}

void IniConfig::LoadMonitorsFrom(const ini::IniDocument& config) {
  // A key that is present but empty counts as off; only a missing key gives the default of on.
  monitorOn = IniReadString(config, "monitors", "monitorOn", "1", 63).starts_with('1');
  // The case matters: "Always" is not "always" and therefore selects kListenOnly.
  listen = IniReadString(config, "monitors", "listen", "always") == "always" ? kListenAlways : kListenOnly;
  monitorVol = IniReadU16(config, "monitors", "monitorVol", 100);
  testVolVEff = IniReadU16(config, "monitors", "testVolVEff", 100);
  testVolBack = IniReadU16(config, "monitors", "testVolBack", 100);
  testVolEmotic = IniReadU16(config, "monitors", "testVolEmotic", 100);
  testVolEffStudio = IniReadU16(config, "monitors", "testVolEffStudio", 100);
}

void IniConfig::LoadSoundCardsFrom(const ini::IniDocument& config) {
  // A fixed name, set at each load and not taken from the file.
  virtualDevice = kVirtualDeviceName;
  input = IniReadString(config, "soundcards", "input", "");
  monitor = IniReadString(config, "soundcards", "monitor", "");
  mixInSrc = IniReadString(config, "soundcards", "mixInSrc", "");
}

void IniConfig::LoadBackSoundFrom(const ini::IniDocument& config, unsigned slot) {
  if (slot >= kBackSoundSlots) return;
  std::string section = "sound_" + ini::FormatUnsigned(slot);
  BackSound& sound = backSounds[slot];
  sound.file = IniReadString(config, section, "file", "");
  sound.descr = IniReadString(config, section, "descr", "");
  sound.volume = IniReadU16(config, section, "volume", 100);
  if (sound.volume > 100) sound.volume = 100;
}

void IniConfig::LoadEmoticsFrom(const ini::IniDocument& config) {
  funSounds.clear();
  uint32_t count = IniReadU32(config, "emotics", "num", 0);
  // Only entries whose keys are present can yield a fun sound, so a huge num costs nothing.
  std::vector<uint32_t> indices = IniIndexedKeys(config, "emotics", "file_", count);
  for (uint32_t index : indices) {
    std::string number = ini::FormatUnsigned(index);
    FunSound sound;
    sound.file = IniReadString(config, "emotics", "file_" + number, "");
    sound.name = IniReadString(config, "emotics", "name_" + number, "");
    // An entry lacking either text is dropped and later ones move up, so a position in funSounds
    // need not be the number in the file.
    if (!sound.file.empty() && !sound.name.empty()) funSounds.push_back(std::move(sound));
  }
  // Taken after the dropping, so that a save compares two lists made by the same rules.
  funSoundsAsRead_ = funSounds;
}

void IniConfig::LoadShortcutFrom(const ini::IniDocument& config, int index) {
  // Guards both arrays indexed below; an index out of range changes no hot key.
  if (index < 0 || index >= kHotKeyActions) return;
  hotKeys[index] = HotKeyFromText(IniReadString(config, "Shortcuts", kShortcutKeyNames[index], ""));
}

// Asks the file on each call instead of a loaded field, so a flag set by another process since the
// last load is seen.
bool IniConfig::IsCrashFlagSet() const { return ini::ReadText(configPath, "sys", "crash", "0") == "1"; }

bool IniConfig::ClearCrashFlag() {
  // Writes "0" instead of removing the key; IsCrashFlagSet treats both alike.
  return EditConfig([](ini::IniDocument& config) { config.Set("sys", "crash", "0"); });
}

bool IniConfig::SetCrashFlag() {
  return EditConfig([](ini::IniDocument& config) { config.Set("sys", "crash", "1"); });
}

}  // namespace vocilex
