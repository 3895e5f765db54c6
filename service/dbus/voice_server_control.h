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
  void MonitorSetVol(unsigned percent) override;
  void CliStart() override;
  void CliClose() override;
  void EffectSetActive(int32_t slot) override;
  void EffectSelect(uint32_t slot, const std::string& effectName) override;
  void BackSetActive(int32_t slot) override;
  void BackSelect(uint32_t slot, const std::string& fileName) override;
  void BackSetVolume(uint32_t slot, unsigned percent) override;
  void EmoticPlay(uint32_t slot) override;
  void EmoticStop(uint32_t slot) override;
  void EmoticSelect(uint32_t slot, const std::string& relativePath) override;
  void EmoticStopAll() override;
  std::vector<int32_t> EmoticsStatus() override;
  std::vector<int16_t> OsciData() override;
  void RecStart() override;
  void RecStop() override;
  bool RecSave(const std::string& path) override;
};

}  // namespace vocilex
