#pragma once
// The control object's operations over the process's one VoiceServer, reached through its
// accessor on every call (the control object keeps no server of its own). A call while no
// server exists, or one the server refuses, fails with the matching error reply.
//
// Service thread only.

#include "service/dbus/control_operations.h"

namespace vocilex {

class VoiceServerControl : public ControlOperations {
 public:
  void SrvUpdate() override;
  std::vector<std::string> SrvGetErrors() override;
  void MonitorSet(bool on) override;
  void MonitorSetVolume(unsigned percent) override;
  void CliStart() override;
  void CliClose() override;
  void EffectSetActive(int slot) override;
  void EffectSelect(int slot, const std::string& effectName) override;
  void BackSetActive(int slot) override;
  void BackSelect(int slot, const std::string& fileName) override;
  void BackSetVolume(int slot, unsigned percent) override;
  void EmoticPlay(int slot) override;
  void EmoticStop(int slot) override;
  void EmoticSelect(int slot, const std::string& relativePath) override;
  void EmoticStopAll() override;
  std::vector<int32_t> EmoticsStatus() override;
  std::vector<int16_t> OsciData() override;
  void RecStart() override;
  void RecStop() override;
  bool RecSave(const std::string& path) override;
};

}  // namespace vocilex
