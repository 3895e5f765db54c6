#pragma once
// The configuration record: config.ini and voiceeffects.ini in the program folder, read by all
// three programs and written by the GUI. A record is a plain value without locks; it remembers
// what it read of the files, so that its saves can tell its own changes from other programs'.
//
// Loaders never fail: a missing, unreadable or hostile file yields the defaults, and values are
// limited only by the clamps the loaders document. Every reading and writing goes through the
// settings store (settings_store.h): a reading that is not whole is never taken for the file,
// writers change the files atomically and keep every key they do not change, and a writer that
// leaves its file as it was tells the reporter of config_file_problems.h.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/base/hot_key_text.h"
#include "audio/config/voice_effect_info.h"
#include "platform/ini/ini_file.h"

namespace vocilex {

struct BackSound {
  std::string file;       // file name below backsounds/, extension included
  std::string descr;      // the text shown for the slot
  uint16_t volume = 100;  // percent, 0..100
};

struct FunSound {
  std::string name;  // the text shown
  std::string file;  // path below emoticsounds/, may start with a group folder ("\\" separated)
  bool operator==(const FunSound&) const = default;
};

enum ListenMode : int32_t {
  kListenAlways = 0,  // monitor whenever monitoring is on
  kListenOnly = 1,    // monitor only while a voice effect is active
};

constexpr int kBackSoundSlots = 3;
constexpr int kEffectSlots = 3;
constexpr int kHotKeyActions = 17;
// The [Shortcuts] key of each hot-key action, in action order.
extern const std::array<const char*, kHotKeyActions> kShortcutKeyNames;

// The service logs errors and warnings unless told otherwise: it runs unseen, and its log is
// where a user finds out why it stopped.
constexpr int32_t kDefaultServiceLogLevel = 2;

// The most parameter values kept for one plug-in of a voice effect.
constexpr uint32_t kMaxVstParams = 4096;

class IniConfig {
 public:
  // Paths from the program folder; activeEffect and activeBackSound -1, every other field at
  // the default of its key.
  IniConfig();

  // Everything: effects, background sounds, fun sounds, the virtual device, sound cards, [sys],
  // [stream], [monitors], [Shortcuts].
  void LoadAll();
  void LoadSys();
  void LoadStream();
  void LoadMonitors();
  void LoadSoundCards();
  void LoadBackSound(unsigned slot);
  void LoadEmotics();
  void LoadShortcuts();
  void LoadShortcut(int index);
  // [effects] of config.ini and the whole of voiceeffects.ini; touches nothing else.
  void LoadEffects();
  // Reads [veff_n]; false (nothing more read) when its name is empty.
  bool LoadVoiceEffect(VoiceEffectInfo& effect, unsigned n);
  void LoadVstSlot(VstSlotInfo& slot, unsigned n, int kind);
  // Index of the first voice effect named `name` without regard to case; -1 when none.
  int FindVoiceEffect(const std::string& name) const;

  // Writers (the GUI's). Each returns whether its file was written (or had nothing to take);
  // an unwritable file keeps its old content.
  //
  // Every read for a save and every write goes through the settings store
  // (settings_store.h): a save merges three versions, the file as this record read it (its
  // base), the record, and a fresh whole reading of the file. A setting or an entry this record
  // changed is written as the record has it; every other one takes the file's current value, so
  // another program's finished change stays. Lists merge per entry (config_lists_merge.h),
  // other settings per key. A reading that is not whole is never written back: the save waits
  // for a whole one and, failing that, builds on the store's last whole reading.
  bool Save();
  bool SaveSys();
  bool SaveStream();
  bool SaveBackSound(unsigned slot);
  bool SaveEmotics();
  bool SaveEffects();
  bool SaveSoundCards();
  bool SaveMonitors();
  bool SaveShortcuts();
  bool SaveShortcut(const HotKey& hotKey, int index);
  // Empties every effectNames entry equal (case-sensitive) to entry n's name, then removes
  // entry n. Nothing is written.
  void RemoveEffect(int n);

  // [sys] crash of config.ini: set when the text is exactly "1".
  bool IsCrashFlagSet() const;
  bool ClearCrashFlag();
  bool SetCrashFlag();

  std::string configPath;
  std::string voiceEffectsPath;
  std::array<BackSound, kBackSoundSlots> backSounds{};
  int32_t activeBackSound = -1;
  std::vector<FunSound> funSounds;
  std::array<std::string, kEffectSlots> effectNames{};
  std::vector<VoiceEffectInfo> voiceEffects;
  int32_t activeEffect = -1;
  std::string input;
  std::string monitor;
  std::string virtualDevice;
  std::string mixInSrc;
  uint16_t buffSizeMs = 20;
  uint16_t buffsN = 10;
  uint16_t ringMinMs = 40;
  uint16_t ringMaxMs = 60;
  // The [stream] lengths and counts whose text was no whole number of 0 or more ("-20" would
  // wrap to 65516, "6e1" read as 6, "junk"): each reads as its default, and the text as written
  // is kept here, key first, for the service's warning.
  std::vector<std::pair<std::string, std::string>> streamNotNumbers;
  uint8_t recMinVol = 10;
  bool monitorOn = true;
  uint16_t monitorVol = 100;
  uint16_t testVolVEff = 100;
  uint16_t testVolBack = 100;
  uint16_t testVolEmotic = 100;
  uint16_t testVolEffStudio = 100;
  ListenMode listen = kListenAlways;
  bool wizard = false;
  std::string lang = "en";
  std::string helpFile = "vocilex_en.chm";
  std::string skinFile = kDefaultSkinFile;
  std::string recFolder;
  uint32_t picWidth = 48;
  uint32_t picHeight = 48;
  int32_t logLevelCli = 0;
  int32_t logLevelTst = 0;
  int32_t logLevelSrv = kDefaultServiceLogLevel;
  bool logRings = false;
  bool logStretch = false;
  std::array<HotKey, kHotKeyActions> hotKeys{};

  static constexpr const char* kVirtualDeviceName = "Vocilex Microphone";
  static constexpr const char* kDefaultSkinFile = "./skins/english/Default.sdf";

 private:
  void LoadSysFrom(const ini::IniDocument& config);
  void LoadStreamFrom(const ini::IniDocument& config);
  uint16_t ReadStreamValue(const ini::IniDocument& config, const char* key, uint16_t defaultValue);
  void LoadMonitorsFrom(const ini::IniDocument& config);
  void LoadSoundCardsFrom(const ini::IniDocument& config);
  void LoadBackSoundFrom(const ini::IniDocument& config, unsigned slot);
  void LoadEmoticsFrom(const ini::IniDocument& config);
  void LoadShortcutFrom(const ini::IniDocument& config, int index);
  void LoadEffectsFrom(const ini::IniDocument& config);
  bool LoadVoiceEffectFrom(const ini::IniDocument& file, VoiceEffectInfo& effect, unsigned n);
  void LoadVstSlotFrom(const ini::IniDocument& file, VstSlotInfo& slot, unsigned n, int kind);

  void SaveSysTo(ini::IniDocument& config) const;
  void SaveStreamTo(ini::IniDocument& config) const;
  void SaveBackSoundTo(ini::IniDocument& config, unsigned slot) const;
  void SaveEmoticsTo(ini::IniDocument& config);
  void SaveEffectNamesTo(ini::IniDocument& config) const;
  // The whole of voiceeffects.ini into `effects`; false when the reading was cut short by the
  // loader's limits (then the file must not be rewritten from it).
  bool LoadEffectListFrom(const ini::IniDocument& voiceEffectsFile, std::vector<VoiceEffectInfo>& effects);
  void ReadVoiceEffectsFile();
  std::string ReadEffectText(const ini::IniDocument& file, const std::string& section, const char* key);
  static void SaveVoiceEffectsTo(ini::IniDocument& voiceEffectsFile, const std::vector<VoiceEffectInfo>& effects);
  bool WriteVoiceEffectsFile();
  bool EditConfig(const std::function<void(ini::IniDocument&)>& edit);
  // config.ini through the settings store; the named sections of the reading become this
  // record's knowledge of them (all of it when none are named).
  ini::IniDocument ReadConfig(std::initializer_list<const char*> sections);
  ini::IniDocument ReadVoiceEffects(ini::FileStamp* stamp = nullptr);
  void SaveSoundCardsTo(ini::IniDocument& config) const;
  void SaveMonitorsTo(ini::IniDocument& config) const;
  void SaveShortcutTo(ini::IniDocument& config, const HotKey& hotKey, int index) const;

  // Missing parameter values that one load of voiceeffects.ini may still fill with 0.0; keeps
  // a hostile file from making the loader build millions of values.
  size_t fillBudget_ = 0;
  // Set by a load that had to cut a value or a parameter list.
  bool effectsCut_ = false;
  // The voice-effect list as this record last read or wrote it, and which version of
  // voiceeffects.ini that was: a write tells this record's changes from other programs' by them.
  std::vector<VoiceEffectInfo> voiceEffectsAsRead_;
  ini::FileStamp voiceEffectsStamp_;
  // The same for the fun sounds and the rest of config.ini: each load takes its sections into
  // configAsRead_, each write the keys it changed.
  std::vector<FunSound> funSoundsAsRead_;
  ini::IniDocument configAsRead_;
  // configAsRead_ holds a reading that was not whole (no whole one was known): a key it lacks
  // is no change of this record's when the file has it.
  bool configBaseCut_ = false;
  // During an edit of config.ini: whether the edit writes the fun sounds.
  bool emoticsInEdit_ = false;
};

}  // namespace vocilex
